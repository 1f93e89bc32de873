// Sign-in against the stand-in's identity service: validation, refusals and the code step.
#include "await.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/auth/application/login_cubit.h"
#include "features/auth/data/auth_repository.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using Fault = LoginTypes::Fault;
using Refusal = LoginTypes::Refusal;
using Status = LoginTypes::Status;

Q_DECLARE_METATYPE(std::optional<Fault>)

class TestLogin : public QObject {
    Q_OBJECT

    StandInService *service = nullptr;
    std::unique_ptr<ApiClient> identity;
    std::unique_ptr<RemoteAuthRepository> repository;

private slots:
    void init()
    {
        service = new StandInService(this);
        QVERIFY(service->start());
        identity = std::make_unique<ApiClient>(AppConfig(service->apiBaseUrl().toString()));
        repository = std::make_unique<RemoteAuthRepository>(*identity);
    }

    void cleanup()
    {
        repository.reset();
        identity.reset();
        delete service;
    }

    void validatesTheFormBeforeSending_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<Fault>>("fault");

        const QString good = QStringLiteral("long enough");
        QTest::newRow("spaces around the address") << "  ada@vesk.test " << good << "" << std::optional<Fault>();
        QTest::newRow("no dot after @") << "ada@vesk" << good << "" << std::optional(Fault::Email);
        QTest::newRow("two @") << "ada@x@vesk.test" << good << "" << std::optional(Fault::Email);
        QTest::newRow("space inside") << "ada lovelace@vesk.test" << good << "" << std::optional(Fault::Email);
        QTest::newRow("7 characters") << "ada@vesk.test"
                                      << "1234567"
                                      << "" << std::optional(Fault::Password);
        QTest::newRow("128 characters") << "ada@vesk.test" << QString(128, QLatin1Char('x')) << ""
                                        << std::optional<Fault>();
        QTest::newRow("129 characters") << "ada@vesk.test" << QString(129, QLatin1Char('x')) << ""
                                        << std::optional(Fault::Password);
        QTest::newRow("8 spaces") << "ada@vesk.test"
                                  << "        "
                                  << "" << std::optional<Fault>();
        QTest::newRow("code with spaces") << "ada@vesk.test" << good << " 123456 " << std::optional<Fault>();
        QTest::newRow("five digits") << "ada@vesk.test" << good << "12345" << std::optional(Fault::MfaCode);
        QTest::newRow("five digits and a letter")
            << "ada@vesk.test" << good << "12345a" << std::optional(Fault::MfaCode);
        QTest::newRow("plus and five digits") << "ada@vesk.test" << good << "+12345" << std::optional(Fault::MfaCode);
        QTest::newRow("address first") << "bad"
                                       << "short"
                                       << "1" << std::optional(Fault::Email);
    }

    void validatesTheFormBeforeSending()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(std::optional<Fault>, fault);
        QCOMPARE(LoginFormLimits::faute(email, password, code), fault);
    }

    void sendsTrimmedAddressAndCodeAndOpensTheSession()
    {
        const QString token = vesk::test::memberToken(QStringLiteral("u1"));
        service->routeJson("POST", QStringLiteral("/api/v1/auth/login"),
            QJsonObject{
                {QStringLiteral("access_token"), token}, {QStringLiteral("refresh_token"), QStringLiteral("r1")}});
        Session session;
        LoginCubit cubit(repository.get(), &session);

        vesk::test::await(cubit.submitAttempt(
            QStringLiteral(" ada@vesk.test "), QStringLiteral("  secret  "), QStringLiteral(" 123456 ")));

        QCOMPARE(cubit.state().status, Status::Succeeded);
        QVERIFY(session.isOpen());
        QCOMPARE(session.refreshToken(), QStringLiteral("r1"));
        const QJsonObject sent = service->requests().first().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("ada@vesk.test"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("  secret  "));
        QCOMPARE(sent.value(QStringLiteral("mfaCode")).toString(), QStringLiteral("123456"));

        // Without a code no "mfaCode" key goes out.
        LoginCubit again(repository.get(), nullptr);
        vesk::test::await(again.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QVERIFY(!service->requests().last().json().toObject().contains(QStringLiteral("mfaCode")));
    }

    void wordsEveryRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<int>("seconds");

        QTest::newRow("invalid credentials code")
            << 400 << "invalid_credentials" << QByteArray() << Refusal::InvalidCredentials << -1;
        QTest::newRow("mfa enrolment") << 403 << "mfa_enrollment_required" << QByteArray() << Refusal::PolicyDenied
                                       << -1;
        QTest::newRow("not a member") << 403 << "not_a_member" << QByteArray() << Refusal::PolicyDenied << -1;
        QTest::newRow("unverified") << 403 << "email_not_verified" << QByteArray() << Refusal::EmailNotVerified << -1;
        QTest::newRow("403 without code") << 403 << "" << QByteArray() << Refusal::PolicyDenied << -1;
        QTest::newRow("401 without code") << 401 << "" << QByteArray() << Refusal::InvalidCredentials << -1;
        QTest::newRow("404") << 404 << "" << QByteArray() << Refusal::Unknown << -1;
        QTest::newRow("429 with delay") << 429 << "" << QByteArray("30") << Refusal::RateLimited << 30;
        QTest::newRow("503") << 503 << "" << QByteArray() << Refusal::Server << -1;
        QTest::newRow("unknown code falls to the status")
            << 500 << "something_else" << QByteArray() << Refusal::Server << -1;
    }

    void wordsEveryRefusal()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QByteArray, retryAfter);
        QFETCH(Refusal, refusal);
        QFETCH(int, seconds);
        Reply reply = Reply::failure(status, code, QStringLiteral("Service words"));
        if (!retryAfter.isEmpty())
            reply.withHeader("Retry-After", retryAfter);
        service->script("POST", QStringLiteral("/api/v1/auth/login"), {reply});
        LoginCubit cubit(repository.get(), nullptr);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().status, Status::Failed);
        QCOMPARE(cubit.state().refusal, refusal);
        QCOMPARE(cubit.state().message, QStringLiteral("Service words"));
        QCOMPARE(cubit.state().retryAfterSeconds(), seconds);
        QVERIFY(!cubit.state().fault);
    }

    void theCodeStepStaysOnceAsked()
    {
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::failure(401, QStringLiteral("mfa_required")),
                Reply::failure(401, QStringLiteral("invalid_credentials"))});
        LoginCubit cubit(repository.get(), nullptr);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::MfaRequired);
        QVERIFY(cubit.state().mfaStep);
        vesk::test::await(cubit.submitAttempt(
            QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QStringLiteral("111111")));
        QCOMPARE(cubit.state().refusal, Refusal::InvalidCredentials);
        QVERIFY(cubit.state().mfaStep);
        // A validation fault keeps the step too.
        vesk::test::await(
            cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QStringLiteral("1")));
        QCOMPARE(cubit.state().fault, Fault::MfaCode);
        QVERIFY(cubit.state().mfaStep);
    }

    void aSecondSubmitWhileSendingIsIgnored()
    {
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::failure(401, QStringLiteral("invalid_credentials")).after(std::chrono::milliseconds(100))});
        LoginCubit cubit(repository.get(), nullptr);
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        QCOMPARE(cubit.state().status, Status::Submitting);
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        QTRY_COMPARE(cubit.state().status, Status::Failed);
        QCOMPARE(service->requests().size(), 1);
    }

    void malformedAnswersAndUnusableTokensEndAsUnknown()
    {
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::json(QJsonObject{{QStringLiteral("refresh_token"), QStringLiteral("r")}}),
                Reply::json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("not-a-token")},
                    {QStringLiteral("refresh_token"), QStringLiteral("r")}})});
        Session session;
        LoginCubit cubit(repository.get(), &session);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::Unknown);
        QVERIFY(!cubit.state().message);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::Unknown);
        QVERIFY(!session.refreshToken());
    }

    void withoutIdentityServiceEverythingIsUnavailable()
    {
        LoginCubit cubit(nullptr, nullptr);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("bad"), QString(), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::Unavailable);
        QVERIFY(!cubit.state().fault);
    }

    void anAnswerAfterCloseChangesNothing()
    {
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::json(QJsonObject{{QStringLiteral("access_token"), vesk::test::memberToken(QStringLiteral("u"))}})
                    .after(std::chrono::milliseconds(50))});
        Session session;
        LoginCubit cubit(repository.get(), &session);
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        cubit.close();
        QTest::qWait(200);
        QCOMPARE(cubit.state().status, Status::Submitting);
        QVERIFY(!session.isOpen());
    }
};

VESK_TEST_MAIN(TestLogin)
#include "tst_login.moc"

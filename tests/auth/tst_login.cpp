// Sign-in against the stand-in's identity service: validation, refusals and the code step.
#include "await.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/auth/application/login_cubit.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/login_wording.h"
#include "l10n/app_l10n.h"
#include "round_trip.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using Fault = LoginTypes::Fault;
using Refusal = LoginTypes::Refusal;
using Status = LoginTypes::Status;

// QTest::addColumn and QFETCH carry values by metatype, so the optional needs one for the "fault"
// column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<Fault>)

namespace {

// Builds the failed states for the wording rows. The values are passed to LoginState by position,
// so a change of order there has to be followed here.
LoginState failedWith(std::optional<Fault> fault, std::optional<Refusal> refusal = std::nullopt,
    std::optional<QString> message = std::nullopt, std::optional<std::chrono::milliseconds> retryAfter = std::nullopt)
{
    return LoginState{Status::Failed, fault, refusal, std::move(message), retryAfter, false};
}

} // namespace

// QtTest runs init() and cleanup() around each test and around each data row, so scripted replies
// and recorded requests never reach the next one.
class TestLogin : public QObject {
    Q_OBJECT

    StandInService *service = nullptr;
    // Held by pointer because the client can only be built once the service has started and its
    // address can be read.
    std::unique_ptr<ApiClient> identity;
    std::unique_ptr<RemoteAuthRepository> repository;

private slots:
    void init()
    {
        // Built from the bottom up: the service, then the client that takes its address, then the
        // repository that takes the client.
        service = new StandInService(this);
        QVERIFY(service->start());
        identity = std::make_unique<ApiClient>(AppConfig(service->apiBaseUrl().toString()));
        repository = std::make_unique<RemoteAuthRepository>(*identity);
    }

    void cleanup()
    {
        // The reverse of the order in init(): the repository goes before the client it was built
        // on, and the client before the service it talks to.
        repository.reset();
        identity.reset();
        // The parent would delete the service too, but only when the whole test object goes; until
        // then each earlier service would pile up. Deleting a child takes it off its parent's
        // list, so it is not freed twice.
        delete service;
    }

    void validatesTheFormBeforeSending_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        // An empty optional means that the form may be sent.
        QTest::addColumn<std::optional<Fault>>("fault");

        const QString good = QStringLiteral("long enough");
        // The address is trimmed before it is judged. The empty code is accepted as well, since a
        // first attempt has none to give.
        QTest::newRow("spaces around the address") << "  ada@vesk.test " << good << "" << std::optional<Fault>();
        QTest::newRow("no dot after @") << "ada@vesk" << good << "" << std::optional(Fault::Email);
        QTest::newRow("two @") << "ada@x@vesk.test" << good << "" << std::optional(Fault::Email);
        QTest::newRow("space inside") << "ada lovelace@vesk.test" << good << "" << std::optional(Fault::Email);
        // The password length is tested on both sides of its limits: 7 fails and 8 passes, 128
        // passes and 129 fails.
        QTest::newRow("7 characters") << "ada@vesk.test"
                                      << "1234567"
                                      << "" << std::optional(Fault::Password);
        QTest::newRow("128 characters") << "ada@vesk.test" << QString(128, QLatin1Char('x')) << ""
                                        << std::optional<Fault>();
        QTest::newRow("129 characters") << "ada@vesk.test" << QString(129, QLatin1Char('x')) << ""
                                        << std::optional(Fault::Password);
        // Spaces count as characters of a password, so eight of them reach the minimum. Trimming
        // would leave none.
        QTest::newRow("8 spaces") << "ada@vesk.test"
                                  << "        "
                                  << "" << std::optional<Fault>();
        // The code, unlike the password, is trimmed: " 123456 " is eight characters long but holds
        // the six digits wanted.
        QTest::newRow("code with spaces") << "ada@vesk.test" << good << " 123456 " << std::optional<Fault>();
        QTest::newRow("five digits") << "ada@vesk.test" << good << "12345" << std::optional(Fault::MfaCode);
        QTest::newRow("five digits and a letter")
            << "ada@vesk.test" << good << "12345a" << std::optional(Fault::MfaCode);
        // Six characters that a number parser would accept. The code must be six digits, so a
        // leading sign is refused.
        QTest::newRow("plus and five digits") << "ada@vesk.test" << good << "+12345" << std::optional(Fault::MfaCode);
        // All three fields are wrong, yet a single fault comes back: the address is judged first.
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
        // The session has to be able to read the access token, so this is a member token and not
        // just any text.
        const QString token = vesk::test::memberToken(QStringLiteral("u1"));
        // A standing route, not a scripted reply, so it answers the second sign-in further down
        // too.
        service->routeJson("POST", QStringLiteral("/api/v1/auth/login"),
            QJsonObject{
                {QStringLiteral("access_token"), token}, {QStringLiteral("refresh_token"), QStringLiteral("r1")}});
        Session session;
        LoginCubit cubit(repository.get(), &session);

        // Each field has spaces around it, to show which ones are trimmed on their way out.
        vesk::test::await(cubit.submitAttempt(
            QStringLiteral(" ada@vesk.test "), QStringLiteral("  secret  "), QStringLiteral(" 123456 ")));

        QCOMPARE(cubit.state().status, Status::Succeeded);
        QVERIFY(session.isOpen());
        QCOMPARE(session.refreshToken(), QStringLiteral("r1"));
        const QJsonObject sent = service->requests().first().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("ada@vesk.test"));
        // The password goes out untouched, because spaces may be part of it; changing it here
        // would lock such a member out.
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("  secret  "));
        QCOMPARE(sent.value(QStringLiteral("mfaCode")).toString(), QStringLiteral("123456"));

        // Without a code no "mfaCode" key goes out.
        LoginCubit again(repository.get(), nullptr);
        // This cubit was given no session, which it allows. Only the body of the request matters
        // here.
        vesk::test::await(again.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        // The key has to be absent, not present with an empty value, hence contains() and not a
        // comparison of the text.
        QVERIFY(!service->requests().last().json().toObject().contains(QStringLiteral("mfaCode")));
    }

    void wordsEveryRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<Refusal>("refusal");
        // The value -1 stands for an answer that named no delay.
        QTest::addColumn<int>("seconds");

        // The error code outranks the status: 400 is read as wrong credentials because the code
        // says so.
        QTest::newRow("invalid credentials code")
            << 400 << "invalid_credentials" << QByteArray() << Refusal::InvalidCredentials << -1;
        QTest::newRow("mfa enrolment") << 403 << "mfa_enrollment_required" << QByteArray() << Refusal::PolicyDenied
                                       << -1;
        QTest::newRow("not a member") << 403 << "not_a_member" << QByteArray() << Refusal::PolicyDenied << -1;
        // Shares status 403 with the policy rows but gets a refusal of its own, so the code has to
        // be looked at before the status.
        QTest::newRow("unverified") << 403 << "email_not_verified" << QByteArray() << Refusal::EmailNotVerified << -1;
        // With no code the status decides alone: 403 becomes a policy refusal and 401, in the next
        // row, wrong credentials.
        QTest::newRow("403 without code") << 403 << "" << QByteArray() << Refusal::PolicyDenied << -1;
        QTest::newRow("401 without code") << 401 << "" << QByteArray() << Refusal::InvalidCredentials << -1;
        QTest::newRow("404") << 404 << "" << QByteArray() << Refusal::Unknown << -1;
        // The header's "30" is read as 30 seconds and ends up in the state for the notice to use.
        QTest::newRow("429 with delay") << 429 << "" << QByteArray("30") << Refusal::RateLimited << 30;
        QTest::newRow("503") << 503 << "" << QByteArray() << Refusal::Server << -1;
        // A code the client does not know is no error in itself. Status 500 then decides, with the
        // same result as the 503 above.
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
        // Only the row that sets a delay sends the header, so the others also check that a missing
        // one gives -1.
        if (!retryAfter.isEmpty())
            reply.withHeader("Retry-After", retryAfter);
        service->script("POST", QStringLiteral("/api/v1/auth/login"), {reply});
        LoginCubit cubit(repository.get(), nullptr);
        // No session is needed, since a refused sign-in has nothing to open.
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().status, Status::Failed);
        QCOMPARE(cubit.state().refusal, refusal);
        // The service's words are kept for each refusal, even those whose notice does not use
        // them; that choice is left to LoginWording.
        QCOMPARE(cubit.state().message, QStringLiteral("Service words"));
        QCOMPARE(cubit.state().retryAfterSeconds(), seconds);
        // A fault comes from checking the form and a refusal from the attempt to sign in, so an
        // answer from the service sets no fault.
        QVERIFY(!cubit.state().fault);
    }

    void theCodeStepStaysOnceAsked()
    {
        // Two replies are enough for the three attempts below: the last one fails validation and
        // sends nothing.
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
        // The refusal has changed to wrong credentials, but the step is remembered apart from it.
        // If it were derived from the latest refusal, the code would no longer be asked for on the
        // next try.
        QVERIFY(cubit.state().mfaStep);
        // A validation fault keeps the step too.
        vesk::test::await(
            cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QStringLiteral("1")));
        QCOMPARE(cubit.state().fault, Fault::MfaCode);
        QVERIFY(cubit.state().mfaStep);
    }

    void aSecondSubmitWhileSendingIsIgnored()
    {
        // The delay of 100 ms keeps the first request open while the second submit arrives.
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::failure(401, QStringLiteral("invalid_credentials")).after(std::chrono::milliseconds(100))});
        LoginCubit cubit(repository.get(), nullptr);
        // submit() returns without waiting for the answer, unlike the awaited submitAttempt() in
        // the other tests. The status must already be Submitting when it returns, or the second
        // call would have nothing to be stopped by.
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        QCOMPARE(cubit.state().status, Status::Submitting);
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        // Runs the event loop until the delayed answer has come in.
        QTRY_COMPARE(cubit.state().status, Status::Failed);
        // Counted only after the attempt has ended, so that a second request would have had time
        // to show up.
        QCOMPARE(service->requests().size(), 1);
    }

    void malformedAnswersAndUnusableTokensEndAsUnknown()
    {
        // Two ways for a successful status to be useless: the first answer has no access token,
        // the second has one that the session cannot open.
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::json(QJsonObject{{QStringLiteral("refresh_token"), QStringLiteral("r")}}),
                Reply::json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("not-a-token")},
                    {QStringLiteral("refresh_token"), QStringLiteral("r")}})});
        Session session;
        LoginCubit cubit(repository.get(), &session);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        // An answer that cannot be read ends as a refusal, so the form leaves its submitting state
        // and can be used again.
        QCOMPARE(cubit.state().refusal, Refusal::Unknown);
        // The service sent no words for a person to read, and none are made up from the parsing
        // error.
        QVERIFY(!cubit.state().message);
        vesk::test::await(cubit.submitAttempt(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::Unknown);
        // The refresh token "r" came with the unusable access token. Keeping it would leave the
        // session half filled, so neither is stored.
        QVERIFY(!session.refreshToken());
    }

    void withoutIdentityServiceEverythingIsUnavailable()
    {
        // A null repository stands for a build with no identity service configured.
        LoginCubit cubit(nullptr, nullptr);
        // "bad" would fail as an address, but the missing service is noticed before the form is
        // checked. Otherwise people would correct a form that can never be sent.
        vesk::test::await(cubit.submitAttempt(QStringLiteral("bad"), QString(), QString()));
        QCOMPARE(cubit.state().refusal, Refusal::Unavailable);
        QVERIFY(!cubit.state().fault);
    }

    void anAnswerAfterCloseChangesNothing()
    {
        // This answer would sign the member in if the cubit were still open; the delay of 50 ms
        // makes it come after close().
        service->script("POST", QStringLiteral("/api/v1/auth/login"),
            {Reply::json(QJsonObject{{QStringLiteral("access_token"), vesk::test::memberToken(QStringLiteral("u"))}})
                    .after(std::chrono::milliseconds(50))});
        // Set up before the request goes out, so that the signal cannot be missed.
        QSignalSpy due(service, &StandInService::answerDue);
        Session session;
        LoginCubit cubit(repository.get(), &session);
        cubit.submit(QStringLiteral("ada@vesk.test"), QStringLiteral("password1"), QString());
        cubit.close();
        QTRY_COMPARE(due.count(), 1);
        // The signal says that the answer is due, not that the client has received it. One full
        // exchange with the same service gives it time to arrive; without that, the checks below
        // could pass merely by running too early.
        QVERIFY(vesk::test::httpRoundTrip(service->apiBaseUrl().resolved(QUrl(QStringLiteral("ping")))));
        // The state stays where close() found it, neither succeeded nor failed.
        QCOMPARE(cubit.state().status, Status::Submitting);
        QVERIFY(!session.isOpen());
    }

    // What the page says about each outcome, in both languages.
    void wordsTheNotice_data()
    {
        QTest::addColumn<LoginState>("state");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");

        // Contains a tag on purpose, so the row that passes these words on shows that they are
        // neither escaped nor stripped.
        const QString words = QStringLiteral("Workspace <b>moved</b>");
        QTest::newRow("email fault") << failedWith(Fault::Email) << "Enter a valid email address."
                                     << "Saisissez une adresse e-mail valide.";
        QTest::newRow("password fault") << failedWith(Fault::Password)
                                        << "The password must be 8 to 128 characters long."
                                        << "Le mot de passe doit contenir entre 8 et 128 caractères.";
        QTest::newRow("code fault") << failedWith(Fault::MfaCode) << "The verification code is 6 digits long."
                                    << "Le code de vérification compte 6 chiffres.";
        // A known refusal has its own translated sentence, so the text from the service is passed
        // over.
        QTest::newRow("credentials, the service's words unused")
            << failedWith(std::nullopt, Refusal::InvalidCredentials, words) << "Incorrect email address or password."
            << "Adresse e-mail ou mot de passe incorrect.";
        // The code being asked for and the code being refused are separate refusals with separate
        // sentences: the first names the next step, the second reports a mistake.
        QTest::newRow("code asked for") << failedWith(std::nullopt, Refusal::MfaRequired)
                                        << "Enter the verification code from your authenticator app."
                                        << "Saisissez le code de vérification de votre application d'authentification.";
        QTest::newRow("code refused") << failedWith(std::nullopt, Refusal::MfaInvalid)
                                      << "Incorrect or expired verification code."
                                      << "Code de vérification incorrect ou expiré.";
        QTest::newRow("not verified")
            << failedWith(std::nullopt, Refusal::EmailNotVerified)
            << "Your email address is not verified yet. Open the verification message, enter the code, then try again."
            << "Votre adresse e-mail n'est pas encore vérifiée. Ouvrez le message de vérification reçu, saisissez le "
               "code, puis réessayez.";
        QTest::newRow("policy") << failedWith(std::nullopt, Refusal::PolicyDenied)
                                << "Your organisation refused this sign-in: network not allowed, or second factor "
                                   "required. Contact your administrator."
                                << "Votre organisation refuse cette connexion : réseau non autorisé, ou second "
                                   "facteur exigé. Adressez-vous à votre administrateur.";
        // With no delay known the sentence stays vague; the next two rows give the number of
        // seconds instead.
        QTest::newRow("throttled") << failedWith(std::nullopt, Refusal::RateLimited)
                                   << "Too many attempts. Try again in a moment."
                                   << "Trop de tentatives. Réessayez dans quelques instants.";
        QTest::newRow("throttled 30 s") << failedWith(std::nullopt, Refusal::RateLimited, std::nullopt,
            std::chrono::seconds(30)) << "Too many attempts. Try again in 30 seconds."
                                        << "Trop de tentatives. Réessayez dans 30 secondes.";
        // Whole seconds only, cut off and not rounded: 1500 ms is shown as 1. The sentence has a
        // single form, so the plural stays.
        QTest::newRow("throttled 1.5 s") << failedWith(
            std::nullopt, Refusal::RateLimited, std::nullopt, std::chrono::milliseconds(1500))
                                         << "Too many attempts. Try again in 1 seconds."
                                         << "Trop de tentatives. Réessayez dans 1 secondes.";
        QTest::newRow("server") << failedWith(std::nullopt, Refusal::Server)
                                << "The authentication service is unavailable. Try again in a moment."
                                << "Le service d'authentification est indisponible. Réessayez dans un instant.";
        QTest::newRow("network") << failedWith(std::nullopt, Refusal::Network)
                                 << "No response from the service. Check your network connection."
                                 << "Aucune réponse du service. Vérifiez votre connexion réseau.";
        QTest::newRow("unavailable")
            << failedWith(std::nullopt, Refusal::Unavailable)
            << "This build has no identity address configured, so it cannot request a token."
            << "Ce build ne sait pas où demander un jeton : aucune adresse d'identité n'est configurée.";
        // Only here are the service's words shown, because no sentence of the client's fits. They
        // are the same in both languages, as nothing translates them.
        QTest::newRow("unknown with words, as they came")
            << failedWith(std::nullopt, Refusal::Unknown, words) << words << words;
        // Words made only of blanks count as none; otherwise the page would show an empty notice.
        QTest::newRow("unknown with blank words")
            << failedWith(std::nullopt, Refusal::Unknown, QStringLiteral(" \t ")) << "Sign-in failed."
            << "La connexion a échoué.";
        QTest::newRow("unknown without words") << failedWith(std::nullopt, Refusal::Unknown) << "Sign-in failed."
                                               << "La connexion a échoué.";
        // A state that has not failed gives an empty text, so the function can be called whatever
        // the status.
        QTest::newRow("not failed") << LoginState{} << ""
                                    << "";
    }

    void wordsTheNotice()
    {
        QFETCH(LoginState, state);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(LoginWording::failureText(lookupAppL10n(QStringLiteral("en")), state), english);
        // The region is ignored when there is no text for it: "fr-CA" gets the French sentences.
        QCOMPARE(LoginWording::failureText(lookupAppL10n(QStringLiteral("fr-CA")), state), french);
        // Being asked for a code is the next step of a sign-in and not an error, so it alone is
        // marked as informative.
        QCOMPARE(LoginWording::informative(state), state.refusal == Refusal::MfaRequired);
    }

    void theButtonWantsAnAddressAndAPassword()
    {
        // Tells whether there is something to send, not whether it is valid: "a" is no address,
        // but it is enough here. A single space counts as a password because passwords are not
        // trimmed.
        QVERIFY(LoginWording::complete(QStringLiteral(" a "), QStringLiteral(" ")));
        // The address is trimmed, so one made of spaces is as good as empty.
        QVERIFY(!LoginWording::complete(QStringLiteral("   "), QStringLiteral("password1")));
        QVERIFY(!LoginWording::complete(QStringLiteral("ada@vesk.test"), QString()));
    }
};

VESK_TEST_MAIN(TestLogin)
#include "tst_login.moc"

// Members signing in and out several times in a row in one process, as the sign-in page does it,
// over a real Secret Service and the stand-in's sample service, which answers every directory
// lookup at once. Each round waits for everything a sign-in starts: the live link, the identity
// from the directory, the device's app token and the stored refresh token.
#include "app/di/app_dependencies.h"
#include "app/session/session_cubit.h"
#include "app/shell/root_application.h"
#include "await.h"
#include "core/auth/session.h"
#include "core/platform/secret_service_store.h"
#include "core/platform/secure_store.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/auth/application/login_cubit.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "sample_data.h"
#include "standin_service.h"
#include "test_main.h"

#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;

class TestSignInSeries : public QObject {
    Q_OBJECT

private slots:
    // Skipping here, in the set-up of the whole class, skips the test function too, so no sign-in
    // runs and no token is written to a keyring unless the variable is exactly "1".
    void initTestCase()
    {
        if (qEnvironmentVariable("VESK_PRIVATE_KEYRING") != QLatin1String("1"))
            QSKIP("runs only inside with-private-keyring.sh");
    }

    void signsInAndOutSeveralTimesInARow()
    {
        StandInService service;
        QVERIFY(service.start());
        IdentityEndpoints identity(service);
        const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
        QString problem;
        QVERIFY2(loadSampleData(service, sample, &problem), qPrintable(problem));
        QVERIFY2(loadSampleAccounts(identity, sample, &problem), qPrintable(problem));
        QTemporaryDir folder;
        qputenv("VESK_API_BASE_URL", service.apiBaseUrl().toString().toUtf8());
        const std::unique_ptr<AppDependencies> container = AppDependencies::fromEnvironment(
            AppDependencies::Options{false, std::make_shared<SecretServiceStore>(), folder.path()});
        qunsetenv("VESK_API_BASE_URL");
        RootApplication root(*container, nullptr, false);
        root.start();
        SecretServiceStore keyring;
        // Reads through a store object of its own, so the checks below see what reached the Secret
        // Service and not a value the container merely holds in memory.
        const auto storedRefreshToken = [&keyring] { return await(keyring.read(secure_keys::refreshToken)); };

        struct Member {
            QString email;
            QString code;
            QString name;
        };
        const QList<Member> members{{QStringLiteral("ada@quenorvesk.test"), {}, QStringLiteral("Ada Lovelace")},
            {QStringLiteral("bo@quenorvesk.test"), QStringLiteral("123456"), QStringLiteral("Bo Marsh")}};
        for (int round = 0; round < 6; ++round) {
            // Members alternate: rounds 0, 2 and 4 sign Ada in without a code, rounds 1, 3 and 5
            // sign Bo in with one. Each sign-in thus follows the other member's sign-out, and a
            // name left over from the round before would fail the check.
            const Member &member = members.at(round % members.size());
            // The list keeps growing over the rounds, so a round is judged by its increase of one
            // and not by a total.
            const qsizetype appTokensBefore = identity.appTokenUsers.size();
            LoginCubit login(container->authRepository(), &container->session());
            login.submit(member.email, QStringLiteral("sample-password"), member.code);
            QTRY_COMPARE(login.state().status, LoginTypes::Status::Succeeded);
            root.completeSignIn();

            QTRY_VERIFY(container->eventStream().peutEmettre());
            QTRY_COMPARE(service.realtime()->subscriptions().size(), 3);
            QTRY_COMPARE(root.sessionCubit().state().name(), member.name);
            QTRY_COMPARE(identity.appTokenUsers.size(), appTokensBefore + 1);
            // The stored token is read again on each retry, since it may reach the keyring after
            // the session already holds it.
            QTRY_COMPARE(storedRefreshToken(), container->session().refreshToken());

            // The session must be closed as soon as the sign-out completes, while the live link
            // and the stored token may take longer and are polled. Waiting for both keeps
            // leftovers of this round from satisfying the next one.
            QVERIFY(await(root.signOut()));
            QVERIFY(!container->session().isOpen());
            QTRY_COMPARE(service.realtime()->sessionCount(), 0);
            QTRY_VERIFY(!storedRefreshToken());
        }
    }
};

VESK_TEST_MAIN(TestSignInSeries)
#include "tst_sign_in_series.moc"

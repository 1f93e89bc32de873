// The TURN preflight against a real TURN server (coturn) in a network namespace of its own, with
// the credentials served by the stand-in of the service.

#include "await.h"
#include "core/api/api_client.h"
#include "features/meeting/data/turn_preflight.h"
#include "gateway_lab.h"
#include "media_test_support.h"
#include "standin/standin_service.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>

using namespace vesk;
using namespace vesk::meeting;
using namespace std::chrono_literals;

namespace {

const QString credentialsPath = QStringLiteral("/api/v1/vesk/turn-credentials");
const QString turnUser = QStringLiteral("preflight-user");
const QString turnPassword = QStringLiteral("s3cret-relay-pass");

} // namespace

// Runs the preflight without any user interface. The reachability rows go through one client and
// one relay while a recorder collects the log, and the last test then searches that log for the
// passwords the rows used.
class TurnPreflightTest : public QObject {
    Q_OBJECT

    test::GatewayLab m_lab;
    // Zero until startTurnServer() sets it. credentials() reads it, so that helper gives a usable
    // address only after initTestCase().
    quint16 m_turnPort = 0;
    std::unique_ptr<standin::StandInService> m_service;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<test::LogRecorder> m_log; // every line of the run

    // The key is a parameter because the secret may arrive under another name: one row sends it as
    // "password" and still expects a relay.
    QJsonObject credentials(const QString &password, const QString &key = QStringLiteral("credential")) const
    {
        return QJsonObject{{QStringLiteral("urls"),
                               QJsonArray{QStringLiteral("turn:%1:%2").arg(m_lab.gatewayAddress()).arg(m_turnPort)}},
            {QStringLiteral("username"), turnUser}, {key, password}};
    }

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(m_lab, "TURN tests");
        QString reason;
        VESK_REQUIRE_PREREQUISITE(test::GatewayLab::hasTurnServer(), "TURN tests: the coturn package is not installed");
        QVERIFY2(m_lab.startTurnServer(turnUser, turnPassword, &m_turnPort, &reason), qPrintable(reason));
        // The stand-in lives in this process's (client) namespace, on its loopback.
        m_service = std::make_unique<standin::StandInService>();
        QVERIFY(m_service->start());
        m_api = std::make_unique<ApiClient>(AppConfig(m_service->apiBaseUrl().toString()));
        // The categories are opened before the recorder is made and before any preflight runs, so
        // that the lines searched at the end are written at all.
        QLoggingCategory::setFilterRules(QStringLiteral("vesk.*=true"));
        m_log = std::make_unique<test::LogRecorder>();
    }

    void cleanupTestCase()
    {
        m_log.reset();
        m_api.reset();
        m_service.reset();
        m_lab.stop();
    }

    void reachability_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::newRow("right credentials")
            << QJsonValue(credentials(turnPassword)) << 200 << int(TurnReachability::relayed);
        QTest::newRow("password instead of credential")
            << QJsonValue(credentials(turnPassword, QStringLiteral("password"))) << 200
            << int(TurnReachability::relayed);
        // The relay answers here but refuses the allocation, which is noRelay. The two rows that
        // follow never get as far as a relay, since they have no address or no credentials, and
        // they expect unknown instead.
        QTest::newRow("wrong credentials")
            << QJsonValue(credentials(QStringLiteral("not-the-password"))) << 200 << int(TurnReachability::noRelay);
        QTest::newRow("no addresses") << QJsonValue(QJsonObject{{QStringLiteral("urls"), QJsonArray{}}}) << 200
                                      << int(TurnReachability::unknown);
        QTest::newRow("service failure") << QJsonValue(QJsonObject{}) << 503 << int(TurnReachability::unknown);
    }

    void reachability()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, status);
        QFETCH(int, expected);
        m_service->removeRoute("GET", credentialsPath);
        m_service->routeJson("GET", credentialsPath, answer, status);
        // The wait asked for, not the default one: a margin a busy runner cannot eat.
        TurnPreflight preflight(m_api.get(), 2s);
        QElapsedTimer clock;
        clock.start();
        // The enumeration travels as an int, like the "expected" column, so QCOMPARE can print
        // both values. The 30 seconds are only a stop for a hung run.
        QCOMPARE(int(test::await(preflight.tester(), 30000)), expected);
        // Ties the result to the two seconds passed above: a preflight that ignored them and
        // waited its default time would fail here, even with the right answer.
        QVERIFY2(clock.elapsed() < TurnPreflight::defaultWait.count(), "the wait is bounded by the one asked for");
    }

    // Has to stay below reachability(): Qt Test runs the slots in the order of their declaration,
    // and this one reads the log those rows left behind.
    void credentialNeverLogged()
    {
        const QStringList loggedLines = m_log->lines();
        // Without this the search below would also pass on an empty log. It proves that the
        // preflight did write its line about the addresses.
        QVERIFY(std::any_of(loggedLines.cbegin(), loggedLines.cend(),
            [](const QString &line) { return line.startsWith(QLatin1String("[TURN] preflight urls=")); }));
        // Both the accepted and the refused password are looked for, since a failed attempt could
        // leak its secret as easily as a good one.
        for (const QString &line : std::as_const(loggedLines))
            QVERIFY2(
                !line.contains(turnPassword) && !line.contains(QLatin1String("not-the-password")), qPrintable(line));
    }
};

VESK_TEST_MAIN(TurnPreflightTest)
#include "tst_turn_preflight.moc"

/*
 * Checks the addresses and settings that AppConfig derives from one base URL or from environment
 * variables. The address and meeting-link tests are driven by tables in which an empty string
 * stands for an absent result. Tests that need the environment set the variables, build the
 * configuration, and clear them again before comparing anything. That order matters because the
 * variables belong to the whole process and a failed comparison leaves the test at once.
 */
#include "core/config/app_config.h"
#include "test_main.h"

using namespace vesk;

class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    void derivesEveryAddressFromTheBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("identity"); // "" when absent
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("realtime");
        QTest::addColumn<QString>("gateway");

        // The first three addresses share the host and differ in path. The last also takes port
        // 8088, and the realtime address keeps the https scheme.
        QTest::newRow("secure host") << "https://vesk.test/api/v1"
                                     << "https://vesk.test/api/v1"
                                     << "https://vesk.test/api/v1/calendar"
                                     << "https://vesk.test/ws/vesk"
                                     << "https://vesk.test:8088/janus";
        // Port 8443 carries over to the first three addresses, but the gateway replaces it with
        // 8088. The http scheme stays throughout.
        QTest::newRow("explicit port") << "http://127.0.0.1:8443/api/v1"
                                       << "http://127.0.0.1:8443/api/v1"
                                       << "http://127.0.0.1:8443/api/v1/calendar"
                                       << "http://127.0.0.1:8443/ws/vesk"
                                       << "http://127.0.0.1:8088/janus";
        // 443 is the default for https, so it disappears from the results, which equal those of
        // the row above without a port.
        QTest::newRow("default port written out") << "https://vesk.test:443/api/v1"
                                                  << "https://vesk.test/api/v1"
                                                  << "https://vesk.test/api/v1/calendar"
                                                  << "https://vesk.test/ws/vesk"
                                                  << "https://vesk.test:8088/janus";
        // The path of the base is not extended but replaced: "/gateway/api" appears in none of the
        // results.
        QTest::newRow("other base path") << "https://vesk.test/gateway/api"
                                         << "https://vesk.test/api/v1"
                                         << "https://vesk.test/api/v1/calendar"
                                         << "https://vesk.test/ws/vesk"
                                         << "https://vesk.test:8088/janus";
        // The brackets must stay around an IPv6 host, or its own colons could not be told from the
        // one before the port.
        QTest::newRow("IPv6 with port") << "http://[::1]:8443/api/v1"
                                        << "http://[::1]:8443/api/v1"
                                        << "http://[::1]:8443/api/v1/calendar"
                                        << "http://[::1]:8443/ws/vesk"
                                        << "http://[::1]:8088/janus";
        QTest::newRow("IPv6 default port") << "https://[2001:db8::7]/api/v1"
                                           << "https://[2001:db8::7]/api/v1"
                                           << "https://[2001:db8::7]/api/v1/calendar"
                                           << "https://[2001:db8::7]/ws/vesk"
                                           << "https://[2001:db8::7]:8088/janus";
        // Without a scheme nothing can be derived, even though the text looks like a host and
        // path.
        QTest::newRow("no scheme") << "vesk.test/api/v1"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
    }

    void derivesEveryAddressFromTheBase()
    {
        QFETCH(QString, base);
        QFETCH(QString, identity);
        QFETCH(QString, calendar);
        QFETCH(QString, realtime);
        QFETCH(QString, gateway);
        const AppConfig config(base);
        QCOMPARE(config.identityBaseUrl().value_or(QString()), identity);
        // Tells an absent identity address from an empty one, which value_or alone would hide.
        QCOMPARE(config.identityBaseUrl().has_value(), !identity.isEmpty());
        QCOMPARE(config.calendarBaseUrl().value_or(QString()), calendar);
        QCOMPARE(config.realtimeUrl().value_or(QString()), realtime);
        // Unlike the others, this is compared directly as a string, so an underivable gateway
        // address is empty.
        QCOMPARE(config.janusHttpUrl(), gateway);
    }

    void makesMeetingLinks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link"); // "" when absent
        // Only the outer spaces go; the one inside "123 456" stays in the link as it is, not
        // percent-encoded.
        QTest::newRow("trimmed number, no code") << "  123 456 "
                                                 << ""
                                                 << "https://meet.test/meet/123 456";
        // A blank number gives no link, even with a code at hand.
        QTest::newRow("blank number") << "   "
                                      << "abc"
                                      << "";
        // The code is trimmed, then percent-encoded. Left raw, "&" would end the parameter p and
        // "#" would start the fragment, cutting the code short.
        QTest::newRow("reserved characters in the code") << "42"
                                                         << " a b&c/d?=# "
                                                         << "https://meet.test/meet/42?p=a%20b%26c%2Fd%3F%3D%23";
        // A code of spaces counts as none, so the link has no "?p=" at all.
        QTest::newRow("blank code") << "42"
                                    << "  "
                                    << "https://meet.test/meet/42";
    }

    void makesMeetingLinks()
    {
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, link);
        // The link is made after the variable is cleared and must still use this host, so the
        // configuration has to keep the value it read.
        qputenv("VESK_MEETING_WEB_BASE_URL", "https://meet.test");
        const AppConfig config = AppConfig::fromEnvironment();
        qunsetenv("VESK_MEETING_WEB_BASE_URL");
        QCOMPARE(config.meetingLink(number, code).value_or(QString()), link);
    }

    void readsTheEnvironmentWithDefaults()
    {
        // Cleared first, so that values exported by the shell running the tests cannot hide the
        // defaults.
        qunsetenv("VESK_API_BASE_URL");
        qunsetenv("VESK_INITIAL_ACCESS_TOKEN");
        const AppConfig defaults = AppConfig::fromEnvironment();
        QCOMPARE(defaults.baseUrl(), AppConfig::kDefaultBaseUrl);
        QVERIFY(!defaults.initialAccessToken());
        QCOMPARE(defaults.connectTimeout(), std::chrono::milliseconds(10000));
        QCOMPARE(defaults.receiveTimeout(), std::chrono::milliseconds(20000));

        // The outer spaces are deliberate: the base URL read back below must come without them.
        qputenv("VESK_API_BASE_URL", " http://127.0.0.1:9/api/v1 ");
        qputenv("VESK_INITIAL_ACCESS_TOKEN", "t0k");
        const AppConfig configured = AppConfig::fromEnvironment();
        qunsetenv("VESK_API_BASE_URL");
        qunsetenv("VESK_INITIAL_ACCESS_TOKEN");
        QCOMPARE(configured.baseUrl(), QStringLiteral("http://127.0.0.1:9/api/v1"));
        QCOMPARE(configured.initialAccessToken(), QStringLiteral("t0k"));
        // Changing the base must carry the token over to the copy.
        const AppConfig other = configured.copyWithBase(QStringLiteral("http://x/api/v1"));
        QCOMPARE(other.initialAccessToken(), QStringLiteral("t0k"));
        QCOMPARE(other.baseUrl(), QStringLiteral("http://x/api/v1"));
    }
};

VESK_TEST_MAIN(TestAppConfig)
#include "tst_app_config.moc"

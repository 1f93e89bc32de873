// The pre-join page's relay notice over a real TURN server (coturn) in the gateway lab, with
// the credentials served by the stand-in: a relay that answers, one that refuses (the warning),
// and no credentials at all.
#include "core/api/api_client.h"
#include "features/meeting/data/turn_preflight.h"
#include "features/meeting/presentation/turn_check.h"
#include "gateway_lab.h"
#include "l10n/locale_choice.h"
#include "standin/standin_service.h"
#include "test_main.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace vesk;
using namespace vesk::meeting;
using namespace Qt::StringLiterals;

namespace {

const QString credentialsPath = u"/api/v1/vesk/turn-credentials"_s;
const QString turnUser = u"notice-user"_s;
const QString turnPassword = u"notice-relay-pass"_s;

} // namespace

class TestTurnNotice : public QObject {
    Q_OBJECT

    test::GatewayLab m_lab;
    // Filled in by startTurnServer(). notice_data() puts it into the relay's address, so the rows
    // depend on initTestCase() having run.
    quint16 m_turnPort = 0;
    std::unique_ptr<standin::StandInService> m_service;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<QQmlEngine> m_engine;

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(m_lab, "TURN notice tests");
        VESK_REQUIRE_PREREQUISITE(test::GatewayLab::hasTurnServer(), "TURN notice tests: coturn is not installed");
        QString reason;
        QVERIFY2(m_lab.startTurnServer(turnUser, turnPassword, &m_turnPort, &reason), qPrintable(reason));
        m_service = std::make_unique<standin::StandInService>();
        QVERIFY(m_service->start());
        m_api = std::make_unique<ApiClient>(AppConfig(m_service->apiBaseUrl().toString()));
        LocaleChoice::instance().setChosenLocale(u"en"_s);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        test::failOnQmlWarnings(m_engine.get());
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_api.reset();
        m_service.reset();
        m_lab.stop();
    }

    void notice_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("warns");
        // Both rows with credentials point at the same running relay with the same user. The
        // password alone decides whether the relay grants an allocation.
        const auto credentials = [this](const QString &password) {
            return QJsonObject{{u"urls"_s, QJsonArray{u"turn:%1:%2"_s.arg(m_lab.gatewayAddress()).arg(m_turnPort)}},
                {u"username"_s, turnUser}, {u"credential"_s, password}};
        };
        QTest::newRow("relayed") << QJsonValue(credentials(turnPassword)) << 200 << false;
        QTest::newRow("no relay") << QJsonValue(credentials(u"not-the-password"_s)) << 200 << true;
        // A 503 tells nothing about the relay, so it must not warn. The warning is kept for a
        // relay that was asked and refused, as in the row before.
        QTest::newRow("no credentials") << QJsonValue(QJsonObject{}) << 503 << false;
    }

    void notice()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, status);
        QFETCH(bool, warns);
        m_service->removeRoute("GET", credentialsPath);
        m_service->routeJson("GET", credentialsPath, answer, status);
        ApiClient *api = m_api.get();
        // The check gets a factory rather than a preflight. The two seconds bound the wait for the
        // relay, far inside the 30 seconds allowed for the whole check further down.
        auto *check = new TurnCheck([api] { return std::make_unique<TurnPreflight>(api, std::chrono::seconds(2)); });
        QQmlComponent component(m_engine.get());
        component.setData("import Vesk.Meeting\nTurnNotice {}\n", QUrl());
        const std::unique_ptr<QObject> made(
            component.createWithInitialProperties({{u"check"_s, QVariant::fromValue(check)}}));
        QVERIFY2(made, qPrintable(component.errorString()));
        // From here the check is destroyed together with the notice that reads it.
        check->setParent(made.get());
        auto *notice = qobject_cast<QQuickItem *>(made.get());
        // The test makes no call to start the check: it must be running by the time the notice has
        // been created.
        QVERIFY(check->started());
        // While the test runs the notice takes no space.
        QVERIFY(!notice->isVisible());
        QCOMPARE(notice->implicitHeight(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(check->finished(), 30000);
        QCOMPARE(notice->isVisible(), warns);
        // Compared in both directions: a warning must take up real height, and a notice without
        // one must stay flat.
        QCOMPARE(notice->implicitHeight() > 12, warns);
        // Looked up in every row, so the text item and its wording have to exist even while the
        // notice is hidden.
        const QQuickItem *text = test::findItem(notice, u"meeting-turn-notice-text"_s);
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(),
            u"The TURN relay is unavailable: the call can still work directly (local network); it will fail behind a "
            "strict firewall."_s);
    }
};

VESK_TEST_MAIN(TestTurnNotice)
#include "tst_turn_notice.moc"

// Reading the service's announcement of optional features.
#include "await.h"
#include "core/api/api_client.h"
#include "core/capabilities/capabilities.h"
#include "standin_service.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;

// Lets the table below store whole replies in a column.
Q_DECLARE_METATYPE(vesk::standin::Reply)

class TestCapabilities : public QObject {
    Q_OBJECT

private slots:
    void readsTheThreeLists_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("features");

        // The beta list alone makes recording available, but its entries do not count as features:
        // the size stays 0.
        QTest::newRow("recording in beta only")
            << QJsonObject{{"features-beta", QJsonArray{"recording-pipeline"}}} << true << 0;
        QTest::newRow("recording released")
            << QJsonObject{{"features", QJsonArray{"recording-pipeline", "polls"}}} << true << 2;
        // An object in place of the array is ignored, even though the key names the feature.
        QTest::newRow("features as an object")
            << QJsonObject{{"features", QJsonObject{{"recording-pipeline", true}}}} << false << 0;
        // Four entries shrink to two: "a" is counted once, and 3 and 3.0 are the same JSON number.
        QTest::newRow("duplicates and numbers")
            << QJsonObject{{"features", QJsonArray{"a", "a", 3, 3.0}}} << false << 2;
        // A planned feature is not yet available.
        QTest::newRow("planned only") << QJsonObject{{"features-planned", QJsonArray{"recording-pipeline"}}} << false
                                      << 0;
        QTest::newRow("nothing") << QJsonObject{} << false << 0;
    }

    void readsTheThreeLists()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, recording);
        QFETCH(int, features);
        StandInService service;
        QVERIFY(service.start());
        service.routeJson("GET", QStringLiteral("/api/v1/vesk/capabilities"), answer);
        ApiClient api(AppConfig(service.apiBaseUrl().toString()));
        // Declared after the client it is given, so it is destroyed before it.
        RemoteCapabilitiesRepository repository(api);

        const std::optional<Capabilities> read = await(repository.fetch());
        // Stops the test before the dereferences below if nothing was read.
        QVERIFY(read);
        QCOMPARE(read->recordingPipelineDisponible(), recording);
        QCOMPARE(read->features.size(), features);
    }

    void failuresGiveNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("no such endpoint") << Reply::failure(404);
        QTest::newRow("server down") << Reply::failure(503);
        // The reply is valid JSON, so this row exercises the check on its shape.
        QTest::newRow("a list, not an object") << Reply::json(QJsonArray{1});
        QTest::newRow("no connection") << Reply::dropped();
    }

    void failuresGiveNothing()
    {
        QFETCH(Reply, reply);
        StandInService service;
        QVERIFY(service.start());
        // Every try, the resends of Qt and of the HTTP layer included.
        service.script("GET", QStringLiteral("/api/v1/vesk/capabilities"), QList<Reply>(8, reply));
        ApiClient api(AppConfig(service.apiBaseUrl().toString()));
        RemoteCapabilitiesRepository repository(api);
        // A failure must give no value at all, unlike the empty object above, which gives
        // capabilities with no features.
        QCOMPARE(await(repository.fetch()), std::nullopt);
    }
};

VESK_TEST_MAIN(TestCapabilities)
#include "tst_capabilities.moc"

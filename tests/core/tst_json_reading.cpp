// The lenient readers every repository relies on: envelopes, identifiers and enumerations.
#include "core/api/api_envelope.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/http_client.h"
#include "core/api/json_read.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;

namespace {

QJsonValue bodyOf(const QByteArray &text)
{
    return decodeBody("application/json", text);
}

} // namespace

class TestJsonReading : public QObject {
    Q_OBJECT

private slots:
    void readsObjectEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("keys");
        QTest::newRow("empty body") << QByteArray() << false << 0;
        QTest::newRow("blank text") << QByteArray("  \n") << false << 0;
        QTest::newRow("object") << QByteArray(R"({"a":1})") << false << 1;
        QTest::newRow("data kept, not unwrapped") << QByteArray(R"({"data":{"x":1},"meta":{}})") << false << 2;
        QTest::newRow("top-level list") << QByteArray(R"([{"a":1}])") << true << 0;
        QTest::newRow("number") << QByteArray("42") << true << 0;
        QTest::newRow("text that is not JSON") << QByteArray("hello") << true << 0;
    }

    void readsObjectEnvelopes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, malformed);
        QFETCH(int, keys);
        try {
            const QJsonObject object = envelopeObject(bodyOf(body));
            QVERIFY(!malformed);
            QCOMPARE(object.size(), keys);
        } catch (const ApiFailure &failure) {
            QVERIFY(malformed);
            QCOMPARE(failure.kind(), ApiFailureKind::malformed);
            QVERIFY(!failure.statusCode() && !failure.message() && !failure.code());
        }
    }

    void readsListEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: malformed
        QTest::newRow("empty body") << QByteArray() << 0;
        QTest::newRow("blank text") << QByteArray(" ") << 0;
        QTest::newRow("list drops non-objects") << QByteArray(R"([{"a":1},"x",3,{"b":2}])") << 2;
        QTest::newRow("content") << QByteArray(R"({"content":[{},{}]})") << 2;
        QTest::newRow("null content falls to items") << QByteArray(R"({"content":null,"items":[{"a":1},5]})") << 1;
        QTest::newRow("data last") << QByteArray(R"({"data":[{}]})") << 1;
        QTest::newRow("content object is malformed even with items")
            << QByteArray(R"({"content":{"a":1},"items":[{}]})") << -1;
        QTest::newRow("none of the keys") << QByteArray(R"({"results":[{}]})") << -1;
        QTest::newRow("number") << QByteArray("1") << -1;
    }

    void readsListEnvelopes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        try {
            QCOMPARE(int(envelopeList(bodyOf(body)).size()), count);
        } catch (const ApiFailure &failure) {
            QCOMPARE(count, -1);
            QCOMPARE(failure.kind(), ApiFailureKind::malformed);
        }
    }

    void readsValuesLeniently()
    {
        const QJsonObject object = QJsonDocument::fromJson(R"({
            "s": "text", "blank": "  ", "n": 42, "f": 4.5, "big": 12345678901, "t": true, "tt": "true",
            "nul": null, "o": {"k": 1}, "l": [1, {"a": 1}, "x", {"b": 2}]
        })")
                                       .object();

        QCOMPARE(json::text(object, QLatin1String("s")), QStringLiteral("text"));
        QCOMPARE(json::text(object, QLatin1String("n")), QString());
        QCOMPARE(json::text(object, QLatin1String("missing")), QString());
        QVERIFY(!json::optionalText(object, QLatin1String("blank")));
        QCOMPARE(json::optionalText(object, QLatin1String("s")), QStringLiteral("text"));
        // Identifiers compare as text, whatever the service sent.
        QCOMPARE(json::id(object, QLatin1String("n")), QStringLiteral("42"));
        QCOMPARE(json::id(object, QLatin1String("big")), QStringLiteral("12345678901"));
        QCOMPARE(json::id(object, QLatin1String("s")), QStringLiteral("text"));
        QCOMPARE(json::id(object, QLatin1String("nul")), QString());
        QVERIFY(json::flag(object, QLatin1String("t")));
        QVERIFY(!json::flag(object, QLatin1String("tt")));
        QCOMPARE(json::integer(object, QLatin1String("n")), 42);
        QCOMPARE(json::integer(object, QLatin1String("f"), -1), -1);
        QCOMPARE(json::integer(object, QLatin1String("s"), 7), 7);
        QCOMPARE(json::truncatedNumber(object, QLatin1String("f")), 4);
        QCOMPARE(json::object(object, QLatin1String("o")).value(QStringLiteral("k")).toInt(), 1);
        QVERIFY(json::object(object, QLatin1String("l")).isEmpty());
        QCOMPARE(json::objects(json::list(object, QLatin1String("l"))).size(), 2);
    }

    void matchesEnumerationsUpperCased()
    {
        enum class Level { all, mentions, none };
        static constexpr std::pair<const char *, Level> table[]
            = {{"ALL", Level::all}, {"MENTIONS", Level::mentions}, {"NONE", Level::none}};
        QCOMPARE(json::enumValue(QStringLiteral("mentions"), table, Level::all), Level::mentions);
        QCOMPARE(json::enumValue(QStringLiteral(" None "), table, Level::all), Level::none);
        QCOMPARE(json::enumValue(QStringLiteral("sometimes"), table, Level::all), Level::all);
    }

    void readsAndWritesInstants()
    {
        const auto parsed = json::instant(QJsonValue(QStringLiteral("2026-12-14T09:30:00.250Z")));
        QVERIFY(parsed);
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(json::isoUtc(*parsed), QStringLiteral("2026-12-14T09:30:00.250Z"));
        QVERIFY(json::instant(QJsonValue(QStringLiteral("2026-12-14T10:30:00+01:00"))));
        QVERIFY(json::instant(QJsonValue(QStringLiteral("2026-12-14 09:30:00"))));
        QVERIFY(!json::instant(QJsonValue(QStringLiteral("yesterday"))));
        QVERIFY(!json::instant(QJsonValue(42)));
    }

    void encodesPathSegmentsInOnePass()
    {
        QCOMPARE(apiPath(u"/channels/%1/messages/%2", {QStringLiteral("a/b"), QStringLiteral("%1")}),
            QStringLiteral("/channels/a%2Fb/messages/%251"));
        QCOMPARE(encodePathSegment(QStringLiteral("..")), QStringLiteral("%2E%2E"));
        QCOMPARE(encodePathSegment(QStringLiteral("a.b")), QStringLiteral("a.b"));
        QCOMPARE(encodePathSegment(QStringLiteral("x?y#z")), QStringLiteral("x%3Fy%23z"));
    }
};

VESK_TEST_MAIN(TestJsonReading)
#include "tst_json_reading.moc"

// The lenient readers every repository relies on: envelopes, identifiers and enumerations.
#include "core/api/api_envelope.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/http_client.h"
#include "core/api/json_read.h"
#include "core/api/json_time.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;

namespace {

// Callers run this inside their try block, so an ApiFailure raised while decoding counts the same
// as one raised by the envelope reader.
QJsonValue bodyOf(const QByteArray &text)
{
    return decodeBody("application/json", text);
}

} // namespace

class TestJsonReading : public QObject {
    Q_OBJECT

private slots:
    // The keys column is the number of members in the object returned. For malformed rows it is
    // not compared, as the reader must throw before there is an object to count.
    void readsObjectEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("keys");
        QTest::newRow("empty body") << QByteArray() << false << 0;
        QTest::newRow("blank text") << QByteArray("  \n") << false << 0;
        QTest::newRow("object") << QByteArray(R"({"a":1})") << false << 1;
        // The result has two keys, data and meta. Unwrapping data would give one key, x, and the
        // row would fail.
        QTest::newRow("data kept, not unwrapped") << QByteArray(R"({"data":{"x":1},"meta":{}})") << false << 2;
        QTest::newRow("top-level list") << QByteArray(R"([{"a":1}])") << true << 0;
        QTest::newRow("number") << QByteArray("42") << true << 0;
        QTest::newRow("text that is not JSON") << QByteArray("hello") << true << 0;
    }

    // Exactly one branch fits each row: a malformed body that does not throw fails at
    // QVERIFY(!malformed), and a good body that throws fails in the handler.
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
            // The body alone was at fault, so the failure carries no status code, message or error
            // code that callers could mistake for an answer of the service.
            QVERIFY(!failure.statusCode() && !failure.message() && !failure.code());
        }
    }

    void readsListEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: malformed
        QTest::newRow("empty body") << QByteArray() << 0;
        QTest::newRow("blank text") << QByteArray(" ") << 0;
        // Two of the four elements are objects. The text and the number are dropped without making
        // the whole list malformed.
        QTest::newRow("list drops non-objects") << QByteArray(R"([{"a":1},"x",3,{"b":2}])") << 2;
        QTest::newRow("content") << QByteArray(R"({"content":[{},{}]})") << 2;
        // A null content counts as absent, so the search moves on to items, where the 5 is dropped
        // and one object remains.
        QTest::newRow("null content falls to items") << QByteArray(R"({"content":null,"items":[{"a":1},5]})") << 1;
        QTest::newRow("data last") << QByteArray(R"({"data":[{}]})") << 1;
        // A content that is present but not a list ends the search. The usable items beside it is
        // not taken as a substitute.
        QTest::newRow("content object is malformed even with items")
            << QByteArray(R"({"content":{"a":1},"items":[{}]})") << -1;
        QTest::newRow("none of the keys") << QByteArray(R"({"results":[{}]})") << -1;
        QTest::newRow("number") << QByteArray("1") << -1;
    }

    // A row with -1 can pass only through the handler: a list size is not negative, so a call that
    // returns normally fails the comparison.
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
        // The members are picked to separate the readers: 4.5 is a number but not whole,
        // 12345678901 does not fit in 32 bits, and "true" is text rather than a boolean.
        const QJsonObject object = QJsonDocument::fromJson(R"({
            "s": "text", "blank": "  ", "n": 42, "f": 4.5, "big": 12345678901, "t": true, "tt": "true",
            "nul": null, "o": {"k": 1}, "l": [1, {"a": 1}, "x", {"b": 2}]
        })")
                                       .object();

        QCOMPARE(json::text(object, QLatin1String("s")), QStringLiteral("text"));
        // text() does not convert: a number reads as empty text, the same as a missing key.
        // Identifiers go through id(), which does convert.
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
        // Only a JSON boolean sets a flag; the text "true" reads as false.
        QVERIFY(!json::flag(object, QLatin1String("tt")));
        QCOMPARE(json::integer(object, QLatin1String("n")), 42);
        // A fraction is not rounded by integer(): 4.5 gives the fallback, -1. truncatedNumber()
        // below accepts the same member and gives 4.
        QCOMPARE(json::integer(object, QLatin1String("f"), -1), -1);
        QCOMPARE(json::integer(object, QLatin1String("s"), 7), 7);
        QCOMPARE(json::truncatedNumber(object, QLatin1String("f")), 4);
        QCOMPARE(json::object(object, QLatin1String("o")).value(QStringLiteral("k")).toInt(), 1);
        QVERIFY(json::object(object, QLatin1String("l")).isEmpty());
        // The list holds 1, {"a": 1}, "x" and {"b": 2}. A non-object element is skipped, which
        // leaves two.
        QCOMPARE(json::objects(json::list(object, QLatin1String("l"))).size(), 2);
    }

    // Each member read through json::Fields gives what the look-up readers give for it.
    void readsFieldsAsTheLookUpReaders_data()
    {
        QTest::addColumn<QByteArray>("member"); // one member of an object, or "" for none
        QTest::addColumn<QString>("expectedId");
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("null") << QByteArray(R"("k": null)") << QString();
        QTest::newRow("text") << QByteArray(R"("k": "ch-42")") << QStringLiteral("ch-42");
        // Blank text is kept as an identifier, untrimmed and with its raw tab. Only empty text
        // reads the same as a missing identifier.
        QTest::newRow("blank text") << QByteArray(R"("k": " 	")") << QStringLiteral(" \t");
        QTest::newRow("empty text") << QByteArray(R"("k": "")") << QString();
        QTest::newRow("non-ASCII text") << QByteArray(R"("k": "Zoë 👍")") << QStringLiteral("Zoë 👍");
        QTest::newRow("small whole number") << QByteArray(R"("k": 42)") << QStringLiteral("42");
        QTest::newRow("negative number") << QByteArray(R"("k": -7)") << QStringLiteral("-7");
        QTest::newRow("large whole number") << QByteArray(R"("k": 12345678901)") << QStringLiteral("12345678901");
        // This number is above the largest qint64, about 9.22e18, so it is held as a double. Its
        // identifier shows 17 significant digits and then zeros, and the final 890 becomes 000.
        QTest::newRow("beyond exact doubles")
            << QByteArray(R"("k": 12345678901234567890)") << QStringLiteral("12345678901234567000");
        QTest::newRow("fraction") << QByteArray(R"("k": 4.5)") << QStringLiteral("4.5");
        QTest::newRow("negative fraction") << QByteArray(R"("k": -4.5)") << QStringLiteral("-4.5");
        // The identifier is built from the numeric value and not from the spelling in the JSON, so
        // 1e3 becomes 1000.
        QTest::newRow("exponent") << QByteArray(R"("k": 1e3)") << QStringLiteral("1000");
        QTest::newRow("true") << QByteArray(R"("k": true)") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray(R"("k": false)") << QStringLiteral("false");
        QTest::newRow("object") << QByteArray(R"("k": {"a": 1})") << QString();
        QTest::newRow("list") << QByteArray(R"("k": [{"a": 1}, 2, {"b": 2}])") << QString();
        // For id() this is ordinary text, and the surrounding spaces stay. The instant rows matter
        // for instantMSecs(), where both readers must agree on spaces, offsets and a missing zone.
        QTest::newRow("instant") << QByteArray(R"("k": " 2026-12-14T09:30:12.345Z ")")
                                 << QStringLiteral(" 2026-12-14T09:30:12.345Z ");
        QTest::newRow("instant with offset")
            << QByteArray(R"("k": "2026-12-14T10:30:00+01:00")") << QStringLiteral("2026-12-14T10:30:00+01:00");
        QTest::newRow("local instant") << QByteArray(R"("k": "2026-12-14 09:30:00")")
                                       << QStringLiteral("2026-12-14 09:30:00");
    }

    void readsFieldsAsTheLookUpReaders()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, expectedId);
        // Neighbours on both sides, with keys that share a start or differ only in case, so a
        // reading cannot take a neighbour's value.
        const QJsonObject object
            = QJsonDocument::fromJson("{\"a\": \"x\", \"K\": 1, \"kk\": true, \"ké\": 2, \"zz\": null"
                + (member.isEmpty() ? QByteArray() : ", " + member) + "}")
                  .object();
        // A row that broke the JSON would parse to an empty object. Both readers would then agree
        // that the key is missing, and every comparison below would pass without testing anything.
        QVERIFY(!object.isEmpty());
        const json::Fields fields(object);
        const QLatin1StringView k("k");
        QCOMPARE(fields.id(k), expectedId);
        QCOMPARE(fields.id(k), json::id(object, k));
        QCOMPARE(fields.text(k), json::text(object, k));
        QCOMPARE(fields.optionalText(k), json::optionalText(object, k));
        QCOMPARE(fields.flag(k), json::flag(object, k));
        // The fallback of -3 occurs in none of the rows, so a reader that returned a value of its
        // own instead of the fallback would show.
        QCOMPARE(fields.integer(k, -3), json::integer(object, k, -3));
        QCOMPARE(fields.optionalInteger(k), json::optionalInteger(object, k));
        QCOMPARE(fields.truncatedNumber(k), json::truncatedNumber(object, k));
        QCOMPARE(fields.instantMSecs(k), json::instantMSecs(object, k));
        const QJsonValue value = object.value(k);
        // A null member counts as not set, just like a missing one, whereas false, 0 and empty
        // text count as set.
        QCOMPARE(fields.isSet(k), !value.isUndefined() && !value.isNull());
        // The object row gives 1. In the other rows k is not an object, so the nested reader is
        // empty and gives the fallback of -1.
        QCOMPARE(fields.object(k).integer(QLatin1StringView("a"), -1),
            value.toObject().value(QLatin1StringView("a")).toInt(-1));
        QList<qint64> visited;
        // Each object is folded into one number, a + 10 * b. The list row gives 1 for {"a": 1},
        // skips the 2, and gives 20 for {"b": 2}, so the expected result is 1 and 20 in that
        // order. Rows without a list visit nothing.
        fields.forEachObject(k, [&visited](const json::Fields &element) {
            visited.append(
                element.integer(QLatin1StringView("a"), 0) + 10 * element.integer(QLatin1StringView("b"), 0));
        });
        QList<qint64> expected;
        for (const QJsonObject &element : json::objects(json::list(object, k)))
            expected.append(
                json::integer(element, QLatin1StringView("a")) + 10 * json::integer(element, QLatin1StringView("b")));
        QCOMPARE(visited, expected);
    }

    void readsFieldsOfUnicodeKeysAndEmptyReaders()
    {
        const QJsonObject object
            = QJsonDocument::fromJson(R"({"ké": "accent", "k\u00e8": "escaped", "k": {"n": 5}, "é": 3, "日本": "x"})")
                  .object();
        const json::Fields fields(object);
        // Keys are matched whole: an ASCII key never reads a member whose key only starts like it.
        QCOMPARE(fields.integer(QLatin1StringView("k"), -1), -1);
        QCOMPARE(fields.object(QLatin1StringView("k")).integer(QLatin1StringView("n")), 5);
        // The key asked for is Latin-1, where é is the single byte E9, while the JSON text holds
        // it as two bytes of UTF-8. Comparing bytes would miss the member, so characters have to
        // be compared.
        QCOMPARE(fields.text(QLatin1StringView("k\xe9")), json::text(object, QLatin1StringView("k\xe9")));
        QCOMPARE(fields.text(QLatin1StringView("k\xe9")), QStringLiteral("accent"));
        QCOMPARE(fields.text(QLatin1StringView("k\xe8")), QStringLiteral("escaped"));
        QCOMPARE(fields.integer(QLatin1StringView("\xe9")), 3);
        QCOMPARE(fields.text(QLatin1StringView("??")), QString());
        // A key given twice reads as the look-up reads it: the last one.
        const QJsonObject twice = QJsonDocument::fromJson(R"({"a": 1, "b": 2, "a": "x"})").object();
        QCOMPARE(json::Fields(twice).text(QLatin1StringView("a")), json::text(twice, QLatin1StringView("a")));
        QCOMPARE(json::Fields(twice).text(QLatin1StringView("a")), QStringLiteral("x"));
        // A reader of nothing reads every key as missing.
        const json::Fields none;
        QCOMPARE(none.text(QLatin1StringView("k")), QString());
        QVERIFY(!none.isSet(QLatin1StringView("k")));
        // A nested reader obtained from an empty one is itself empty, so look-ups can be chained
        // without checking each step.
        QVERIFY(!none.object(QLatin1StringView("k")).flag(QLatin1StringView("n")));
        int visits = 0;
        none.forEachObject(QLatin1StringView("k"), [&visits](const json::Fields &) { ++visits; });
        QCOMPARE(visits, 0);
        // Objects built in code, not parsed, read the same.
        const QJsonObject built{{QStringLiteral("n"), 2.0}, {QStringLiteral("s"), QStringLiteral("x")},
            {QStringLiteral("b"), true}, {QStringLiteral("i"), qint64(9007199254740993)}};
        const json::Fields builtFields(built);
        for (const char *key : {"n", "s", "b", "i"}) {
            QCOMPARE(builtFields.id(QLatin1StringView(key)), json::id(built, QLatin1StringView(key)));
            QCOMPARE(builtFields.optionalInteger(QLatin1StringView(key)),
                json::optionalInteger(built, QLatin1StringView(key)));
        }
    }

    // The level column is the position in the enumeration declared in the test: 0 is all, 1
    // mentions and 2 none. As all is also the fallback, 0 is expected for unknown names as well as
    // for ALL.
    void matchesEnumerationsUpperCased_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("level");
        QTest::newRow("lower case") << QStringLiteral("mentions") << 1;
        QTest::newRow("mixed case, spaces") << QStringLiteral(" None ") << 2;
        QTest::newRow("upper case") << QStringLiteral("ALL") << 0;
        QTest::newRow("unknown") << QStringLiteral("sometimes") << 0;
        // A name must match in full. MENTION is one letter short of a name and NONEX one letter
        // too long, and both get the fallback.
        QTest::newRow("prefix of a name") << QStringLiteral("MENTION") << 0;
        QTest::newRow("a name and more") << QStringLiteral("NONEX") << 0;
        QTest::newRow("empty") << QString() << 0;
        // Upper-casing a dotless i gives an ASCII I.
        QTest::newRow("non-ASCII letter that upper-cases to ASCII") << QStringLiteral("mentıons") << 1;
        QTest::newRow("non-ASCII letter") << QStringLiteral("nöne") << 0;
        QTest::newRow("non-breaking spaces trimmed") << QStringLiteral("\u00a0none\u00a0") << 2;
    }

    void matchesEnumerationsUpperCased()
    {
        QFETCH(QString, wire);
        QFETCH(int, level);
        enum class Level { all, mentions, none };
        static constexpr std::pair<const char *, Level> table[]
            = {{"ALL", Level::all}, {"MENTIONS", Level::mentions}, {"NONE", Level::none}};
        // The table holds upper-case names, so the text is trimmed and upper-cased before
        // comparing: " None " becomes NONE and gives level 2.
        QCOMPARE(json::enumValue(wire, table, Level::all), Level(level));
    }

    void readsAndWritesInstants()
    {
        const auto parsed = json::instant(QJsonValue(QStringLiteral("2026-12-14T09:30:00.250Z")));
        QVERIFY(parsed);
        // The instant is given in local time although the text was in UTC. isoUtc() converts it
        // back, so the round trip holds in whatever zone the test runs, with the 250 milliseconds
        // kept.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(json::isoUtc(*parsed), QStringLiteral("2026-12-14T09:30:00.250Z"));
        QVERIFY(json::instant(QJsonValue(QStringLiteral("2026-12-14T10:30:00+01:00"))));
        // A space in place of the T and a missing zone are both accepted. A bare number is not,
        // even though it could be read as a count of seconds.
        QVERIFY(json::instant(QJsonValue(QStringLiteral("2026-12-14 09:30:00"))));
        QVERIFY(!json::instant(QJsonValue(QStringLiteral("yesterday"))));
        QVERIFY(!json::instant(QJsonValue(42)));
    }

    void encodesPathSegmentsInOnePass()
    {
        // The first value becomes a%2Fb, which contains %2. Filling the placeholders one after the
        // other would put the second value into it. The second value is the text %1, whose percent
        // sign is encoded as %25 so that it stays text.
        QCOMPARE(apiPath(u"/channels/%1/messages/%2", {QStringLiteral("a/b"), QStringLiteral("%1")}),
            QStringLiteral("/channels/a%2Fb/messages/%251"));
        // A segment of two dots means the parent folder in a URL and would change the path, so its
        // dots are encoded. A dot inside a longer segment has no such meaning and stays.
        QCOMPARE(encodePathSegment(QStringLiteral("..")), QStringLiteral("%2E%2E"));
        QCOMPARE(encodePathSegment(QStringLiteral("a.b")), QStringLiteral("a.b"));
        // Left as they are, the question mark would begin the query and the hash the fragment,
        // cutting the path short.
        QCOMPARE(encodePathSegment(QStringLiteral("x?y#z")), QStringLiteral("x%3Fy%23z"));
    }
};

VESK_TEST_MAIN(TestJsonReading)
#include "tst_json_reading.moc"

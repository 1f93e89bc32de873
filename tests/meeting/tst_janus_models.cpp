// The value types of the video-room client: TURN address expansion, ICE servers, device lists,
// publisher entries and the failure texts.

#include "media/vesk_janus/models/janus_join_config.h"
#include "media/vesk_janus/models/media_device.h"
#include "media/vesk_janus/models/media_values.h"
#include "media/vesk_janus/publisher_entry.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "test_main.h"

#include <QJsonArray>

using namespace vesk;
using namespace vesk::janus;

// Checks conversions that need no gateway: each test builds input in memory, calls one parser,
// builder or formatter and compares the result. Qt Test runs the private slots, and a slot with a
// twin ending in _data runs once for each row of that twin, reading its columns by name. Rows are
// therefore independent, and a new case is normally a new row, not new code. Expected values are
// written out as literals where possible, so a change in order, defaults or text shows up as a
// failed comparison.
class JanusModelsTest : public QObject {
    Q_OBJECT

private slots:
    void expandTurnUrls_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("expanded");
        // Four inputs, four outputs. The first address has no transport, so its tcp variant
        // follows it directly; the stun address is only trimmed; the third already names a
        // transport and gets no variant; the fourth repeats the first and adds nothing.
        QTest::newRow("the ticket's order, variants after their address")
            << QStringList{QStringLiteral("turn:192.0.2.10:3478"), QStringLiteral(" stun:192.0.2.10:3478 "),
                   QStringLiteral("turn:192.0.2.10:443?transport=udp"), QStringLiteral("turn:192.0.2.10:3478")}
            << QStringList{QStringLiteral("turn:192.0.2.10:3478"), QStringLiteral("turn:192.0.2.10:3478?transport=tcp"),
                   QStringLiteral("stun:192.0.2.10:3478"), QStringLiteral("turn:192.0.2.10:443?transport=udp")};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        // Trimming comes before the emptiness check, so two spaces count as blank just like a null
        // string.
        QTest::newRow("blank addresses skipped") << QStringList{QStringLiteral("  "), QString()} << QStringList{};
        // An address that already has a query gets the transport joined with "&"; a second "?"
        // would make the address malformed.
        QTest::newRow("query kept") << QStringList{QStringLiteral("turn:192.0.2.10:3478?ttl=5")}
                                    << QStringList{QStringLiteral("turn:192.0.2.10:3478?ttl=5"),
                                           QStringLiteral("turn:192.0.2.10:3478?ttl=5&transport=tcp")};
        // The scheme is matched case-sensitively, so "TURN:" passes through unchanged and is not
        // rejected either.
        QTest::newRow("upper-case scheme has no variant") << QStringList{QStringLiteral("TURN:192.0.2.10:3478")}
                                                          << QStringList{QStringLiteral("TURN:192.0.2.10:3478")};
        // The match includes the colon: "turns:" does not count as "turn:", and no tcp variant is
        // added.
        QTest::newRow("TLS has no variant") << QStringList{QStringLiteral("turns:192.0.2.10:443")}
                                            << QStringList{QStringLiteral("turns:192.0.2.10:443")};
        // Duplicates are looked for after trimming. Comparing the raw texts would keep both, since
        // they differ by a leading space.
        QTest::newRow("spaces make no second copy") << QStringList{QStringLiteral("stun:192.0.2.1:3478"),
            QStringLiteral(" stun:192.0.2.1:3478")} << QStringList{QStringLiteral("stun:192.0.2.1:3478")};
        // The first appearance fixes the position. The variant is listed explicitly before its
        // base address, so expanding "turn:h:1" adds the base only and the result has two entries,
        // not three.
        QTest::newRow("a variant already listed appears once")
            << QStringList{QStringLiteral("turn:h:1?transport=tcp"), QStringLiteral("turn:h:1")}
            << QStringList{QStringLiteral("turn:h:1?transport=tcp"), QStringLiteral("turn:h:1")};
    }

    void expandTurnUrls()
    {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, expanded);
        QCOMPARE(JanusJoinConfig::expandTurnUrls(urls), expanded);
    }

    void iceServersHoldOneEntry()
    {
        JanusJoinConfig config;
        // A config without any address still gives one default entry, not an empty list, so
        // callers can rely on first().
        QCOMPARE(config.iceServers(), QList<webrtc::IceServer>{webrtc::IceServer{}});
        config.turnUrls = QStringList{QStringLiteral("turn:192.0.2.10:3478")};
        config.username = QStringLiteral("1700000000:u1");
        config.credential = QStringLiteral("secret");
        const QList<webrtc::IceServer> servers = config.iceServers();
        QCOMPARE(servers.size(), 1);
        // All addresses share a single entry because they share one username and credential.
        // Comparing with expandTurnUrls ties the entry to the expanded list; the raw turnUrls
        // would lack the tcp variant.
        QCOMPARE(servers.first().urls, JanusJoinConfig::expandTurnUrls(config.turnUrls));
        QCOMPARE(servers.first().username, config.username);
        QCOMPARE(servers.first().credential, config.credential);
    }

    void partitionKeepsTheOrderOfEachKind()
    {
        // No devices is valid input and gives three empty lists.
        QCOMPARE(MediaDeviceList::partition({}), MediaDeviceList{});
        const MediaDevice mic1{QStringLiteral("m1"), QStringLiteral("Mic 1"), MediaDeviceKind::audioInput};
        const MediaDevice cam{QStringLiteral("c1"), QStringLiteral("Camera"), MediaDeviceKind::videoInput};
        // The empty label is deliberate: a device without a name must still be sorted by its kind.
        const MediaDevice speaker{QStringLiteral("s1"), QString(), MediaDeviceKind::audioOutput};
        const MediaDevice mic2{QStringLiteral("m2"), QStringLiteral("Mic 2"), MediaDeviceKind::audioInput};
        // The microphones are the first and last of four, with other kinds between them, so the
        // comparison shows that mic1 stays ahead of mic2 and nothing else slips into their list.
        const MediaDeviceList list = MediaDeviceList::partition({mic1, cam, speaker, mic2});
        QCOMPARE(list.audioInputs, QList<MediaDevice>({mic1, mic2}));
        QCOMPARE(list.audioOutputs, QList<MediaDevice>{speaker});
        QCOMPARE(list.videoInputs, QList<MediaDevice>{cam});
    }

    void failureTexts()
    {
        QCOMPARE(ScreenShareUnsupportedError(QStringLiteral("Aucune piste video capturee")).toString(),
            QStringLiteral("ScreenShareUnsupportedError(Aucune piste video capturee)"));
        QCOMPARE(JanusError(458, QStringLiteral("No such session")).toString(),
            QStringLiteral("JanusError(code=458, reason=No such session)"));
        // describeFailure must give the same text as toString for this type. Code -1 with
        // "unknown" is also the pair the transport reports when an error reply carries no details.
        QCOMPARE(describeFailure(JanusError(-1, QStringLiteral("unknown"))),
            QStringLiteral("JanusError(code=-1, reason=unknown)"));
    }

    void publisherEntries_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("screenPublisher");
        QTest::addColumn<QStringList>("mids");
        QTest::addColumn<QList<bool>>("flags");
        // count, mids and flags are separate columns because their lengths can differ for the same
        // entry, as the typed row shows.
        QTest::addColumn<int>("count");
        // Appending one by one keeps each object a separate array element, in the order given.
        const auto streams = [](std::initializer_list<QJsonObject> list) {
            QJsonArray array;
            for (const QJsonObject &each : list)
                array.append(each);
            return array;
        };
        const auto object = [](std::initializer_list<std::pair<QString, QJsonValue>> members) {
            QJsonObject result;
            for (const auto &[key, value] : members)
                result.insert(key, value);
            return result;
        };
        // The "#screen" ending does two things: it marks the publisher as a screen and is cut from
        // the name, so "u42#screen" reads as "u42" and true. Without streams the lists stay empty
        // and the count is 0.
        QTest::newRow("screen publisher")
            << QJsonObject{{QStringLiteral("id"), 42}, {QStringLiteral("display"), QStringLiteral("u42#screen")}}
            << QStringLiteral("u42") << true << QStringList{} << QList<bool>{} << 0;
        QTest::newRow("no display") << QJsonObject{{QStringLiteral("id"), 1}} << QStringLiteral("unknown") << false
                                    << QStringList{} << QList<bool>{} << 0;
        // Two streams give two mids and a count of 2 but one flag, since audio adds none. The
        // flags therefore do not line up with the mids: flag 0 belongs to mid "1" here. The
        // description is what makes the video stream a screen.
        QTest::newRow("typed streams: video flags only")
            << QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("display"), QStringLiteral("u2")},
                   {QStringLiteral("streams"),
                       streams({object({{QStringLiteral("type"), QStringLiteral("audio")},
                                    {QStringLiteral("mid"), QStringLiteral("0")}}),
                           object({{QStringLiteral("type"), QStringLiteral("video")},
                               {QStringLiteral("mid"), QStringLiteral("1")},
                               {QStringLiteral("description"), QStringLiteral("screen share")}})})}}
            << QStringLiteral("u2") << false << QStringList{QStringLiteral("0"), QStringLiteral("1")}
            << QList<bool>{true} << 2;
        // With no type to filter on, each stream gets a flag, so flags and mids do line up here.
        // Numeric mids are turned into text: 0 becomes "0". The publisher itself is not a screen
        // publisher, because that depends on the display name and not on its streams.
        QTest::newRow("untyped streams: every stream, mindex 2 is a screen")
            << QJsonObject{{QStringLiteral("id"), 3},
                   {QStringLiteral("streams"),
                       streams({object({{QStringLiteral("mid"), 0}, {QStringLiteral("mindex"), 0}}),
                           object({{QStringLiteral("mid"), 1}, {QStringLiteral("mindex"), 1}}),
                           object({{QStringLiteral("mid"), 2}, {QStringLiteral("mindex"), 2}})})}}
            << QStringLiteral("unknown") << false
            << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}
            << QList<bool>{false, false, true} << 3;
        // The number and the text are skipped without an error, and a malformed stream list does
        // not make the whole entry fail.
        QTest::newRow("streams that are not objects are not counted")
            << QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("streams"), QJsonArray{1, QStringLiteral("x")}}}
            << QStringLiteral("unknown") << false << QStringList{} << QList<bool>{} << 0;
    }

    void publisherEntries()
    {
        QFETCH(QJsonObject, entry);
        const PublisherEntry publisher = PublisherEntry::parse(entry);
        // QTEST looks up the expected value by column name, so these strings must match the
        // addColumn calls above exactly.
        QTEST(publisher.display, "display");
        QTEST(publisher.isScreenPublisher, "screenPublisher");
        QTEST(publisher.mids, "mids");
        QTEST(publisher.screenFlags, "flags");
        QTEST(publisher.streamCount, "count");
    }

    // Whether the room hears a publisher speak: only a JSON boolean says so.
    void publisherTalking_data()
    {
        QTest::addColumn<QJsonValue>("talking");
        QTest::addColumn<int>("expected"); // -1: not said, else 0 or 1
        QTest::newRow("speaking") << QJsonValue(true) << 1;
        QTest::newRow("silent") << QJsonValue(false) << 0;
        // Undefined stands for a missing key; the test body leaves the key out for this row.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("a text") << QJsonValue(QStringLiteral("true")) << -1;
        // Neither the text "true" nor the number 1 is converted. A loose conversion would turn
        // "not said" into a definite answer.
        QTest::newRow("a number") << QJsonValue(1) << -1;
    }

    void publisherTalking()
    {
        QFETCH(QJsonValue, talking);
        QFETCH(int, expected);
        QJsonObject entry{{QStringLiteral("id"), 5}, {QStringLiteral("display"), QStringLiteral("u5")}};
        if (!talking.isUndefined())
            entry.insert(QStringLiteral("talking"), talking);
        const std::optional<bool> read = PublisherEntry::parse(entry).talking;
        // Folds the three states of the optional into one int column: no value gives -1, false 0
        // and true 1. Comparing *read alone would be undefined for the rows without a value.
        QCOMPARE(read.has_value() ? int(*read) : -1, expected);
    }

    void publisherEntryWithoutNumericId()
    {
        // The id is the one member without a fallback. The text "7" is refused although it looks
        // like a number, and a missing id throws the same error, while a missing display or stream
        // list only gets a default.
        QVERIFY_THROWS_EXCEPTION(
            JanusFormatError, PublisherEntry::parse(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")}}));
        QVERIFY_THROWS_EXCEPTION(JanusFormatError, PublisherEntry::parse(QJsonObject{}));
    }
};

// The .moc include below has to stay: the class with Q_OBJECT is defined in a .cpp file, so its
// generated code must be compiled here.
VESK_TEST_MAIN(JanusModelsTest)
#include "tst_janus_models.moc"

/*
 * Checks how JSON becomes events and call signals, and which input yields nothing. Live frames go
 * to the parser as bytes, one table row at a time, while journal entries and call signals start as
 * literals that objectOf() turns into objects. The tests share no state, so they can run in any
 * order. What they pin down is the border between input that gives an empty optional and input
 * that is accepted with a fallback, such as an unknown type or a seq of 0.
 */
#include "core/realtime/vesk_event.h"
#include "test_main.h"

#include <QJsonDocument>

using namespace vesk;

namespace {

// Text that does not parse, or that holds an array, gives an empty object and no error. A literal
// must therefore be valid JSON, or a check that expects no event would pass for the wrong reason.
QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestVeskEvent : public QObject {
    Q_OBJECT

private slots:
    // Rows that yield nothing carry 0 and empty strings just to fill the columns;
    // readsLiveFrames() returns before comparing them.
    void readsLiveFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("yields");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("dataKey"); // a key the payload must hold

        QTest::newRow("posted") << QByteArray(R"({"type":"MESSAGE_POSTED","data":{"channelId":"c1","id":"m1"}})")
                                << true << int(VeskEventType::messageCreated) << "c1"
                                << "id";
        // The name may also stand under "kind". Without "data" the frame itself is the payload,
        // which is why "emoji" must be found in it.
        QTest::newRow("kind, no data") << QByteArray(R"({"kind":"REACTION_ADDED","channelId":"c1","emoji":"x"})")
                                       << true << int(VeskEventType::reactionAdded) << "c1"
                                       << "emoji";
        // Once "data" is an object the channel has to be inside it: the c1 beside it does not
        // count and the frame is dropped.
        QTest::newRow("channel only at the top")
            << QByteArray(R"({"type":"MESSAGE_POSTED","channelId":"c1","data":{"id":"m1"}})") << false << 0 << ""
            << "";
        QTest::newRow("unknown name") << QByteArray(R"({"type":"ACTIVE_SPEAKER_CHANGED","data":{"channelId":"c1"}})")
                                      << true << int(VeskEventType::unknown) << "c1"
                                      << "channelId";
        // A frame with no name still yields an event of unknown type, whereas the 5 in the next
        // row, a name that is not text, yields none.
        QTest::newRow("missing type") << QByteArray(R"({"data":{"channelId":"c1"}})") << true
                                      << int(VeskEventType::unknown) << "c1"
                                      << "channelId";
        QTest::newRow("numeric type") << QByteArray(R"({"type":5,"data":{"channelId":"c1"}})") << false << 0 << ""
                                      << "";
        // An array under "data" counts as no payload, so the whole frame takes its place: the
        // channel c9 comes from the top level and "type" is among the payload's keys.
        QTest::newRow("data not an object") << QByteArray(R"({"type":"CALL_ENDED","data":[1],"channelId":"c9"})")
                                            << true << int(VeskEventType::callEnded) << "c9"
                                            << "type";
        QTest::newRow("scheduled failed") << QByteArray(R"({"type":"SCHEDULED_FAILED","data":{"channelId":"c2"}})")
                                          << true << int(VeskEventType::scheduledFailed) << "c2"
                                          << "channelId";
        QTest::newRow("case matters") << QByteArray(R"({"type":"message_posted","data":{"channelId":"c1"}})") << true
                                      << int(VeskEventType::unknown) << "c1"
                                      << "channelId";
        QTest::newRow("empty channel") << QByteArray(R"({"type":"MESSAGE_POSTED","data":{"channelId":""}})") << false
                                       << 0 << ""
                                       << "";
        // A live channel must be text. The journal is more lenient: readsJournalEntries() expects
        // a 9 to become "9".
        QTest::newRow("numeric channel") << QByteArray(R"({"type":"MESSAGE_POSTED","data":{"channelId":7}})") << false
                                         << 0 << ""
                                         << "";
        QTest::newRow("list") << QByteArray("[1,2]") << false << 0 << ""
                              << "";
        QTest::newRow("garbage") << QByteArray("{not json") << false << 0 << ""
                                 << "";
    }

    void readsLiveFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, yields);
        QFETCH(int, type);
        QFETCH(QString, channel);
        QFETCH(QString, dataKey);
        const std::optional<VeskEvent> event = VeskEvent::parse(frame);
        QCOMPARE(event.has_value(), yields);
        if (!event)
            return;
        QCOMPARE(int(event->type), type);
        QCOMPARE(event->channelId, channel);
        // No row carries a seq, and 0 stands for that.
        QCOMPARE(event->seq, 0);
        QVERIFY(event->data && event->data->contains(dataKey));
    }

    void readsJournalEntries()
    {
        const auto edited = VeskEvent::depuisJournal(
            objectOf(R"({"eventType":"MESSAGE_EDITED","payload":{"channelId":"c2"},"seq":41})"));
        QVERIFY(edited);
        QCOMPARE(edited->type, VeskEventType::messageEdited);
        QCOMPARE(edited->channelId, QStringLiteral("c2"));
        QCOMPARE(edited->seq, 41);

        // A seq given as text is not converted: "41" reads as 0, and the entry is still accepted.
        const auto textSeq = VeskEvent::depuisJournal(
            objectOf(R"({"eventType":"MESSAGE_EDITED","payload":{"channelId":"c2"},"seq":"41"})"));
        QCOMPARE(textSeq->seq, 0);
        // An entry needs its eventType, and a channel from the payload or from its own top level;
        // each of these two lacks one of them.
        QVERIFY(!VeskEvent::depuisJournal(objectOf(R"({"payload":{"channelId":"c2"},"seq":1})")));
        QVERIFY(!VeskEvent::depuisJournal(objectOf(R"({"eventType":"MESSAGE_EDITED","seq":1})")));

        // Without a payload the entry's own channelId is used, and data stays empty instead of
        // falling back to the whole entry as a live frame does.
        const auto ownChannel = VeskEvent::depuisJournal(objectOf(R"({"eventType":"X","channelId":9,"seq":3})"));
        QVERIFY(ownChannel);
        QCOMPARE(ownChannel->channelId, QStringLiteral("9"));
        QCOMPARE(ownChannel->type, VeskEventType::unknown);
        QVERIFY(!ownChannel->data);
        QCOMPARE(veskEventTypeText(VeskEventType::scheduledFailed), QStringLiteral("VeskEventType.scheduledFailed"));
    }

    void readsCallSignals()
    {
        // Each flag has three outcomes: true stays true, a value that is not a boolean ("true" as
        // text) reads as false, and an absent flag stays empty.
        const auto media = CallMediaState::depuisTrame(
            objectOf(R"({"callId":"k","userId":"u","mediaState":{"audioMuted":true,"videoOff":"true"}})"));
        QVERIFY(media);
        QCOMPARE(media->audioMuted, std::optional<bool>(true));
        QCOMPARE(media->videoOff, std::optional<bool>(false));
        QVERIFY(!media->screenSharing && !media->handRaised);
        QVERIFY(!CallMediaState::depuisTrame(objectOf(R"({"callId":"k","mediaState":{}})")));

        QVERIFY(!ActiveSpeaker::depuisTrame(
            objectOf(R"({"type":"ACTIVE_SPEAKER_CHANGED","callId":"k","actorUserId":"u"})")));
        QVERIFY(!ActiveSpeaker::depuisTrame(
            objectOf(R"({"type":"OTHER","callId":"k","actorUserId":"u","metadata":{"active":true}})")));
        // Metadata must be present, but its "active" may be malformed: "yes" gives a speaker who
        // is not active.
        const auto speaker = ActiveSpeaker::depuisTrame(objectOf(
            R"({"type":"ACTIVE_SPEAKER_CHANGED","callId":"k","actorUserId":"u","metadata":{"active":"yes"}})"));
        QVERIFY(speaker);
        QVERIFY(!speaker->active);

        // An empty actor is the same as none and missing metadata becomes an empty object, but an
        // empty type rejects the signal.
        const auto lifecycle = CallLifecycleSignal::depuisTrame(
            objectOf(R"({"type":"RECORDING_STARTED","callId":"k","actorUserId":""})"));
        QVERIFY(lifecycle);
        QVERIFY(!lifecycle->actorUserId);
        QVERIFY(lifecycle->metadata.isEmpty());
        QVERIFY(!CallLifecycleSignal::depuisTrame(objectOf(R"({"type":"","callId":"k"})")));
    }
};

VESK_TEST_MAIN(TestVeskEvent)
#include "tst_vesk_event.moc"

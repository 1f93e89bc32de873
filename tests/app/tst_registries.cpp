// The shell's registries that turn realtime events into rings and notifications.
#include "app/di/incoming_call_registry.h"
#include "app/di/incoming_message_registry.h"
#include "app/di/scheduled_message_failure_registry.h"
#include "core/audio/ringtone.h"
#include "core/settings/app_settings.h"
#include "core/settings/notification_settings.h"
#include "features/chat/data/chat_store.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace vesk;

namespace {

// Stands in for the real ringtone: play and stop requests are only counted, so a test can tell how
// often the registry asked for each without any sound. The counters are never reset, so every
// expected count is a total since construction.
class CountingRingtone : public SonnerieAudio {
public:
    // The base class wants a factory for its player. This one hands back a null pointer, which is
    // enough because both overrides below leave the base behaviour out and so never need a player.
    CountingRingtone() : SonnerieAudio([] { return std::unique_ptr<LoopingSoundPlayer>(); }) { }
    int plays = 0;
    int stops = 0;
    void jouer() override { ++plays; }
    void arreter() override { ++stops; }
};

// Builds the event the way the registries receive it. The third field is 0 in every event made
// here, so no test relies on it to tell two events apart.
VeskEvent realtimeEvent(VeskEventType type, const QString &channel, const QJsonObject &data)
{
    return VeskEvent{type, channel, 0, data};
}

// With no actor given, the key is still present and holds an empty string. The ending events below
// use that form, which shows that a call is ended by its callId and not by who acted.
QJsonObject call(const QString &callId, const QString &actor = {})
{
    return QJsonObject{{QStringLiteral("callId"), callId}, {QStringLiteral("actorUserId"), actor}};
}

QJsonObject posted(const QString &author, const QString &body)
{
    return QJsonObject{{QStringLiteral("authorId"), author}, {QStringLiteral("body"), body}};
}

} // namespace

// One object runs all the tests, so the field me is shared between them. The registries get it
// through a lambda that captures this, and a change to me is therefore visible to a registry that
// already exists.
class TestRegistries : public QObject {
    Q_OBJECT

    QString me = QStringLiteral("me");

private slots:
    // Qt Test calls this before each test function and before each data row. It replaces the
    // process-wide chat store and notification settings, so nothing a row changes there reaches
    // the next one.
    void init()
    {
        auto store = std::make_shared<ChatStore>();
        Conversation team;
        team.id = QStringLiteral("c1");
        team.name = QStringLiteral("Design review");
        Conversation muted;
        muted.id = QStringLiteral("muted");
        muted.muted = true;
        // The service names no direct conversation: it reads as "#".
        Conversation direct;
        direct.id = QStringLiteral("d1");
        direct.name = QStringLiteral("#");
        Person ada;
        ada.id = QStringLiteral("ada");
        ada.name = QStringLiteral("Ada Lovelace");
        Person self;
        self.id = me;
        self.name = QStringLiteral("Me Myself");
        self.isMe = true;
        // The own person comes first on purpose: a title taken simply from the first participant
        // would read "Me Myself" and fail the direct conversation row, which expects "Ada
        // Lovelace".
        direct.participants = {self, ada};
        store->replaceConversations({team, muted, direct});
        ChatStore::replaceInstance(store);
        NotificationSettingsStore::instance().replace(NotificationSettings{});
    }

    void ringsForOthersCallsOnly()
    {
        CountingRingtone ringtone;
        IncomingCallRegistry registry([this] { return me; }, &ringtone);
        QSignalSpy changes(&registry, &IncomingCallRegistry::changed);

        // The actor equals the own id, so the call is one the user started and must not ring.
        registry.surEvenement(
            realtimeEvent(VeskEventType::callStarted, QStringLiteral("c1"), call(QStringLiteral("k1"), me)));
        QVERIFY(!registry.current());
        // Here the actor is someone else but the callId is empty. Without an id no later event
        // could end the call, and it is ignored.
        registry.surEvenement(
            realtimeEvent(VeskEventType::callStarted, QStringLiteral("c1"), call(QString(), QStringLiteral("ada"))));
        QVERIFY(!registry.current());

        registry.surEvenement(realtimeEvent(
            VeskEventType::callStarted, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("ada"))));
        QCOMPARE(registry.current(), (IncomingCall{QStringLiteral("k1"), QStringLiteral("c1"), QStringLiteral("ada")}));
        registry.surEvenement(realtimeEvent(
            VeskEventType::callRinging, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("ada"))));
        // Both events name the same call k1, yet each one signals a change and plays the ringtone
        // again. The two ignored events before them added nothing, which is why the totals are
        // exactly 2.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(ringtone.plays, 2);

        // Another call ending leaves this one ringing; its own end stops it.
        registry.surEvenement(
            realtimeEvent(VeskEventType::callEnded, QStringLiteral("c1"), call(QStringLiteral("other"))));
        QVERIFY(registry.current());
        registry.surEvenement(
            realtimeEvent(VeskEventType::callDeclined, QStringLiteral("c1"), call(QStringLiteral("k1"))));
        QVERIFY(!registry.current());
        // Two rings plus the decline make 3 changes. The end of "other" added neither a change nor
        // a stop, so the single stop belongs to k1.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(ringtone.stops, 1);
    }

    // The registry is built while the own id is "me", then the id changes before the event. An
    // actor "me" now counts as someone else and rings; an id remembered from construction would
    // have silenced it.
    void ownIdIsReadAtEachEvent()
    {
        CountingRingtone ringtone;
        IncomingCallRegistry registry([this] { return me; }, &ringtone);
        me = QStringLiteral("someone-else");
        registry.surEvenement(realtimeEvent(
            VeskEventType::callStarted, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("me"))));
        QVERIFY(registry.current());
        // init does not set this field, so it is put back here for the tests that follow.
        me = QStringLiteral("me");
    }

    void ringingStopsAfterItsTimeOutRestartedByEachRing()
    {
        CountingRingtone ringtone;
        IncomingCallRegistry registry([this] { return me; }, &ringtone);
        using namespace std::chrono_literals;
        QCOMPARE(registry.ringTimeLeft(), -1ms); // nothing rings
        // Coarse timers may move their end by up to 5%: the margins below are wider than that.
        registry.setRingTimeout(4s);
        // The time-out is set before this ring, so the countdown starts from 4 s. Even 5% early it
        // would leave about 3.8 s, above the 3 s checked below.
        registry.surEvenement(realtimeEvent(
            VeskEventType::callStarted, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("ada"))));
        const std::chrono::milliseconds first = registry.ringTimeLeft();
        QVERIFY(first > 3s);
        // Lets a good second really pass, so that a restart can be told from a countdown that
        // merely went on. With about 4 s at first, the wait ends near 3 s left, and the next ring
        // must lift that by more than 500 ms.
        QTRY_VERIFY(registry.ringTimeLeft() < first - 1s);
        const std::chrono::milliseconds before = registry.ringTimeLeft();
        registry.surEvenement(realtimeEvent(
            VeskEventType::callRinging, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("ada"))));
        QVERIFY(registry.ringTimeLeft() > before + 500ms); // the ring started the time-out again
        QVERIFY(registry.current());
        QCOMPARE(ringtone.stops, 0);

        // The short time-out is followed by another ring, which starts a countdown of the new
        // length. When it runs out, the call is cleared and the ringtone stopped once, just as an
        // end event would do.
        registry.setRingTimeout(50ms);
        registry.surEvenement(realtimeEvent(
            VeskEventType::callRinging, QStringLiteral("c1"), call(QStringLiteral("k1"), QStringLiteral("ada"))));
        QTRY_VERIFY(!registry.current());
        QCOMPARE(ringtone.stops, 1);
        QCOMPARE(registry.ringTimeLeft(), -1ms);
    }

    // The first row is the case that notifies. Each row expecting an empty title differs from it
    // in one value only, so a failing row points at the rule that broke.
    void picksTheMessagesToNotify_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("immediate");
        QTest::addColumn<QString>("title"); // empty: no notification
        QTest::newRow("someone else's message") << "c1"
                                                << "ada"
                                                << "" << true << "Design review";
        QTest::newRow("direct conversation, titled with the other person") << "d1"
                                                                           << "ada"
                                                                           << "" << true << "Ada Lovelace";
        QTest::newRow("my own") << "c1"
                                << "me"
                                << "" << true << "";
        QTest::newRow("conversation on screen") << "c1"
                                                << "ada"
                                                << "c1" << true << "";
        QTest::newRow("muted conversation") << "muted"
                                            << "ada"
                                            << "" << true << "";
        // init puts only c1, muted and d1 in the store, so this channel has no conversation to
        // take a title from and the message stays silent.
        QTest::newRow("unknown conversation") << "nowhere"
                                              << "ada"
                                              << "" << true << "";
        QTest::newRow("hourly digest") << "c1"
                                       << "ada"
                                       << "" << false << "";
    }

    void picksTheMessagesToNotify()
    {
        QFETCH(QString, channel);
        QFETCH(QString, author);
        QFETCH(QString, open);
        QFETCH(bool, immediate);
        QFETCH(QString, title);
        NotificationSettings notifications;
        notifications.frequency = immediate ? NotificationFrequency::immediate : NotificationFrequency::hourly;
        // Replaces the defaults set by init, before the event is delivered. The next row starts
        // from the defaults again.
        NotificationSettingsStore::instance().replace(notifications);
        IncomingMessageRegistry registry([this] { return me; });
        if (!open.isEmpty())
            registry.setOpenConversationId(open);
        QSignalSpy changes(&registry, &IncomingMessageRegistry::changed);
        // The body carries a space on each side while the expected text is "Hello", so this also
        // checks that the notification text is trimmed.
        registry.surEvenement(
            realtimeEvent(VeskEventType::messageCreated, channel, posted(author, QStringLiteral(" Hello "))));
        // A rejected message must not signal at all, and an accepted one signals exactly once.
        QCOMPARE(changes.count(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty())
            QCOMPARE(registry.latest(), (MessageANotifier{title, QStringLiteral("Hello")}));
    }

    void shortensLongBodiesOnWholeCharacters()
    {
        // The limit counts the text that is kept, not the ellipsis: 200 letters with a limit of
        // 140 give 140 letters and the ellipsis, 141 units in all.
        QCOMPARE(IncomingMessageRegistry::shortened(QString(200, QLatin1Char('a')), 140),
            QString(140, QLatin1Char('a')) + QStringLiteral("…"));
        QCOMPARE(IncomingMessageRegistry::shortened(QStringLiteral("short"), 140), QStringLiteral("short"));
        // An emoji (two UTF-16 units) straddling the limit is dropped whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The 139 letters fill indexes 0 to 138, so the emoji takes 139 and 140. A plain cut at
        // 140 would keep its first half only, which is not a valid character.
        const QString text = QString(139, QLatin1Char('a')) + emoji + QStringLiteral("tail");
        const QString cut = IncomingMessageRegistry::shortened(text, 140);
        QCOMPARE(cut, QString(139, QLatin1Char('a')) + QStringLiteral("…"));
        // The last unit is the ellipsis, so size - 2 is the last unit of kept text, the place
        // where half an emoji would be left.
        QVERIFY(!cut.at(cut.size() - 2).isHighSurrogate());
    }

    // The same id fails twice with a clear in between, and both are reported. The count of 2 also
    // shows that clear itself emits no change.
    void reportsEachScheduledFailure()
    {
        ScheduledMessageFailureRegistry registry;
        QSignalSpy changes(&registry, &ScheduledMessageFailureRegistry::changed);
        const QJsonObject failed{{QStringLiteral("scheduledMessageId"), QStringLiteral("s1")}};
        registry.surEvenement(realtimeEvent(VeskEventType::scheduledFailed, QStringLiteral("c1"), failed));
        registry.clear();
        registry.surEvenement(realtimeEvent(VeskEventType::scheduledFailed, QStringLiteral("c1"), failed));
        QCOMPARE(changes.count(), 2);
        registry.clear();
        // With no scheduledMessageId there is nothing to report: the count stays at 2 and nothing
        // is pending after the clear above.
        registry.surEvenement(realtimeEvent(VeskEventType::scheduledFailed, QStringLiteral("c1"), QJsonObject{}));
        QCOMPARE(changes.count(), 2);
        QVERIFY(!registry.pending());
    }
};

VESK_TEST_MAIN(TestRegistries)
#include "tst_registries.moc"

// Derived values of the shared records, where a mistake would show on every screen.
#include "core/models/team_meeting_records.h"
#include "test_main.h"

using namespace vesk;

namespace {

// Every time falls on the same fixed day, so tests compare instants without reading the clock. The
// text must have seconds: one that does not fit HH:mm:ss gives an invalid time.
QDateTime at(const QString &time)
{
    return QDateTime(QDate(2026, 12, 14), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
}

// The id doubles as the name, so a test can expect the same text wherever either of them is shown.
Person person(const QString &id, bool me = false)
{
    Person p;
    p.id = id;
    p.name = id;
    p.isMe = me;
    return p;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void conversationWeighsOnTheBadge_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("weight");
        // The unread mark decides before the count does: a conversation that is read weighs 0 even
        // if a count of 5 is left over.
        QTest::newRow("read") << false << 5 << false << 0;
        // An unread conversation whose count is 0 still weighs 1, so it is not lost from the
        // total.
        QTest::newRow("unread without count") << true << 0 << false << 1;
        QTest::newRow("unread with count") << true << 7 << false << 7;
        QTest::newRow("muted") << true << 7 << true << 0;
    }

    void conversationWeighsOnTheBadge()
    {
        QFETCH(bool, unread);
        QFETCH(int, count);
        QFETCH(bool, muted);
        QFETCH(int, weight);
        Conversation conversation;
        conversation.unread = unread;
        conversation.unreadCount = count;
        conversation.muted = muted;
        QCOMPARE(conversation.unreadWeight(), weight);
    }

    void quotesTheTextOrTheFirstAttachment()
    {
        ChatMessage message;
        message.id = QStringLiteral("m1");
        message.author = person(QStringLiteral("Ada"));
        message.timeLabel = QStringLiteral("9:30 AM");
        // Text of spaces only counts as no text, so the quote falls back to the name of the first
        // attachment, plan.pdf. The second attachment plays no part.
        message.text = QStringLiteral("  ");
        message.attachments = {MessageAttachment{QStringLiteral("f1"), QStringLiteral("plan.pdf")},
            MessageAttachment{QStringLiteral("f2"), QStringLiteral("other.png")}};
        QCOMPARE(MessageQuote::of(message),
            (MessageQuote{
                QStringLiteral("m1"), QStringLiteral("Ada"), QStringLiteral("9:30 AM"), QStringLiteral("plan.pdf")}));
        message.attachments.clear();
        QCOMPARE(MessageQuote::of(message).text, QString());
        message.text = QStringLiteral("Hello");
        QCOMPARE(MessageQuote::of(message).text, QStringLiteral("Hello"));
        // The message still holds "Hello", but once it is deleted the quote must not repeat it.
        message.deleted = true;
        QCOMPARE(MessageQuote::of(message).text, QString());
    }

    void messagesDifferingOnlyInDeliveryDiffer()
    {
        ChatMessage pending;
        pending.id = QStringLiteral("c1-1");
        pending.delivery = MessageDelivery::pending;
        // The copy leaves delivery as the only difference. If equality ignored it, a change from
        // pending to sent would look like no change to code that compares messages.
        ChatMessage sent = pending;
        sent.delivery = MessageDelivery::sent;
        QVERIFY(pending != sent);
    }

    void makesAnAddressFromTheName()
    {
        Person named;
        named.name = QStringLiteral("  Ada    Lovelace-Byron ");
        // The outer spaces are trimmed, the run of four becomes a single dot, the hyphen is kept,
        // and the letters are lower-cased.
        QCOMPARE(named.emailAddress(QStringLiteral("example.test")), QStringLiteral("ada.lovelace-byron@example.test"));
        named.name = QStringLiteral("Élodie Ñúñez");
        // Letters outside ASCII are dropped and not replaced by their plain form: Élodie leaves
        // lodie, and Ñúñez leaves ez.
        QCOMPARE(named.emailAddress(QStringLiteral("example.test")), QStringLiteral("lodie.ez@example.test"));
        // An address of the person's own wins, and the domain passed in is then ignored.
        named.email = QStringLiteral("ada@real.test");
        QCOMPARE(named.emailAddress(QStringLiteral("example.test")), QStringLiteral("ada@real.test"));
    }

    void countsPollVotes()
    {
        Poll poll;
        QCOMPARE(poll.totalVotes(), 0);
        poll.options = {{QStringLiteral("a"), QStringLiteral("A"), 2}, {QStringLiteral("b"), QStringLiteral("B"), 3}};
        QCOMPARE(poll.totalVotes(), 5);
    }

    // The meeting runs from 09:00 to 09:30. The rows sit on both edges: 08:45 itself is included,
    // while 09:30 itself is not.
    void meetingIsJoinableFromAQuarterBefore_data()
    {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<bool>("joinable");
        QTest::newRow("08:44") << "08:44:00" << false;
        QTest::newRow("08:45") << "08:45:00" << true;
        QTest::newRow("09:00") << "09:00:00" << true;
        QTest::newRow("09:29:59") << "09:29:59" << true;
        QTest::newRow("09:30") << "09:30:00" << false;
    }

    void meetingIsJoinableFromAQuarterBefore()
    {
        QFETCH(QString, instant);
        QFETCH(bool, joinable);
        MeetingItem meeting;
        meeting.start = at(QStringLiteral("09:00:00"));
        meeting.end = at(QStringLiteral("09:30:00"));
        QCOMPARE(meeting.isJoinableAt(at(instant)), joinable);
    }

    void meetingFillsTheDayFrom23Hours()
    {
        MeetingItem meeting;
        meeting.start = at(QStringLiteral("00:30:00"));
        // Exactly 23 hours is enough, and one minute less, tried next, is not. The end is 23:30 on
        // the same day, so the length decides and not a change of date.
        meeting.end = meeting.start.addSecs(23 * 3600);
        QVERIFY(meeting.dureLaJournee());
        meeting.end = meeting.start.addSecs(22 * 3600 + 59 * 60);
        QVERIFY(!meeting.dureLaJournee());
        // The meeting still lasts 22 hours 59 minutes here, so the flag alone makes it fill the
        // day.
        meeting.isAllDay = true;
        QVERIFY(meeting.dureLaJournee());
        QVERIFY(meeting.isOnDay(QDate(2026, 12, 14)));
        QVERIFY(!meeting.isOnDay(QDate(2026, 12, 15)));
    }

    void resolvesAttendeesWithMyOwnAnswer()
    {
        MeetingItem meeting;
        meeting.attendees = {person(QStringLiteral("ada")), person(QStringLiteral("me"), true)};
        // The plain list carries no answers. My entry takes the meeting's own response, and Ada
        // gets none with the mandatory role, so one person counts as not having answered.
        meeting.response = RsvpResponse::tentative;
        const QList<MeetingAttendee> resolved = meeting.resolvedAttendees();
        QCOMPARE(resolved.size(), 2);
        QCOMPARE(resolved.at(0).response, AttendeeResponse::none);
        QCOMPARE(resolved.at(0).role, AttendeeRole::mandatory);
        QCOMPARE(resolved.at(1).response, AttendeeResponse::tentative);
        QCOMPARE(meeting.noResponseCount(), 1);
        QCOMPARE(meeting.acceptedCount(), 0);

        // Details, when given, win over the plain list; order is kept.
        meeting.attendeeDetails
            = {MeetingAttendee{person(QStringLiteral("me"), true), AttendeeResponse::declined, AttendeeRole::optional},
                MeetingAttendee{person(QStringLiteral("bo")), AttendeeResponse::accepted, AttendeeRole::mandatory}};
        // My entry in the details says declined, but the meeting's own response overrides it and
        // gives accepted. The role stays optional, as it comes from the details. With bo that
        // makes two acceptances.
        meeting.response = RsvpResponse::accepted;
        QCOMPARE(meeting.resolvedAttendees().at(0).response, AttendeeResponse::accepted);
        QCOMPARE(meeting.resolvedAttendees().at(0).role, AttendeeRole::optional);
        QCOMPARE(meeting.acceptedCount(), 2);
    }

    void moderatorMuteEndsAtItsInstant()
    {
        ChannelMember member;
        // A member without an end instant is not muted at all. The checks below stand one second
        // on either side of the instant and leave the instant itself open.
        QVERIFY(!member.estCoupe(at(QStringLiteral("09:00:00"))));
        member.modMutedUntil = at(QStringLiteral("09:00:00"));
        QVERIFY(member.estCoupe(at(QStringLiteral("08:59:59"))));
        QVERIFY(!member.estCoupe(at(QStringLiteral("09:00:01"))));
    }
};

VESK_TEST_MAIN(TestRecords)
#include "tst_records.moc"

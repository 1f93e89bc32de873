// What a meeting needs around its call, against the stand-in: what a meeting route names and the
// channel each road finds or makes, breakout rooms, invitations by e-mail and by person, the
// notes and choices a meeting keeps, and the calls-log hook.
#include "await.h"
#include "call_data_rig.h"
#include "core/platform/preferences_store.h"
#include "features/calendar/data/calendar_repository.h"
#include "features/calendar/data/meeting_store.h"
#include "features/calls/data/calls_repository.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/data/breakout_repository.h"
#include "features/meeting/data/meeting_invite_repository.h"
#include "features/meeting/data/meeting_stores.h"
#include "features/meeting/data/meeting_target.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::meeting;
using vesk::standin::Reply;
using vesk::test::await;

namespace {

// Parses a JSON literal into an object. QJsonDocument::fromJson returns a null document for
// malformed text and object() then gives an empty object, so a typo in a literal does not stop the
// test here: it shows up later as a comparison with {}.
QJsonObject J(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const QString kApi = QStringLiteral("/api/v1");

// Builds a person from Latin-1 text. Without a name the result equals what the code under test
// produces for someone known by identifier alone, which is how the expectations below tell a
// resolved person from a bare one.
Person person(const char *id, const char *name = "")
{
    Person p;
    p.id = QLatin1String(id);
    p.name = QLatin1String(name);
    return p;
}

// Builds a conversation with just the fields that target resolution reads here. The name is
// Latin-1 and defaults to empty; a test that needs another value, such as the service's "#", sets
// it afterwards.
Conversation conversation(const char *id, ConversationKind kind, QList<Person> people, const char *name = "")
{
    Conversation c;
    c.id = QLatin1String(id);
    c.kind = kind;
    c.participants = std::move(people);
    c.name = QLatin1String(name);
    return c;
}

// A one-hour meeting at a fixed local time, with no organizer, attendees, location or description.
// Each test adds what it is about, so a meeting straight from here carries no link and cannot lead
// to an online meeting by itself.
MeetingItem calendarMeeting(const char *id, const char *title)
{
    MeetingItem m;
    m.id = QLatin1String(id);
    m.title = QLatin1String(title);
    m.start = QDateTime(QDate(2026, 3, 5), QTime(14, 0));
    m.end = QDateTime(QDate(2026, 3, 5), QTime(15, 0));
    return m;
}

} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, so these types must be declared to the
// metatype system. The macro specializes a Qt template, hence its place at global scope with full
// names, ahead of the data functions that use them.
Q_DECLARE_METATYPE(vesk::meeting::BreakoutConfig)
Q_DECLARE_METATYPE(vesk::meeting::MeetingInviteFault)

class TestMeetingCallData : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CallDataRig> rig;
    // The resolver is built from references to this repository and to the calendar one, so both
    // must outlive it. Members are destroyed in reverse order of declaration, which keeps that
    // true even when cleanup() has not run.
    std::unique_ptr<RemoteChatRepository> chat;
    std::unique_ptr<RemoteCalendarRepository> calendar;
    // Shared with the resolver: a test that puts meetings in here changes what the resolver finds
    // locally, with no need to build it again.
    std::shared_ptr<MeetingStore> meetings;
    std::unique_ptr<RemoteMeetingChannelResolver> resolver;

    // Runs one resolution to its end. The name matters to instant meetings, where it becomes part
    // of the new channel's name; the other roads are called without it.
    MeetingChannelResolution resolve(const MeetingTarget &target, std::optional<QString> name = std::nullopt)
    {
        return await(resolver->resolve(target, std::move(name)));
    }

    // Builds a target by hand instead of through MeetingTarget::resolve, so a test picks the road
    // by its kind alone, whatever the stores hold. It also allows combinations a route would not
    // give, such as a direct call whose identifier lacks the "call-" prefix.
    static MeetingTarget target(const char *id, MeetingTargetKind kind, QList<Person> people = {})
    {
        MeetingTarget t;
        t.meetingId = QLatin1String(id);
        t.kind = kind;
        t.people = std::move(people);
        return t;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so requests
    // recorded, channels added and routes replaced in one row never reach the next.
    void init()
    {
        rig = std::make_unique<test::CallDataRig>();
        chat = std::make_unique<RemoteChatRepository>(
            rig->api("u-ada"), [] { return QStringLiteral("u-ada"); }, nullptr);
        calendar = std::make_unique<RemoteCalendarRepository>(rig->calendar("u-ada"));
        meetings = std::make_shared<MeetingStore>();
        // The clock is fixed at 5 March 2026, 14:07:09, so the name of an instant meeting's
        // channel can be compared as exact text: it must end in "05/03 14:07:09".
        resolver = std::make_unique<RemoteMeetingChannelResolver>(rig->api("u-ada"), *chat, *calendar, meetings,
            [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    }

    // Takes things down against the order of init(): the resolver first, since it refers to the
    // two repositories, and the rig last, since their connections came from it. The meeting store
    // holds none of these and is simply replaced by the next init().
    void cleanup()
    {
        resolver.reset();
        calendar.reset();
        chat.reset();
        rig.reset();
    }

    // ---- What a route names --------------------------------------------------------------

    void classifiesRouteIdentifiers()
    {
        // The conversations are chosen to collide. One is named by the reserved word "meet-now",
        // one shares the identifier "both" with a meeting, and Bo appears in a group under another
        // name before his one-to-one chat, so a lookup that took the first match would give "Bo in
        // a group".
        ChatStore chats;
        chats.replaceConversations({
            conversation("meet-now", ConversationKind::Group, {person("u-x")}, "Odd"),
            conversation("g1", ConversationKind::Group, {person("u-bo", "Bo in a group")}, "Team"),
            conversation("d1", ConversationKind::OneToOne, {person("u-bo", "Bo Test")}),
            conversation("both", ConversationKind::Group, {}, "Chat named like a meeting"),
            conversation("a/b?c", ConversationKind::Group, {}, "Odd identifier"),
        });
        MeetingStore store;
        MeetingItem weekly = calendarMeeting("both", "Weekly");
        weekly.organizer = person("u-ada", "Ada");
        // Five attendees come down to two. The guest has no identifier, the second "u-bo" repeats
        // the first and "u-ada" is the user herself, which leaves Bo and Cy in their order, Bo
        // under the name of his first entry.
        weekly.attendees = {person("u-bo", "Bo"), person("", "Guest by mail"), person("u-bo", "Bo again"),
            person("u-cy", "Cy"), person("u-ada", "Ada")};
        weekly.isAllDay = true;
        store.replaceMeetings({weekly});
        const QString me = QStringLiteral("u-ada");

        // The reserved word is tested before the stores: the conversation of the same identifier,
        // with its title "Odd" and its one participant, must leave no trace in the target.
        const MeetingTarget now = MeetingTarget::resolve(QStringLiteral("meet-now"), chats, store, me);
        QCOMPARE(now.kind, MeetingTargetKind::meetNow);
        QCOMPARE(now.returnRoute, QStringLiteral("/calendar"));
        QVERIFY(!now.title && now.people.isEmpty());

        // The peer is found among one-to-one conversations only.
        const MeetingTarget call = MeetingTarget::resolve(QStringLiteral("call-u-bo"), chats, store, me);
        QCOMPARE(call.kind, MeetingTargetKind::directCall);
        QCOMPARE(call.title, QStringLiteral("Bo Test"));
        QCOMPARE(call.people.size(), 1);
        QCOMPARE(call.returnRoute, QStringLiteral("/calls"));
        // Someone with no conversation can still be called. The identifier after "call-" becomes a
        // person without a name, and the title stays unset instead of showing the raw identifier.
        const MeetingTarget stranger = MeetingTarget::resolve(QStringLiteral("call-u-zed"), chats, store, me);
        QCOMPARE(stranger.people, QList<Person>{person("u-zed")});
        QVERIFY(!stranger.title);
        // With nothing after the prefix the route is still a direct call, to a person whose
        // identifier is empty. Classifying does not fail here; it is the channel resolver that
        // turns such a target into noPeer.
        const MeetingTarget nobody = MeetingTarget::resolve(QStringLiteral("call-"), chats, store, me);
        QCOMPARE(nobody.kind, MeetingTargetKind::directCall);
        QCOMPARE(nobody.people.at(0).id, QString());

        // A calendar meeting wins over a conversation of the same identifier.
        const MeetingTarget meeting = MeetingTarget::resolve(QStringLiteral("both"), chats, store, me);
        QCOMPARE(meeting.kind, MeetingTargetKind::meeting);
        QCOMPARE(meeting.title, QStringLiteral("Weekly"));
        QCOMPARE(meeting.people, (QList<Person>{person("u-bo", "Bo"), person("u-cy", "Cy")}));
        QVERIFY(meeting.isAllDay && meeting.start && meeting.end);

        const MeetingTarget group = MeetingTarget::resolve(QStringLiteral("g1"), chats, store, me);
        QCOMPARE(group.kind, MeetingTargetKind::conversation);
        QCOMPARE(group.title, QStringLiteral("Team"));
        QCOMPARE(group.returnRoute, QStringLiteral("/chat/g1"));
        QVERIFY(!group.start && !group.isAllDay);

        // The identifier is encoded as one path segment: "a/b?c" becomes "a%2Fb%3Fc". Left as it
        // was, the slash would add a segment to the return route and the question mark would start
        // a query.
        QCOMPARE(MeetingTarget::resolve(QStringLiteral("a/b?c"), chats, store, me).returnRoute,
            QStringLiteral("/chat/a%2Fb%3Fc"));

        // An identifier that neither store knows is kept as unknown, not refused: the stores may
        // simply not have loaded it, and the resolver can still ask the service.
        const MeetingTarget unknown = MeetingTarget::resolve(QStringLiteral("zzz"), chats, store, me);
        QCOMPARE(unknown.kind, MeetingTargetKind::unknown);
        QCOMPARE(unknown.returnRoute, QStringLiteral("/calendar"));
    }

    // A conversation's meeting is titled as the chat titles it: an unnamed one ("#" from the
    // service) by the other people in it.
    void titlesAConversationLikeTheChat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("others"); // besides Ada, who is in every conversation
        QTest::addColumn<QString>("title"); // "-": none
        QTest::newRow("named") << QStringLiteral("Team") << QStringList{QStringLiteral("Bo Test")}
                               << QStringLiteral("Team");
        QTest::newRow("direct, unnamed") << QStringLiteral("#") << QStringList{QStringLiteral("Bo Test")}
                                         << QStringLiteral("Bo Test");
        QTest::newRow("group, unnamed") << QStringLiteral("#")
                                        << QStringList{QStringLiteral("Bo Test"), QStringLiteral("Cy Test")}
                                        << QStringLiteral("Bo Test, Cy Test");
        // A name of spaces counts as no name, exactly as "#" does, so the title falls back to the
        // other person.
        QTest::newRow("blank name") << QStringLiteral("  ") << QStringList{QStringLiteral("Bo Test")}
                                    << QStringLiteral("Bo Test");
        QTest::newRow("alone") << QStringLiteral("#") << QStringList() << QStringLiteral("-");
        // Falling back to people needs at least one name among them. Here the other person exists
        // but has an empty name, so the outcome is the same as being alone: no title, not an empty
        // one.
        QTest::newRow("others without names") << QStringLiteral("#") << QStringList{QString()} << QStringLiteral("-");
    }

    void titlesAConversationLikeTheChat()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, others);
        QFETCH(QString, title);
        // Ada comes first in the list on purpose. With Bo and Cy as the others the title must be
        // "Bo Test, Cy Test", so taking the participants as they come, without leaving out the
        // user, would fail.
        QList<Person> people{person("u-ada", "Ada Test")};
        for (qsizetype i = 0; i < others.size(); ++i)
            people << Person{QStringLiteral("u-other-%1").arg(i), others.at(i)};
        // Two or more others make a group, fewer make a one-to-one chat. The row "alone" is
        // therefore a one-to-one chat whose single participant is Ada.
        Conversation unnamed
            = conversation("c1", others.size() > 1 ? ConversationKind::Group : ConversationKind::OneToOne, people);
        unnamed.name = name;
        ChatStore chats;
        chats.replaceConversations({unnamed});
        const MeetingTarget target
            = MeetingTarget::resolve(QStringLiteral("c1"), chats, MeetingStore(), QStringLiteral("u-ada"));
        QCOMPARE(target.kind, MeetingTargetKind::conversation);
        // A missing title is turned into the "-" marker of the data rows. An empty title would
        // stay empty and fail the comparison, so the two cases remain distinct.
        QCOMPARE(target.title.value_or(QStringLiteral("-")), title);
    }

    void findsMeetingLinksInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("passcode");
        QTest::newRow("number and passcode") << "Join: https://m.example.org/meet/123456?p=ab_C-9 today"
                                             << "123456"
                                             << "ab_C-9";
        // Twenty digits exceed a signed 64-bit integer, so the number has to travel as text. The
        // closing angle bracket must end the match without becoming part of it.
        QTest::newRow("no passcode") << "<https://m.example.org/x/meet/12345678901234567890>"
                                     << "12345678901234567890"
                                     << "";
        // Six digits, as in the first row, are enough for a meeting number and five are not. The
        // passcode in the link does not make up for a short number.
        QTest::newRow("five digits") << "https://m.example.org/meet/12345?p=x"
                                     << ""
                                     << "";
        QTest::newRow("no link path") << "call 123456 at noon"
                                      << ""
                                      << "";
        QTest::newRow("not a web link") << "ftp://m/meet/123456"
                                        << ""
                                        << "";
    }

    void findsMeetingLinksInText()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QFETCH(QString, passcode);
        const std::optional<MeetingLink> link = meetingLinkIn(text);
        // An empty number in the data row means that no link is expected. Number and passcode are
        // then compared only if a link was found, and an absent passcode is read as empty text to
        // match the row.
        QCOMPARE(link.has_value(), !number.isEmpty());
        if (link) {
            QCOMPARE(link->number, number);
            QCOMPARE(link->passcode.value_or(QString()), passcode);
        }
        QVERIFY(!meetingLinkIn(std::nullopt));
    }

    void namesInstantMeetings()
    {
        const QDateTime at(QDate(2026, 3, 5), QTime(14, 7, 9));
        QCOMPARE(RemoteMeetingChannelResolver::meetNowChannelName(QStringLiteral("  Meet now "), at),
            QStringLiteral("Meet now – 05/03 14:07:09"));
        // The cut applies to the given name alone: 60 letters become 50, and the separator and
        // time are added after that. The time thus survives even the longest name, which keeps two
        // meetings of the same name apart.
        QCOMPARE(RemoteMeetingChannelResolver::meetNowChannelName(QString(60, QLatin1Char('x')), at),
            QString(50, QLatin1Char('x')) + QStringLiteral(" – 05/03 14:07:09"));
        // A blank or absent name gives no channel name at all, not a bare time. The resolver
        // relies on this to leave the name out of its request.
        QCOMPARE(RemoteMeetingChannelResolver::meetNowChannelName(QStringLiteral("   "), at), std::nullopt);
        QCOMPARE(RemoteMeetingChannelResolver::meetNowChannelName(std::nullopt, at), std::nullopt);
    }

    // ---- The roads to a channel ----------------------------------------------------------

    void aConversationIsItsOwnChannel()
    {
        // The conversation's identifier already is the channel's, so the answer needs no service:
        // the absence of requests is part of what is checked. The people of the target pass
        // through unchanged.
        const MeetingChannelResolution found
            = resolve(target("c-meet", MeetingTargetKind::conversation, {person("u-bo")}));
        QCOMPARE(found.channelId, QStringLiteral("c-meet"));
        QCOMPARE(found.people, QList<Person>{person("u-bo")});
        QVERIFY(rig->service.requests().isEmpty());
    }

    // Two instant meetings are made, one with a name and one with a blank one. The accented name
    // also shows that text goes to the service and back unharmed, and the channel must be of type
    // EVENT.
    void anInstantMeetingGetsANewChannel()
    {
        const MeetingChannelResolution named
            = resolve(target("meet-now", MeetingTargetKind::meetNow), QStringLiteral("Réunion immédiate"));
        QVERIFY(named.channelId && !named.failure);
        const standin::ChatChannel *channel = rig->chat.channel(*named.channelId);
        QVERIFY(channel);
        QCOMPARE(channel->type, QStringLiteral("EVENT"));
        QCOMPARE(channel->name, QStringLiteral("Réunion immédiate – 05/03 14:07:09"));

        // For the blank name the request body must lack the "name" key altogether; sending it as
        // empty text would be a different request. The last POST is the one examined because the
        // named meeting made one before it.
        const MeetingChannelResolution blank
            = resolve(target("meet-now", MeetingTargetKind::meetNow), QStringLiteral(" "));
        QVERIFY(blank.channelId);
        QVERIFY(!rig->service.requestsTo("POST", kApi + QStringLiteral("/channels"))
                     .last()
                     .json()
                     .toObject()
                     .contains(QStringLiteral("name")));
    }

    void aDirectCallFindsOrMakesTheOneToOneChat()
    {
        // Bo's chat sits on the third page of Ada's 450 conversations.
        for (int i = 0; i < 449; ++i)
            rig->chat.addChannel(QStringLiteral("g%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("GROUP_DM"),
                QStringLiteral("Group %1").arg(i), {QStringLiteral("u-ada"), QStringLiteral("u-cy")},
                QDateTime::currentDateTimeUtc().addSecs(1000 - i));
        // The date thirty days back puts this chat behind the groups above, whose dates lie around
        // the present. At 200 conversations a page, it is reached only by reading on to the third.
        rig->chat.addChannel(QStringLiteral("d-bo"), QStringLiteral("DIRECT"), QString(),
            {QStringLiteral("u-ada"), QStringLiteral("u-bo")}, QDateTime::currentDateTimeUtc().addDays(-30));
        // The peer is taken from the identifier: after "call-" comes "u-bo". The target lists Cy
        // too, but the result keeps Bo alone, with the name the target had for him.
        const MeetingChannelResolution found
            = resolve(target("call-u-bo", MeetingTargetKind::directCall, {person("u-bo", "Bo"), person("u-cy")}));
        QCOMPARE(found.channelId, QStringLiteral("d-bo"));
        QCOMPARE(found.people, QList<Person>{person("u-bo", "Bo")});
        const QList<standin::Request> pages = rig->service.requestsTo("GET", kApi + QStringLiteral("/channels"));
        QCOMPARE(pages.size(), 3);
        // Pages are counted from 0, so page 2 is the third request: entries 0 to 199, 200 to 399,
        // then the rest.
        QCOMPARE(pages.last().query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(pages.last().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("200"));

        // Nobody with Cy yet: the search ends on the last page and the chat is made.
        rig->service.clearRequests();
        // Ada shares hundreds of groups with Cy, and none of them may pass for a one-to-one chat.
        // The target has no people either, so the person in the result comes from the identifier
        // alone, without a name.
        const MeetingChannelResolution made = resolve(target("call-u-cy", MeetingTargetKind::directCall));
        QVERIFY(made.channelId);
        QCOMPARE(made.people, QList<Person>{person("u-cy")});
        const standin::ChatChannel *direct = rig->chat.channel(*made.channelId);
        QCOMPARE(direct->type, QStringLiteral("DIRECT"));
        QVERIFY(direct->member(QStringLiteral("u-cy")));
        QCOMPARE(rig->service.requestsTo("GET", kApi + QStringLiteral("/channels")).size(), 3);

        // Both forms lack a peer: the first has nothing after the prefix, the second has no
        // prefix. Even an identifier that is a real person's is not taken as a peer without
        // "call-".
        QVERIFY(resolve(target("call-", MeetingTargetKind::directCall)).failure == MeetingChannelFailure::noPeer);
        QVERIFY(resolve(target("u-bo", MeetingTargetKind::directCall)).failure == MeetingChannelFailure::noPeer);
    }

    void theDirectCallSearchStopsUnlessMorePagesAreAnnounced_data()
    {
        // The column is a QJsonValue so that a row can hold the wrong type, or Undefined for a
        // field that is not there at all.
        QTest::addColumn<QJsonValue>("last");
        QTest::addColumn<int>("pagesRead");
        QTest::addColumn<bool>("created");
        QTest::newRow("last true") << QJsonValue(true) << 1 << true;
        QTest::newRow("last absent") << QJsonValue(QJsonValue::Undefined) << 1 << true;
        QTest::newRow("last as text") << QJsonValue(QStringLiteral("false")) << 1 << true;
        // Only the boolean false asks for another page. When that never changes, the search gives
        // up after 25 pages, and then makes no chat: it has not seen the end of the list, so it
        // cannot tell that none exists.
        QTest::newRow("never last") << QJsonValue(false) << 25 << false;
    }

    void theDirectCallSearchStopsUnlessMorePagesAreAnnounced()
    {
        QFETCH(QJsonValue, last);
        QFETCH(int, pagesRead);
        QFETCH(bool, created);
        rig->service.route("GET", kApi + QStringLiteral("/channels"), [last](const standin::Request &) {
            QJsonObject page{{QStringLiteral("content"),
                QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("x")},
                    {QStringLiteral("type"), QStringLiteral("DIRECT")},
                    {QStringLiteral("directPartnerUserId"), QStringLiteral("u-other")}}}}};
            if (!last.isUndefined())
                page.insert(QStringLiteral("last"), last);
            return Reply::json(page);
        });
        const MeetingChannelResolution result = resolve(target("call-u-bo", MeetingTargetKind::directCall));
        QCOMPARE(rig->service.requestsTo("GET", kApi + QStringLiteral("/channels")).size(), pagesRead);
        // A channel at the end can only be a new one, since no page offered Bo's chat. Without it
        // the failure must be unavailable, not noPeer: the peer is known, the search is what fell
        // short.
        QCOMPARE(result.channelId.has_value(), created);
        if (!created)
            QVERIFY(result.failure == MeetingChannelFailure::unavailable);
    }

    void aCalendarMeetingIsJoinedByItsNumber()
    {
        standin::ChatChannel &room = rig->chat.addChannel(
            QStringLiteral("c-board"), QStringLiteral("EVENT"), QStringLiteral("Board"), {QStringLiteral("u-bo")});
        room.meetingNumber = QStringLiteral("987654321");
        room.passcode = QStringLiteral("pw_1");
        room.lobbyBypass = QStringLiteral("ORGANIZATION");

        // Known locally, with the link only in its description.
        MeetingItem board = calendarMeeting("ev-1", "Board");
        // A location without a link must not end the search, or the link in the description would
        // never be read.
        board.location = QStringLiteral("Room 4");
        board.description = QStringLiteral("Join at https://meet.example.org/meet/987654321?p=pw_1 please");
        meetings->replaceMeetings({board});
        MeetingChannelResolution found = resolve(target("ev-1", MeetingTargetKind::meeting));
        QCOMPARE(found.channelId, QStringLiteral("c-board"));
        QVERIFY(room.member(QStringLiteral("u-ada")));
        // Both parts of the link reach the join request: "987654321" from the path and "pw_1" from
        // the p parameter, with the word after it left out.
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/meetings/join")).last().json(),
            QJsonValue(J(R"({"meetingNumber":"987654321","passcode":"pw_1"})")));

        // Not loaded: asked from the calendar by its series.
        rig->calls.calendarEvents.insert(QStringLiteral("ev-2"),
            J(R"({"id":"ev-2","title":"Review","onlineMeetingNumber":"987654321","onlineMeetingPasscode":"pw_1"})"));
        // The identifier names one occurrence of a series. The part before "@" is what the
        // calendar is asked for, so "ev-2@2026-03-05" must lead to a request for "ev-2". This time
        // number and passcode come from fields of the answer, not from a link in text.
        found = resolve(target("ev-2@2026-03-05", MeetingTargetKind::meeting));
        QCOMPARE(found.channelId, QStringLiteral("c-board"));
        QCOMPARE(rig->service.requestsTo("GET", kApi + QStringLiteral("/calendar/events/:e"))
                     .last()
                     .params.value(QStringLiteral("e")),
            QStringLiteral("ev-2"));

        // No link anywhere, a link that no meeting has, a meeting the calendar does not know.
        meetings->replaceMeetings({calendarMeeting("ev-3", "Lunch")});
        rig->calls.calendarEvents.insert(QStringLiteral("ev-3"), J(R"({"id":"ev-3","title":"Lunch"})"));
        QVERIFY(resolve(target("ev-3", MeetingTargetKind::meeting)).failure == MeetingChannelFailure::noOnlineMeeting);
        // The number is well formed but belongs to no channel, so the join is what fails. That is
        // reported as noOnlineMeeting, while notFound is kept for an event that the calendar
        // itself does not have.
        rig->calls.calendarEvents.insert(
            QStringLiteral("ev-4"), J(R"({"id":"ev-4","onlineMeetingNumber":"111222333"})"));
        QVERIFY(resolve(target("ev-4", MeetingTargetKind::meeting)).failure == MeetingChannelFailure::noOnlineMeeting);
        QVERIFY(resolve(target("ev-404", MeetingTargetKind::meeting)).failure == MeetingChannelFailure::notFound);
    }

    void anUnknownIdentifierIsAChannelOrACalendarMeeting()
    {
        // An unknown identifier is tried as a channel first, and this one exists. The target named
        // no people, and the result does not fill them in from the channel.
        MeetingChannelResolution found = resolve(target("c-meet", MeetingTargetKind::unknown));
        QCOMPARE(found.channelId, QStringLiteral("c-meet"));
        QVERIFY(found.people.isEmpty());

        standin::ChatChannel &room = rig->chat.addChannel(
            QStringLiteral("c-late"), QStringLiteral("EVENT"), QStringLiteral("Late"), {QStringLiteral("u-bo")});
        room.meetingNumber = QStringLiteral("555666777");
        // There is no channel "ev-9", so the resolver goes on to the calendar. The event has its
        // link in the location and no passcode, and the number 555666777 leads to the channel
        // added above.
        rig->calls.calendarEvents.insert(QStringLiteral("ev-9"),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("ev-9")},
                {QStringLiteral("location"), QStringLiteral("https://meet.example.org/meet/555666777")}});
        found = resolve(target("ev-9", MeetingTargetKind::unknown));
        QCOMPARE(found.channelId, QStringLiteral("c-late"));

        QVERIFY(resolve(target("nothing-here", MeetingTargetKind::unknown)).failure == MeetingChannelFailure::notFound);
        // A channel of others answers 403: no calendar road, and the failure is not "not found".
        rig->chat.addChannel(QStringLiteral("c-private"), QStringLiteral("PRIVATE"), QStringLiteral("Private"),
            {QStringLiteral("u-bo")});
        // Cleared so that the count of calendar requests covers this resolution alone; the ones
        // before it did ask the calendar.
        rig->service.clearRequests();
        QVERIFY(resolve(target("c-private", MeetingTargetKind::unknown)).failure == MeetingChannelFailure::unavailable);
        QCOMPARE(rig->service.requestsTo("GET", kApi + QStringLiteral("/calendar/events/:e")).size(), 0);
        // The channel read goes to one segment.
        resolve(target("a/b", MeetingTargetKind::unknown));
        // Index 1 because the list was last cleared before "c-private", whose channel read is
        // index 0. The raw path is compared since a decoded one would show "a/b" whether or not
        // the slash had been encoded.
        QCOMPARE(rig->service.requests().at(1).rawPath, QByteArray("/api/v1/channels/a%2Fb"));
        rig->service.clearRequests();
        // An empty identifier ends as notFound before any request, as there is no channel path to
        // build from it.
        QVERIFY(resolve(target("", MeetingTargetKind::unknown)).failure == MeetingChannelFailure::notFound);
        QVERIFY(rig->service.requests().isEmpty());
    }

    // ---- Breakout rooms --------------------------------------------------------------------

    void breakoutRoomsRunAgainstTheService()
    {
        // Two repositories on one service: Ada may run the rooms of this channel, Bo may not. A
        // refusal comes back as false, not as an exception, so each step can be checked by its
        // result. The steps build on each other and cannot be reordered.
        RemoteBreakoutRepository ada(rig->api("u-ada"));
        RemoteBreakoutRepository bo(rig->api("u-bo"));
        const QString channel = QStringLiteral("c-meet");
        QCOMPARE(await(ada.fetch(channel)), BreakoutConfig());
        QVERIFY(!await(bo.configure(channel, BreakoutMode::manuel, 2)));
        QVERIFY(await(ada.configure(channel, BreakoutMode::manuel, 2)));
        BreakoutConfig config = await(bo.fetch(channel));
        QCOMPARE(config.mode, BreakoutMode::manuel);
        QCOMPARE(config.rooms.size(), 2);
        // Room indexes start at 0, so two rooms have indexes 0 and 1. The assignments below name
        // rooms by this index, while joining and asking for assistance use the room's identifier.
        QCOMPARE(config.rooms.at(1).index, qint64(1));
        QVERIFY(!config.running);

        QVERIFY(await(ada.assigner(channel, {{QStringLiteral("u-bo"), 1}, {QStringLiteral("u-cy"), 0}})));
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/channels/:c/breakout-rooms/attendees"))
                     .last()
                     .json()
                     .toObject()
                     .value(QStringLiteral("assignments")),
            QJsonValue(J(R"({"u-bo":1,"u-cy":0})")));
        // With two rooms there is no index 7, and the request is refused as a whole: Bo is still
        // in room 1 when the configuration is read again further down.
        QVERIFY(!await(ada.assigner(channel, {{QStringLiteral("u-bo"), 7}})));
        const QString room0 = config.rooms.at(0).roomId;
        const QString room1 = config.rooms.at(1).roomId;
        QVERIFY(!await(bo.demanderAssistance(channel, room1))); // closed
        // Assistance depends on the rooms being open: the same request by Bo is refused just
        // before this call and accepted just after it.
        QVERIFY(await(ada.demarrer(channel)));
        QVERIFY(await(bo.demanderAssistance(channel, room1)));
        config = await(ada.fetch(channel));
        QVERIFY(config.running);
        QCOMPARE(config.assistanceRequests, QSet<QString>{room1});
        QCOMPARE(config.rooms.at(1).assignedUserIds, QStringList{QStringLiteral("u-bo")});
        QVERIFY(await(bo.retirerAssistance(channel, room1)));
        QVERIFY(await(ada.fetch(channel)).assistanceRequests.isEmpty());
        QVERIFY(!await(bo.rejoindreLaSalle(channel, room0))); // assigned rooms in manual mode
        // Changing to free choice is all it takes for Bo's refused request to succeed. The room
        // identifier read earlier is used again, so it has to survive a new configuration with the
        // same number of rooms.
        QVERIFY(await(ada.configure(channel, BreakoutMode::libre, 2)));
        QVERIFY(await(bo.rejoindreLaSalle(channel, room0)));
        QCOMPARE(await(ada.fetch(channel)).rooms.at(0).assignedUserIds.contains(QStringLiteral("u-bo")), true);
        QVERIFY(await(ada.diffuser(channel, QStringLiteral("Five minutes left"))));
        QCOMPARE(rig->calls.breakouts.value(channel).broadcasts, QStringList{QStringLiteral("Five minutes left")});
        QVERIFY(!await(bo.diffuser(channel, QStringLiteral("hi"))));
        QVERIFY(await(ada.arreter(channel)));
        QVERIFY(!await(ada.fetch(channel)).running);
        // An empty channel identifier gives false, like any other failure.
        QVERIFY(!await(ada.demarrer(QString())));
    }

    void readsBreakoutConfigurations_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<BreakoutConfig>("expected");
        const auto room = [](const char *id, qint64 index) { return BreakoutRoom{QLatin1String(id), {}, {}, index}; };
        // Rooms count as running only for the number 1: neither 2 nor the text "1" will do. The
        // modes 1, 2 and 3 stand for manuel, automatique and libre.
        QTest::newRow("running") << J(R"({"status":1,"mode":2})")
                                 << BreakoutConfig{BreakoutMode::automatique, {}, true, {}};
        QTest::newRow("status 2") << J(R"({"status":2,"mode":1})")
                                  << BreakoutConfig{BreakoutMode::manuel, {}, false, {}};
        QTest::newRow("status as text") << J(R"({"status":"1","mode":3})")
                                        << BreakoutConfig{BreakoutMode::libre, {}, false, {}};
        // A mode outside 1 to 3, or one sent as text, is not an error: the answer is read as the
        // default configuration.
        QTest::newRow("mode 4") << J(R"({"mode":4})") << BreakoutConfig();
        QTest::newRow("mode as text") << J(R"({"mode":"1"})") << BreakoutConfig();
        // One answer with several irregular parts. The first room has no index and gets 0; 2.7 is
        // cut to 2, where rounding would give 3; the entry "x" is no object and is skipped; the
        // numbers 5 and 3 among the identifiers become text.
        QTest::newRow("rooms") << J(
            R"({"rooms":[{"roomId":"r1"},{"roomId":"r2","index":2.7,"name":"B","assignedUserIds":["u",5]},"x"],"assistanceRequests":["r2",3]})")
                               << BreakoutConfig{BreakoutMode::nonConfigure,
                                      {QStringLiteral("r2"), QStringLiteral("3")}, false,
                                      {room("r1", 0),
                                          BreakoutRoom{QStringLiteral("r2"), QStringLiteral("B"),
                                              {QStringLiteral("u"), QStringLiteral("5")}, 2}}};
    }

    void readsBreakoutConfigurations()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(BreakoutConfig, expected);
        rig->service.routeJson("GET", kApi + QStringLiteral("/channels/:c/breakout-rooms"), answer);
        RemoteBreakoutRepository repository(rig->api("u-ada"));
        QCOMPARE(await(repository.fetch(QStringLiteral("c"))), expected);
    }

    // ---- Invitations -----------------------------------------------------------------------

    void invitesByEmail()
    {
        RemoteMeetingInviteRepository ada(rig->api("u-ada"));
        RemoteMeetingInviteRepository bo(rig->api("u-bo"));
        const QString channel = QStringLiteral("c-meet");
        // Six entries become three lines. The second equals the first once trimmed, the empty one
        // is dropped, and so is the one with a line break. "not-an-address" is still sent: judging
        // the form of an address is left to the service, which imports two of the three.
        auto [result, fault] = await(ada.inviteByEmail(channel,
            {QStringLiteral("lea@x.test"), QStringLiteral("  lea@x.test "), QString(), QStringLiteral("Max@x.test"),
                QStringLiteral("eve@x.test\nmallory@x.test"), QStringLiteral("not-an-address")}));
        QVERIFY(!fault);
        QCOMPARE(result->imported, qint64(2));
        // One line per address: an entry with a line break inside is no address.
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/channels/:c/import-emails")).last().json(),
            QJsonValue(QJsonObject{{QStringLiteral("csv"), QStringLiteral("lea@x.test\nMax@x.test\nnot-an-address")}}));
        QCOMPARE(rig->calls.importedEmails.value(channel),
            (QStringList{QStringLiteral("lea@x.test"), QStringLiteral("Max@x.test")}));

        // The second value is the fault and the first the import result, so a refusal is
        // recognized by the fault.
        QVERIFY(await(bo.inviteByEmail(channel, {QStringLiteral("z@x.test")})).second == MeetingInviteFault::forbidden);

        // The next two attempts must fail before anything is sent, which the empty request list
        // after them confirms. Without clearing, the earlier invitations would still be in it.
        rig->service.clearRequests();
        QVERIFY(await(ada.inviteByEmail(channel, {QStringLiteral(" "), QString(), QStringLiteral("\n")})).second
            == MeetingInviteFault::noValidAddress);
        QStringList many;
        // One more than the limit of 500. Removing the last address below brings the list to
        // exactly 500, which is accepted, so the limit itself is still allowed.
        for (int i = 0; i < 501; ++i)
            many.append(QStringLiteral("p%1@x.test").arg(i));
        QVERIFY(await(ada.inviteByEmail(channel, many)).second == MeetingInviteFault::tooLarge);
        QVERIFY(rig->service.requests().isEmpty());
        many.removeLast();
        const auto accepted = await(ada.inviteByEmail(channel, many));
        QCOMPARE(accepted.first->imported, qint64(500));
    }

    void addsPeopleAsMembers()
    {
        rig->chat.people.insert(QStringLiteral("u-dee"),
            standin::ChatPerson{QStringLiteral("u-dee"), QStringLiteral("Dee"), QStringLiteral("Test"), {}});
        RemoteMeetingInviteRepository ada(rig->api("u-ada"));
        RemoteMeetingInviteRepository bo(rig->api("u-bo"));
        // Bo's refused attempt comes first, while Dee is still outside the channel; after Ada has
        // added her, the refusal could not be told from that of a repeated addition.
        QVERIFY(
            await(bo.addMember(QStringLiteral("c-meet"), QStringLiteral("u-dee"))) == MeetingInviteFault::forbidden);
        // An empty optional means success here: addMember returns the fault, if there was one.
        QCOMPARE(await(ada.addMember(QStringLiteral("c-meet"), QStringLiteral("u-dee"))), std::nullopt);
        QVERIFY(rig->chat.channel(QStringLiteral("c-meet"))->member(QStringLiteral("u-dee")));
        QCOMPARE(rig->service.requestsTo("POST", kApi + QStringLiteral("/channels/:c/members")).last().json(),
            QJsonValue(J(R"({"userId":"u-dee","role":"MEMBER"})")));
        // Adding someone who is already a member is refused by the service and has no fault of its
        // own, so it falls under unavailable.
        QVERIFY(
            await(ada.addMember(QStringLiteral("c-meet"), QStringLiteral("u-dee"))) == MeetingInviteFault::unavailable);
        QVERIFY(await(ada.addMember(QString(), QStringLiteral("u-dee"))) == MeetingInviteFault::unavailable);
    }

    void mapsInvitationFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<MeetingInviteFault>("fault");
        // The rows fix the order of the tests. The status 429 wins over any code, then the code
        // decides, and 403 counts by itself when there is no code. Whatever is left is
        // unavailable.
        QTest::newRow("rate limited whatever the code") << 429 << "INVITE_FORBIDDEN" << MeetingInviteFault::rateLimited;
        // The code is matched by a part of it: the words for "too large" may stand in the middle,
        // with more before and after.
        QTest::newRow("too large inside a code")
            << 400 << "CSV_IMPORT_TOO_LARGE_FOR_PLAN" << MeetingInviteFault::tooLarge;
        QTest::newRow("forbidden code") << 400 << "MEMBER_FORBIDDEN" << MeetingInviteFault::forbidden;
        QTest::newRow("403 without code") << 403 << "" << MeetingInviteFault::forbidden;
        QTest::newRow("other") << 500 << "" << MeetingInviteFault::unavailable;
    }

    void mapsInvitationFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(MeetingInviteFault, fault);
        // Replaces the import route with a fixed refusal, so the mapping is tested on status and
        // code alone, whatever the channel or the address.
        rig->service.route("POST", kApi + QStringLiteral("/channels/:c/import-emails"),
            [status, code](const standin::Request &) { return test::coded(status, code); });
        RemoteMeetingInviteRepository ada(rig->api("u-ada"));
        QVERIFY(await(ada.inviteByEmail(QStringLiteral("c"), {QStringLiteral("a@x.test")})).second == fault);
    }

    // ---- Local stores ----------------------------------------------------------------------

    void notesAreKeptPerMeeting()
    {
        QTemporaryDir folder;
        // The file lives in a temporary folder that is deleted with the test, so no real
        // preferences are read or changed.
        PreferencesMeetingNotesStore store(folder.filePath(QStringLiteral("preferences.ini")));
        QCOMPARE(await(store.read(QStringLiteral("m1"))), std::nullopt);
        // The spaces around the text are kept as typed. Only a note with nothing but white space
        // is treated specially: further down, writing one removes the note.
        await(store.write(QStringLiteral("m1"), QStringLiteral(" a ")));
        QCOMPARE(await(store.read(QStringLiteral("m1"))), std::optional<QString>(QStringLiteral(" a ")));
        await(store.write(QStringLiteral("m/2"), QStringLiteral("line 1\nline 2")));
        // Another store over the same file sees what was written, under the meeting's key.
        PreferencesMeetingNotesStore reopened(folder.filePath(QStringLiteral("preferences.ini")));
        QCOMPARE(await(reopened.read(QStringLiteral("m/2"))), std::optional<QString>(QStringLiteral("line 1\nline 2")));
        QCOMPARE(await(reopened.read(QStringLiteral("m1"))), std::optional<QString>(QStringLiteral(" a ")));
        await(store.write(QStringLiteral("m1"), QStringLiteral("  \n ")));
        QCOMPARE(await(store.read(QStringLiteral("m1"))), std::nullopt);
        // Reads the preferences directly, past the notes store. This shows that the blank note
        // took its key out of the file, rather than being stored and hidden on reading.
        QCOMPARE(PreferencesStore(folder.filePath(QStringLiteral("preferences.ini")))
                     .readText(MeetingNotesStore::keyFor(QStringLiteral("m1"))),
            std::nullopt);
    }

    void notesKeyEncodesTheMeetingId_data()
    {
        QTest::addColumn<QString>("meetingId");
        QTest::addColumn<QString>("key");
        QTest::newRow("letters, digits, dash")
            << QStringLiteral("mt-Weekly-sync-42") << QStringLiteral("meeting.notes.mt-Weekly-sync-42");
        QTest::newRow("group separator") << QStringLiteral("a/b") << QStringLiteral("meeting.notes.a%2Fb");
        // Ordinary percent-encoding leaves a dot alone. It is encoded here because the dot
        // separates the parts of a key.
        QTest::newRow("key separator") << QStringLiteral("a.b") << QStringLiteral("meeting.notes.a%2Eb");
        QTest::newRow("ini syntax") << QStringLiteral("x]=[y;z") << QStringLiteral("meeting.notes.x%5D%3D%5By%3Bz");
        // The percent sign itself must be encoded, otherwise an identifier that already contains
        // "%2F" would get the same key as one with a slash.
        QTest::newRow("percent") << QStringLiteral("50%") << QStringLiteral("meeting.notes.50%25");
        // Characters outside ASCII are encoded by their UTF-8 bytes: "é" is C3 A9 and becomes
        // "%C3%A9".
        QTest::newRow("non-ascii") << QStringLiteral("réunion") << QStringLiteral("meeting.notes.r%C3%A9union");
    }

    void notesKeyEncodesTheMeetingId()
    {
        QFETCH(QString, meetingId);
        QFETCH(QString, key);
        QCOMPARE(MeetingNotesStore::keyFor(meetingId), key);
    }

    // One meeting's id cannot reach another's notes: clearing "a" leaves those of "a/b" and
    // "a.b", which an unencoded key would have put under "a" or next to it.
    void notesOfOneMeetingStayApartFromAnother()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("preferences.ini"));
        PreferencesMeetingNotesStore store(file);
        await(store.write(QStringLiteral("a"), QStringLiteral("first")));
        await(store.write(QStringLiteral("a/b"), QStringLiteral("second")));
        await(store.write(QStringLiteral("a.b"), QStringLiteral("third")));
        // A blank note is the store's way of deleting, so this is the step that could take the
        // other two along. They are then read through a second store, to look at the file and not
        // at anything the first one holds in memory.
        await(store.write(QStringLiteral("a"), QStringLiteral(" ")));
        PreferencesMeetingNotesStore reopened(file);
        QCOMPARE(await(reopened.read(QStringLiteral("a"))), std::nullopt);
        QCOMPARE(await(reopened.read(QStringLiteral("a/b"))), std::optional<QString>(QStringLiteral("second")));
        QCOMPARE(await(reopened.read(QStringLiteral("a.b"))), std::optional<QString>(QStringLiteral("third")));
    }

    void choicesCarryToTheNextMeeting()
    {
        // The store is one object for the whole process. The defaults can be checked first only
        // because nothing before this in the process has saved other choices, and the test puts
        // them back at its end.
        MeetingSessionStore &shared = MeetingSessionStore::shared();
        QVERIFY(shared.micOn && !shared.cameraOn);
        QCOMPARE(shared.audioDevice, MeetingAudioDevice::computer);
        QCOMPARE(shared.audioMode, MeetingAudioMode::computer);
        QCOMPARE(shared.backgroundEffect, MeetingBackgroundEffect::none);
        // The fields are given by position: the fourth value switches the camera on and the fifth
        // the microphone off, both the opposite of the defaults, so a mix-up of the two would
        // show.
        shared.save({MeetingAudioDevice::room, MeetingAudioMode::none, MeetingBackgroundEffect::blur, true, false});
        QVERIFY(!MeetingSessionStore::shared().micOn && MeetingSessionStore::shared().cameraOn);
        QCOMPARE(MeetingSessionStore::shared().audioDevice, MeetingAudioDevice::room);
        QCOMPARE(MeetingSessionStore::shared().audioMode, MeetingAudioMode::none);
        shared.save({});
    }

    void theCallsLogHookSaysWhetherItRecorded()
    {
        RemoteCallsRepository calls;
        // The clock gives milliseconds and the identifier carries microseconds: 1700000000123
        // becomes 1700000000123000, followed by the meeting's identifier.
        CallRecorder recorder(calls, [] { return QDateTime::fromMSecsSinceEpoch(1700000000123); });
        QCOMPARE(recorder.localCallId(QStringLiteral("m-1")), QStringLiteral("call-1700000000123000-m-1"));
        const QDateTime joined = QDateTime::currentDateTime();
        // Three calls that each lack something: the flag is false, the call has no identifier, or
        // there is no joining time. The hook answers false without throwing, so the caller can go
        // on.
        QVERIFY(!await(recorder.record(QStringLiteral("call-1-m"), joined, false, QStringLiteral("m"))));
        QVERIFY(!await(recorder.record(std::nullopt, joined, true, QStringLiteral("m"))));
        QVERIFY(!await(recorder.record(QStringLiteral("call-1-m"), std::nullopt, true, QStringLiteral("m"))));
        // The service keeps the calls log itself: nothing is recorded here, and it says so.
        QVERIFY(!await(recorder.record(QStringLiteral("call-1-m"), joined, true, QStringLiteral("m"))));
        QVERIFY(rig->service.requests().isEmpty());
    }
};

VESK_TEST_MAIN(TestMeetingCallData)
#include "tst_meeting_call_data.moc"

/*
 * Classifies the identifier of a meeting route, then finds, joins or creates the chat channel that
 * hosts its call. MeetingTarget::resolve looks only at what the local stores hold; the resolver
 * then takes one road according to the target's kind, and a road may send requests. The roads let
 * exceptions out, and the resolver's public resolve turns them into failure values. The resolver
 * can be destroyed while a request is pending, so a road that uses its members after a wait holds
 * a LifetimeGuard and tests it first.
 */
#include "meeting_target.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/state/lifetime_guard.h"
#include "features/calendar/data/calendar_repository.h"
#include "features/calendar/data/meeting_store.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QRegularExpression>
#include <QSet>

namespace vesk::meeting {

namespace {

const QString kMeetNow = QStringLiteral("meet-now");
const QString kCallPrefix = QStringLiteral("call-");

Person placeholder(const QString &id)
{
    Person person;
    person.id = id;
    return person;
}

// Only one-to-one conversations are searched, and the first match wins. A peer known only from a
// group comes back as a placeholder with just the id.
Person directCallPeer(const QString &peerId, const ChatStore &chats)
{
    for (const Conversation &conversation : chats.conversations()) {
        if (conversation.kind != ConversationKind::OneToOne)
            continue;
        for (const Person &person : conversation.participants) {
            if (person.id == peerId)
                return person;
        }
    }
    return placeholder(peerId);
}

// A conversation's meeting is titled as the chat titles the conversation: by its own name, or,
// for one without (the service names those "#"), by the other people in it; nothing when there
// is nobody else, and the meeting's own title shows.
std::optional<QString> conversationTitle(const Conversation &conversation, const QString &ownUserId)
{
    if (!conversation.name.trimmed().isEmpty() && conversation.name != QLatin1String("#"))
        return conversation.name;
    QStringList names;
    for (const Person &person : conversation.participants) {
        // Either mark, isMe or the matching id, is enough to leave the user out. Participants
        // named Ana and Bo besides the user give "Ana, Bo".
        if (!person.isMe && person.id != ownUserId && !person.name.trimmed().isEmpty())
            names << person.name;
    }
    if (names.isEmpty())
        return std::nullopt;
    return names.join(QStringLiteral(", "));
}

// With failed below, this keeps the rule that either a channel or a failure is present. The
// calendar, meet-now and unknown roads pass no people, so an empty list does not mean an empty
// call.
MeetingChannelResolution found(const QString &channelId, QList<Person> people = {})
{
    return MeetingChannelResolution{channelId, std::nullopt, std::move(people)};
}

MeetingChannelResolution failed(MeetingChannelFailure failure)
{
    return MeetingChannelResolution{std::nullopt, failure, {}};
}

} // namespace

// The order of the tests decides: the fixed forms come before the stores, and meetings before
// conversations. An id that matches nothing keeps the kind unknown and returns to the calendar.
MeetingTarget MeetingTarget::resolve(
    const QString &meetingId, const ChatStore &chats, const MeetingStore &meetings, const QString &ownUserId)
{
    MeetingTarget target;
    target.meetingId = meetingId;
    target.returnRoute = QStringLiteral("/calendar");
    if (meetingId == kMeetNow) {
        target.kind = MeetingTargetKind::meetNow;
        return target;
    }
    // "call-42" means a direct call with the person whose id is 42. A bare "call-" is classified
    // the same way and is only turned down later, by directCallRoad.
    if (meetingId.startsWith(kCallPrefix)) {
        const Person peer = directCallPeer(meetingId.mid(kCallPrefix.size()), chats);
        target.kind = MeetingTargetKind::directCall;
        // A placeholder peer without a name leaves the title unset rather than set to an empty
        // text.
        if (!peer.name.isEmpty())
            target.title = peer.name;
        target.people = {peer};
        target.returnRoute = QStringLiteral("/calls");
        return target;
    }
    if (const std::optional<MeetingItem> meeting = meetings.find(meetingId)) {
        target.kind = MeetingTargetKind::meeting;
        target.title = meeting->title;
        QSet<QString> seen;
        QList<Person> everyone{meeting->organizer};
        everyone += meeting->attendees;
        for (const Person &person : std::as_const(everyone)) {
            // The organizer may also be listed as an attendee, so repeats are dropped by id. With
            // organizer 1, attendees 2, 1 and 3, and own id 3, the people are 1 and 2, in that
            // order.
            if (person.id.isEmpty() || person.id == ownUserId || seen.contains(person.id))
                continue;
            seen.insert(person.id);
            target.people.append(person);
        }
        target.start = meeting->start;
        target.end = meeting->end;
        target.isAllDay = meeting->isAllDay;
        return target;
    }
    if (const std::optional<Conversation> conversation = chats.find(meetingId)) {
        target.kind = MeetingTargetKind::conversation;
        target.title = conversationTitle(*conversation, ownUserId);
        // Taken whole: unlike the meeting case above, the user is not filtered out.
        target.people = conversation->participants;
        // One route segment, whatever the identifier holds.
        target.returnRoute = QStringLiteral("/chat/") + encodePathSegment(conversation->id);
        return target;
    }
    return target;
}

std::optional<MeetingLink> meetingLinkIn(const std::optional<QString> &text)
{
    // A plain search first spares the pattern match for texts that cannot hold a link.
    if (!text || !text->contains(QLatin1String("/meet/")))
        return std::nullopt;
    // Compiled once and kept. The passcode counts only when "?p=" directly follows the digits:
    // ".../meet/123456?p=ab-1" gives number 123456 and passcode "ab-1", while ".../meet/12345" has
    // too few digits to match.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(https?://[^\s<>"']+?/meet/(\d{6,20})(?:\?p=([A-Za-z0-9_-]+))?)re"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    MeetingLink link{match.captured(1), std::nullopt};
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        link.passcode = match.captured(2);
    return link;
}

// Number and passcode come from the same source: a passcode found in a text is not combined with
// the meeting's own number.
std::optional<MeetingLink> meetingLinkOf(const MeetingItem &meeting)
{
    if (meeting.onlineMeetingNumber && !meeting.onlineMeetingNumber->isEmpty())
        return MeetingLink{*meeting.onlineMeetingNumber, meeting.onlineMeetingPasscode};
    if (std::optional<MeetingLink> link = meetingLinkIn(meeting.location))
        return link;
    return meetingLinkIn(meeting.description);
}

RemoteMeetingChannelResolver::RemoteMeetingChannelResolver(ApiClient &api, RemoteChatRepository &chat,
    CalendarRepository &calendar, std::shared_ptr<const MeetingStore> meetings, std::function<QDateTime()> clock,
    QObject *parent)
    : MeetingChannelResolver(parent),
      m_api(api),
      m_chat(chat),
      m_calendar(calendar),
      m_meetings(std::move(meetings)),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

std::optional<QString> RemoteMeetingChannelResolver::meetNowChannelName(
    const std::optional<QString> &name, const QDateTime &now)
{
    // The name is cut before the time is added, so the time is kept whole: at most 50 + 3 + 14 =
    // 67 characters. "  Standup " on 3 May at 14:05:09 gives "Standup", the dash and "03/05
    // 14:05:09".
    const QString cut = name.value_or(QString()).trimmed().left(meetNowNameLength);
    if (cut.isEmpty())
        return std::nullopt;
    return cut + QStringLiteral(" \u2013 ") + now.toString(QStringLiteral("dd/MM HH:mm:ss"));
}

QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::resolve(
    MeetingTarget target, std::optional<QString> meetNowName)
{
    try {
        // Awaiting inside the try is what brings the exceptions of every road to the handlers
        // below.
        co_return co_await roadOf(std::move(target), std::move(meetNowName));
    } catch (const ApiFailure &failure) {
        co_return failed(failure.kind() == ApiFailureKind::notFound ? MeetingChannelFailure::notFound
                                                                    : MeetingChannelFailure::unavailable);
    } catch (...) {
        co_return failed(MeetingChannelFailure::unavailable);
    }
}

QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::roadOf(
    MeetingTarget target, std::optional<QString> meetNowName)
{
    switch (target.kind) {
    case MeetingTargetKind::meeting: co_return co_await calendarRoad(target.meetingId);
    // The identifier of a conversation is already its channel id, so no request is needed.
    case MeetingTargetKind::conversation: co_return found(target.meetingId, target.people);
    case MeetingTargetKind::meetNow: co_return co_await meetNowRoad(std::move(meetNowName));
    case MeetingTargetKind::directCall: co_return co_await directCallRoad(std::move(target));
    case MeetingTargetKind::unknown: co_return co_await unknownRoad(target.meetingId);
    }
    // Reached only if kind holds a value outside the enumeration.
    co_return failed(MeetingChannelFailure::unavailable);
}

QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::unknownRoad(QString meetingId)
{
    const LifetimeGuard guard(this);
    bool tryCalendar = false;
    try {
        const QString path = requiredApiPath(u"/channels/%1", {meetingId});
        // The answer's content is not used: a call that does not throw shows that the id names a
        // channel.
        co_await m_api.getJson(path);
        co_return found(meetingId);
    } catch (const ApiFailure &failure) {
        // It may be a calendar meeting this client has not loaded.
        if (failure.kind() != ApiFailureKind::notFound && failure.kind() != ApiFailureKind::business)
            throw;
        // A handler cannot contain co_await, so it only sets this flag and the calendar is tried
        // after the block.
        tryCalendar = true;
    }
    // Tested before calendarRoad, which reads members of the resolver.
    if (!tryCalendar || !guard.alive())
        co_return failed(MeetingChannelFailure::unavailable);
    co_return co_await calendarRoad(meetingId);
}

QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::calendarRoad(QString meetingId)
{
    const LifetimeGuard guard(this);
    std::optional<MeetingLink> link;
    if (const std::optional<MeetingItem> known = m_meetings->find(meetingId))
        link = meetingLinkOf(*known);
    // The fetch also happens for a meeting that is in the store but carries no link there.
    if (!link) {
        const MeetingItem fetched = co_await m_calendar.fetchMeeting(meetingId);
        if (!guard.alive())
            co_return failed(MeetingChannelFailure::unavailable);
        // Only locals and this road's own parameter are needed to get here; m_chat is used below,
        // hence the guard test just before.
        link = meetingLinkOf(fetched);
    }
    if (!link)
        co_return failed(MeetingChannelFailure::noOnlineMeeting);
    const std::optional<ChannelMembership> joined
        = co_await m_chat.joinMeetingByNumber(link->number, link->passcode.value_or(QString()));
    // A join that yields no membership is reported like a meeting without a link.
    if (!joined)
        co_return failed(MeetingChannelFailure::noOnlineMeeting);
    co_return found(joined->channelId);
}

// No guard is needed, since no member is touched after the wait.
QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::meetNowRoad(std::optional<QString> name)
{
    const std::optional<QString> channelName = meetNowChannelName(name, m_clock());
    const QStringList nobody;
    const Conversation created = co_await m_chat.createChannel(ConversationKind::Meeting, nobody, channelName);
    if (created.id.isEmpty())
        co_return failed(MeetingChannelFailure::unavailable);
    co_return found(created.id);
}

// Looks for an existing direct channel with the peer page by page, and creates one only when the
// search ended without a match.
QCoro::Task<MeetingChannelResolution> RemoteMeetingChannelResolver::directCallRoad(MeetingTarget target)
{
    const LifetimeGuard guard(this);
    // The target comes from the caller, so its form is checked again; "call-" with nothing after
    // it has no peer to call.
    if (!target.meetingId.startsWith(kCallPrefix) || target.meetingId.size() == kCallPrefix.size())
        co_return failed(MeetingChannelFailure::noPeer);
    const QString peerId = target.meetingId.mid(kCallPrefix.size());
    QList<Person> people;
    for (const Person &person : std::as_const(target.people)) {
        if (person.id == peerId)
            people.append(person);
    }
    if (people.isEmpty())
        people.append(placeholder(peerId));

    // Pages count from 0, so the search covers at most 25 * 200 = 5000 channels.
    for (int page = 0; page < maxPages; ++page) {
        const QueryParams query{
            {QStringLiteral("limit"), QString::number(pageSize)}, {QStringLiteral("page"), QString::number(page)}};
        const QJsonObject answer = co_await m_api.getJson(QStringLiteral("/channels"), query);
        // Tested after each page, because the next round uses m_api and the creation uses m_chat.
        if (!guard.alive())
            co_return failed(MeetingChannelFailure::unavailable);
        const QJsonValue content = answer.value(QLatin1StringView("content"));
        // A missing, malformed or empty list ends the search as if there were no more channels,
        // and leads to the creation below.
        if (!content.isArray() || content.toArray().isEmpty())
            break;
        for (const QJsonObject &channel : json::objects(content.toArray())) {
            const QString id = json::id(channel, QLatin1StringView("id"));
            if (json::text(channel, QLatin1StringView("type")) == QLatin1String("DIRECT")
                && json::id(channel, QLatin1StringView("directPartnerUserId")) == peerId && !id.isEmpty())
                co_return found(id, people);
        }
        // Only an explicit false continues; true, a missing field or another type ends the search.
        if (answer.value(QLatin1StringView("last")) != QJsonValue(false))
            break;
        // Page 24 still announced more, so a direct channel may exist further on. Failing here
        // avoids creating a second one for the same peer.
        if (page == maxPages - 1)
            co_return failed(MeetingChannelFailure::unavailable);
    }
    const QStringList peer{peerId};
    const Conversation created = co_await m_chat.createChannel(ConversationKind::OneToOne, peer);
    if (created.id.isEmpty())
        co_return failed(MeetingChannelFailure::unavailable);
    co_return found(created.id, people);
}

} // namespace vesk::meeting

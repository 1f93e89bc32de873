/*
 * Handles meeting access, lobby admission, guest rights and entry settings by calling the chat
 * service's HTTP API. Many requests run as a local coroutine handed to chat::neutralAnswer, whose
 * missing or false result shapes the return value; methods that must tell failures apart catch
 * ApiFailure themselves. JSON answers pass through small readers into memberships or people. Lobby
 * reads try the waiting list first and fall back to members held back when the channel has no
 * lobby. Methods that use the repository again after an await check a LifetimeGuard first.
 */
#include "features/chat/data/remote_chat_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/neutral_answer.h"

#include <QJsonArray>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

// Gives nullopt unless "member" is an object with a channelId, so a caller holding a membership
// can rely on its channel. The channel id comes from the nested object, while the two flags sit at
// the top level of the answer.
std::optional<ChannelMembership> membershipFrom(const QJsonObject &answer)
{
    const QJsonValue member = answer.value(key("member"));
    if (!member.isObject())
        return std::nullopt;
    ChannelMembership membership;
    membership.channelId = textOf(member.toObject(), "channelId");
    if (membership.channelId.isEmpty())
        return std::nullopt;
    membership.alreadyMember = json::flag(answer, key("alreadyMember"));
    membership.heldInLobby = json::flag(answer, key("heldInLobby"));
    return membership;
}

// Takes the guest's name straight from the entry, so guests need no lookup through resoudre.
// Presence is fixed to Offline rather than read. Callers check that userId is present before
// calling.
Person guestFrom(const QJsonObject &entry)
{
    Person person;
    person.id = textOf(entry, "userId");
    person.name = textOf(entry, "displayName").trimmed();
    person.guestStatus = json::flag(entry, key("verified")) ? GuestStatus::Verified : GuestStatus::Unverified;
    person.presence = PresenceStatus::Offline;
    person.isMe = false;
    return person;
}

} // namespace

// ---- Meeting access, lobby and invitations -------------------------------------------------

QCoro::Task<std::optional<MeetingAccess>> RemoteChatRepository::fetchMeetingAccess(QString channelId)
{
    // A coroutine lambda reaches its captures through the closure object, so the closure is a
    // named local: it and channelId stay in this frame until the await ends. Building the path
    // inside makes a failure of requiredApiPath part of the request.
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/meeting-access", {channelId});
        co_return co_await m_client.postJson(path, QJsonObject());
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    MeetingAccess access;
    access.number = textOf(answer, "meetingNumber");
    // The number is the one required field: without it the whole answer counts as missing, whereas
    // passcode and joinToken may each be absent.
    if (access.number.isEmpty())
        co_return std::nullopt;
    access.passcode = optionalTextOf(answer, "passcode");
    access.joinToken = optionalTextOf(answer, "joinToken");
    co_return access;
}

// Shares its path with fetchMeetingAccess, meetingSettings and patchMeetingSettings; the HTTP verb
// alone selects revoking. A request that yields no value makes neutralAnswer return a bool, which
// is passed on as it is.
QCoro::Task<bool> RemoteChatRepository::revokeMeetingAccess(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/meeting-access", {channelId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Shared last step of the two accept methods, which differ only in the path they build. A missing
// answer and an answer without a usable member both end as nullopt.
QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::membership(QString path)
{
    const auto request
        = [&]() -> QCoro::Task<QJsonObject> { co_return co_await m_client.postJson(path, QJsonObject()); };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return membershipFrom(answer);
}

QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::joinMeetingByNumber(
    QString number, QString passcode)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        // Number and passcode are trimmed here, so " 123 " is sent as "123"; inner spaces are left
        // alone.
        const QJsonObject body{
            {QStringLiteral("meetingNumber"), number.trimmed()}, {QStringLiteral("passcode"), passcode.trimmed()}};
        co_return co_await m_client.postJson(QStringLiteral("/meetings/join"), body);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return membershipFrom(answer);
}

// Additions, removals and e-mail additions travel in one request, so a single bool covers all
// three lists. Empty lists are sent as empty arrays, and number and passcode go out untrimmed,
// unlike in joinMeetingByNumber.
QCoro::Task<bool> RemoteChatRepository::syncMeetingInvitees(
    QStringList add, QStringList addEmails, QString number, QString passcode, QStringList remove)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QJsonObject body{{QStringLiteral("meetingNumber"), number}, {QStringLiteral("passcode"), passcode},
            {QStringLiteral("add"), QJsonArray::fromStringList(add)},
            {QStringLiteral("remove"), QJsonArray::fromStringList(remove)},
            {QStringLiteral("addEmails"), QJsonArray::fromStringList(addEmails)}};
        co_await m_client.postJson(QStringLiteral("/meetings/invitees"), body);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Separates "this channel has no lobby" from other failures. Both give nullopt, but *noLobby
// becomes true only for notFound with a non-empty channelId. On success *noLobby is not written,
// so the caller must initialise it, and the pointer must stay valid until the task ends.
QCoro::Task<std::optional<QList<QJsonObject>>> RemoteChatRepository::lobbyEntries(QString channelId, bool *noLobby)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/lobby/waiting", {channelId});
        co_return co_await m_client.getJsonList(path);
    } catch (const ApiFailure &failure) {
        *noLobby = failure.kind() == ApiFailureKind::notFound && !channelId.isEmpty();
    }
    co_return std::nullopt;
}

// Turns waiting entries into people in two passes: member ids are collected and resolved together,
// then the list is built in the order of the entries. With member A, guest B and an entry lacking
// userId, resoudre receives [A] and the result is [A, B].
QCoro::Task<QList<Person>> RemoteChatRepository::waitingIn(QList<QJsonObject> entries)
{
    const LifetimeGuard guard(this);
    QStringList members;
    for (const QJsonObject &entry : std::as_const(entries)) {
        const QString id = textOf(entry, "userId");
        if (!id.isEmpty() && !json::flag(entry, key("guest")))
            members.append(id);
    }
    co_await resoudre(members);
    // Must come before reader(), since the repository may have been destroyed while the await was
    // suspended.
    throwIfGone(guard);
    const chat::ChatReader read = reader();
    QList<Person> people;
    for (const QJsonObject &entry : std::as_const(entries)) {
        const QString id = textOf(entry, "userId");
        if (id.isEmpty())
            continue;
        people.append(json::flag(entry, key("guest")) ? guestFrom(entry) : read.personne(id));
    }
    co_return people;
}

// Has three outcomes: the waiting list when it could be read, an empty list when reading failed
// for another reason, and the held-back members when the channel has no lobby.
QCoro::Task<QList<Person>> RemoteChatRepository::fetchLobby(QString channelId)
{
    const LifetimeGuard guard(this);
    bool noLobby = false;
    const std::optional<QList<QJsonObject>> entries = co_await lobbyEntries(channelId, &noLobby);
    throwIfGone(guard);
    if (entries)
        co_return co_await waitingIn(*entries);
    if (!noLobby)
        co_return QList<Person>();
    // A channel without a lobby: the members held back are the ones waiting.
    co_return co_await membersOf(channelId, true);
}

// Reads the member list once and splits it with idsOfMembers: false selects the members shown,
// true the people held back. That one read also serves the no-lobby case, so no second member
// request is needed.
QCoro::Task<LobbyAndMembers> RemoteChatRepository::fetchLobbyAndMembers(QString channelId)
{
    const LifetimeGuard guard(this);
    bool noLobby = false;
    const std::optional<QList<QJsonObject>> entries = co_await lobbyEntries(channelId, &noLobby);
    throwIfGone(guard);
    QList<QJsonObject> members;
    try {
        // A failure here leaves the list empty instead of ending the method, so a waiting list
        // that was already read still reaches the caller.
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        // Neither the members nor, without a lobby, the people held back.
    }
    throwIfGone(guard);
    LobbyAndMembers read;
    read.members = co_await peopleOf(idsOfMembers(members, false));
    throwIfGone(guard);
    // When the waiting list failed for a reason other than a missing lobby, neither branch runs
    // and read.lobby keeps its default value.
    if (entries)
        read.lobby = co_await waitingIn(*entries);
    else if (noLobby)
        read.lobby = co_await peopleOf(idsOfMembers(members, true));
    co_return read;
}

QCoro::Task<bool> RemoteChatRepository::admitFromLobby(QString channelId, QString userId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/lobby/admit/%2", {channelId, userId});
        co_await m_client.postJson(path, QJsonObject());
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<bool> RemoteChatRepository::denyFromLobby(QString channelId, QString userId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/lobby/deny/%2", {channelId, userId});
        co_await m_client.postJson(path, QJsonObject());
    };
    co_return co_await chat::neutralAnswer(request);
}

// Keeps "no answer" apart from "nobody admitted": the first gives nullopt, while an answer without
// a readable "admitted" number gives 0.
QCoro::Task<std::optional<int>> RemoteChatRepository::admitAllFromLobby(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/lobby/admit-all", {channelId});
        co_return co_await m_client.postJson(path, QJsonObject());
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return int(json::truncatedNumber(answer, key("admitted")).value_or(0));
}

// A failed request and a channel without guests both come back as an empty list. Entries without a
// userId are dropped before guestFrom sees them.
QCoro::Task<QList<Person>> RemoteChatRepository::fetchGuests(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        const QString path = requiredApiPath(u"/channels/%1/lobby/guests", {channelId});
        co_return co_await m_client.getJsonList(path);
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return QList<Person>();
    QList<Person> guests;
    const QList<QJsonObject> &entries = *answered;
    for (const QJsonObject &entry : entries) {
        if (!textOf(entry, "userId").isEmpty())
            guests.append(guestFrom(entry));
    }
    co_return guests;
}

// Hands back the raw mask that attendeeRightsMask works on; nullopt means either no room data or
// no readable number in it.
QCoro::Task<std::optional<qint64>> RemoteChatRepository::fetchDefaultPermissions(QString channelId)
{
    const std::optional<QJsonObject> room = co_await roomCapabilities(channelId);
    if (!room)
        co_return std::nullopt;
    co_return json::truncatedNumber(*room, key("defaultPermissions"));
}

// Computes the new default mask from the current one by replacing bits 0x10 to 0x80 with the four
// rights. For current 0 with only mic granted: 0x06, then 0x16, then 0x17 once bit 0x01 is added.
// A result other than 0 has bit 0x01 set.
qint64 RemoteChatRepository::attendeeRightsMask(qint64 current, const AttendeeRights &rights)
{
    // Bit 0x01 decides whether the stored bits count. Without it the other bits of current are
    // ignored and 0x06 is the base; with it they are kept, apart from the four rights cleared
    // next.
    qint64 mask = (current & 0x01) ? current : 0x06;
    mask &= ~qint64(0xF0);
    if (rights.mic)
        mask |= 0x10;
    if (rights.camera)
        mask |= 0x20;
    if (rights.screen)
        mask |= 0x40;
    if (rights.chat)
        mask |= 0x80;
    // When bits 0x02 to 0x08 equal the 0x06 base and rights.all() holds, 0 is returned in place of
    // an explicit mask. From current 0x0F those bits are 0x0E, so granting the four rights gives
    // 0xFF instead.
    if ((mask & 0x0E) == 0x06 && rights.all())
        return 0;
    return mask | 0x01;
}

// Reduces the detailed outcome to a bool, so refused and unsaved both become false; call
// writeAttendeeRights when the difference matters.
QCoro::Task<bool> RemoteChatRepository::setAttendeeRights(QString channelId, AttendeeRights rights)
{
    const AttendeeRightsWrite written = co_await writeAttendeeRights(channelId, rights);
    co_return written == AttendeeRightsWrite::saved;
}

namespace {

// A service that answered no keeps its refusal; a time-out, a cut connection or a fault on the
// service's side only means the setting did not get through.
AttendeeRightsWrite rightsFailureOf(const ApiFailure &failure)
{
    // Kinds not listed, malformed included, fall to unsaved, so a newly added kind is treated that
    // way until it gets its own case.
    switch (failure.kind()) {
    case ApiFailureKind::unauthorized:
    case ApiFailureKind::notFound:
    case ApiFailureKind::business: return AttendeeRightsWrite::refused;
    default: return AttendeeRightsWrite::unsaved;
    }
}

} // namespace

// Reads the current mask, changes the rights in it and writes it back, in that order, because the
// PUT carries the whole mask and not just the four rights.
QCoro::Task<AttendeeRightsWrite> RemoteChatRepository::writeAttendeeRights(QString channelId, AttendeeRights rights)
{
    const LifetimeGuard guard(this);
    std::optional<AttendeeRightsWrite> failed;
    try {
        // The rights share their mask with other defaults, which are kept as they are.
        const QString capabilities = requiredApiPath(u"/channels/%1/capabilities", {channelId});
        const QJsonObject answer = co_await m_client.getJson(capabilities);
        throwIfGone(guard);
        const std::optional<qint64> current
            = json::truncatedNumber(json::object(answer, key("room")), key("defaultPermissions"));
        // Without a readable current mask nothing is written: a mask computed from a guess could
        // overwrite the other defaults.
        if (!current)
            co_return AttendeeRightsWrite::unsaved;
        const QString path = requiredApiPath(u"/channels/%1/permissions/default", {channelId});
        const QJsonObject body{{QStringLiteral("permissions"), double(attendeeRightsMask(*current, rights))}};
        co_await m_client.putJson(path, body);
    } catch (const ApiFailure &failure) {
        failed = rightsFailureOf(failure);
    }
    co_return failed.value_or(AttendeeRightsWrite::saved);
}

QCoro::Task<QJsonObject> RemoteChatRepository::meetingSettings(QString channelId)
{
    const QString path = requiredApiPath(u"/channels/%1/meeting-access", {channelId});
    co_return co_await m_client.getJson(path);
}

QCoro::Task<bool> RemoteChatRepository::patchMeetingSettings(QString channelId, QJsonObject body)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/meeting-access", {channelId});
        co_await m_client.patchJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

// The policy is one field of the meeting settings, so the settings object is fetched whole and
// "lobbyBypass" is picked out of it.
QCoro::Task<std::optional<MeetingEntryPolicy>> RemoteChatRepository::fetchEntryPolicy(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> { co_return co_await meetingSettings(channelId); };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return meetingEntryPolicyFromWire(json::text(answer, key("lobbyBypass")));
}

// Catches ApiFailure itself because the caller needs to know about one error code, which a plain
// bool could not carry. Any other ApiFailure, a connection failure included, is reported as
// refused.
QCoro::Task<MeetingEntryPolicyWrite> RemoteChatRepository::setEntryPolicy(QString channelId, MeetingEntryPolicy policy)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/meeting-access", {channelId});
        const QJsonObject body{{QStringLiteral("lobbyBypass"), lobbyBypass(policy)}};
        co_await m_client.patchJson(path, body);
        co_return MeetingEntryPolicyWrite::saved;
    } catch (const ApiFailure &failure) {
        if (failure.code() == QStringLiteral("MEETING_LOBBY_BYPASS_CAPPED"))
            co_return MeetingEntryPolicyWrite::capped;
        co_return MeetingEntryPolicyWrite::refused;
    }
}

// The outer optional tells whether a usable answer came; where it is set, the inner one is set
// too, as both successful returns fill it.
QCoro::Task<std::optional<std::optional<MeetingGuestChat>>> RemoteChatRepository::fetchGuestChat(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> { co_return co_await meetingSettings(channelId); };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    // An unknown value reads as null, as a failure does.
    using Answer = std::optional<std::optional<MeetingGuestChat>>;
    // An answer that lacks the key means always, which differs from a key holding an unknown
    // value.
    if (!answer.contains(key("guestChat")))
        co_return Answer(std::in_place, MeetingGuestChat::always);
    const std::optional<MeetingGuestChat> value = meetingGuestChatFromWire(json::text(answer, key("guestChat")));
    if (!value)
        co_return Answer();
    // std::in_place fills the outer optional explicitly, so the nesting leaves no doubt about
    // which level is being set.
    co_return Answer(std::in_place, value);
}

QCoro::Task<bool> RemoteChatRepository::setGuestChat(QString channelId, MeetingGuestChat value)
{
    const QJsonObject body{{QStringLiteral("guestChat"), guestChatWire(value)}};
    co_return co_await patchMeetingSettings(channelId, body);
}

// nullopt is kept for a request without an answer; once an answer has arrived, a missing or
// non-boolean "askToJoin" reads as true.
QCoro::Task<std::optional<bool>> RemoteChatRepository::fetchAskToJoin(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> { co_return co_await meetingSettings(channelId); };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    const QJsonValue value = answer.value(key("askToJoin"));
    co_return value.isBool() ? value.toBool() : true;
}

QCoro::Task<bool> RemoteChatRepository::setAskToJoin(QString channelId, bool on)
{
    const QJsonObject body{{QStringLiteral("askToJoin"), on}};
    co_return co_await patchMeetingSettings(channelId, body);
}

// The path is built before membership() is called, outside neutralAnswer, so a failure of
// requiredApiPath has to be caught here to give the same nullopt as a failed request. The code is
// trimmed first.
QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::acceptInviteLink(QString code)
{
    QString path;
    try {
        path = requiredApiPath(u"/vesk/invites/%1/accept", {code.trimmed()});
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return co_await membership(path);
}

// Follows the same steps as acceptInviteLink on the e-mail invitation endpoint, including the
// local catch around the path.
QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::acceptEmailInvitation(QString token)
{
    QString path;
    try {
        path = requiredApiPath(u"/email-invitations/%1/accept", {token.trimmed()});
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return co_await membership(path);
}

} // namespace vesk

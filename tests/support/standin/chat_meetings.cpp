// The meeting side of a channel: meeting number and passcode, joining by number, invitees, the
// lobby and guests, default rights of attendees, entry policy, guest chat, ask-to-join, and the
// acceptance of invitation links and e-mail invitations.
#include "chat_endpoints.h"
#include "chat_wire.h"

namespace vesk::standin {

using namespace wire;

namespace {

// The values the settings PATCH recognises for lobbyBypass. A value outside this list is a 400,
// while a listed one can still be refused by lobbyBypassAllowed. Only NOBODY and INVITED hold
// anyone back in membership(); the other three let a newcomer straight in.
const QStringList kEntryPolicies{QStringLiteral("NOBODY"), QStringLiteral("INVITED"), QStringLiteral("ORGANIZATION"),
    QStringLiteral("NAMED_GUESTS"), QStringLiteral("EVERYONE")};

} // namespace

// Common end of joining by number and of accepting an invitation. The caller works out
// alreadyMember before the call, because addMember below would change the answer. The result is
// one of three: already a member, added as MEMBER, or held in the lobby with the role WAITING.
Reply ChatEndpoints::membership(ChatChannel &target, const QString &user, bool alreadyMember)
{
    // Every member of the stand-in's world belongs to the organisation, so only a closed lobby
    // (or one open to invitees alone) holds them back.
    const QString email = people.value(user).email;
    // Existing members are never held, and neither is anyone outside a channel of type EVENT. With
    // INVITED the e-mail address decides: an address added through /meetings/invitees walks in,
    // another one waits.
    const bool held = !alreadyMember && target.type == QLatin1String("EVENT")
        && (target.lobbyBypass == QLatin1String("NOBODY")
            || (target.lobbyBypass == QLatin1String("INVITED") && !target.invitedEmails.contains(email)));
    if (held) {
        // Someone who tries again while waiting keeps the first entry and its waiting time, and
        // LOBBY_WAITING is not published a second time. The answer still says heldInLobby.
        if (std::none_of(target.lobby.begin(), target.lobby.end(),
                [&](const ChatLobbyEntry &entry) { return entry.userId == user; })) {
            target.lobby.append(ChatLobbyEntry{user, people.value(user).name(), false, true, now()});
            publish(target, QStringLiteral("LOBBY_WAITING"),
                QJsonObject{
                    {QStringLiteral("userId"), user}, {QStringLiteral("displayName"), people.value(user).name()}});
        }
    } else if (!alreadyMember) {
        // The last argument is empty because the person came in alone; the invitee and lobby
        // routes pass the acting user there.
        addMember(target, user, QStringLiteral("MEMBER"), QString());
    }
    // Looked up only now, so that a member added just above is found with the role that was
    // stored. For a held person there is no member, and the answer falls back to WAITING.
    const ChatMember *member = target.member(user);
    return Reply::json(
        QJsonObject{{QStringLiteral("member"),
                        QJsonObject{{QStringLiteral("channelId"), target.id}, {QStringLiteral("userId"), user},
                            {QStringLiteral("role"), member ? member->role : QStringLiteral("WAITING")}}},
            {QStringLiteral("alreadyMember"), alreadyMember}, {QStringLiteral("heldInLobby"), held}});
}

void ChatEndpoints::registerMeetings()
{
    // Gate for the routes that change a meeting's settings: returns the channel, or null with
    // *failure filled, so callers test the pointer and hand back failure. The role is read without
    // a null check, which relies on channelFor returning only channels the user is a member of.
    const auto managed = [this](const Request &request, const QString &user, Reply *failure) -> ChatChannel * {
        ChatChannel *found = channelFor(request, user, failure);
        if (found && !isManager(found->member(user)->role)) {
            *failure = forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only organisers can change this"));
            return nullptr;
        }
        return found;
    };

    // Hands out the meeting's number, passcode and join token, creating them on the first call.
    // Later calls answer with the same three values until the DELETE route clears them, so links
    // already shared keep working.
    on("POST", QStringLiteral("/channels/:c/meeting-access"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        if (!found->isNamed())
            return badRequest(QStringLiteral("meeting_not_supported"), QStringLiteral("Chats have no meeting link"));
        if (found->meetingNumber.isEmpty()) {
            // Taken from the shared id counter, so a channel whose access was deleted gets a
            // different number the next time.
            const qint64 serial = ++m_nextId;
            // Twelve digits, as meeting links and their deep links carry them.
            found->meetingNumber = QString::number(300000000000LL + serial * 7919 % 99999999);
            // Padded with zeros to six characters: serial 5 gives 185 and the passcode 000185.
            // Joining compares passcodes as text, so the leading zeros count.
            found->passcode = QStringLiteral("%1").arg(serial * 37 % 1000000, 6, 10, QLatin1Char('0'));
            found->joinToken = newId(QStringLiteral("jt"));
        }
        return Reply::json(QJsonObject{{QStringLiteral("meetingNumber"), found->meetingNumber},
            {QStringLiteral("passcode"), found->passcode}, {QStringLiteral("joinToken"), found->joinToken}});
    });
    // Withdraws access by number. Joining searches for a non-empty number, so once it is cleared
    // the meeting can't be found that way. Current members stay, and a channel without a number
    // also answers 204.
    on("DELETE", QStringLiteral("/channels/:c/meeting-access"), [managed](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *found = managed(request, user, &failure);
        if (!found)
            return failure;
        found->meetingNumber.clear();
        found->passcode.clear();
        found->joinToken.clear();
        return Reply::empty(204);
    });
    // The answer of both GET and PATCH. It tells only whether a number exists; number, passcode
    // and join token are given out by the POST route alone.
    const auto settings = [](const ChatChannel &found) {
        return QJsonObject{{QStringLiteral("channelId"), found.id}, {QStringLiteral("lobbyBypass"), found.lobbyBypass},
            {QStringLiteral("guestChat"), found.guestChat}, {QStringLiteral("askToJoin"), found.askToJoin},
            {QStringLiteral("hasMeetingNumber"), !found.meetingNumber.isEmpty()}};
    };
    // Reading the settings goes through channelFor and needs no organiser role, unlike changing
    // them.
    on("GET", QStringLiteral("/channels/:c/meeting-access"),
        [this, settings](const Request &request, const QString &user) {
            Reply failure;
            const ChatChannel *found = channelFor(request, user, &failure);
            return found ? Reply::json(settings(*found)) : failure;
        });
    on("PATCH", QStringLiteral("/channels/:c/meeting-access"),
        [this, managed, settings](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *found = managed(request, user, &failure);
            QJsonObject body;
            // The role is checked before the body is parsed, so someone without the right gets the
            // refusal even when the body is malformed. Both steps write to the same failure.
            if (!found || !bodyObject(request, &body, &failure))
                return failure;
            // Undefined means that the key is absent and the setting stays as it is. An explicit
            // null is not undefined, so it runs into the checks below and is refused.
            const QJsonValue bypass = body.value(QStringLiteral("lobbyBypass"));
            const QJsonValue guestChat = body.value(QStringLiteral("guestChat"));
            const QJsonValue askToJoin = body.value(QStringLiteral("askToJoin"));
            // A value that is not a string turns into an empty text here, which is not in the
            // list, so wrong types get the same 400.
            if (!bypass.isUndefined() && !kEntryPolicies.contains(bypass.toString()))
                return badRequest(QStringLiteral("invalid_lobby_bypass"), QStringLiteral("Unknown entry policy"));
            // Reached only by known policies: the 422 means that the value exists but the
            // organisation's cap excludes it, where the 400 above means that it does not exist at
            // all.
            if (!bypass.isUndefined() && !lobbyBypassAllowed.contains(bypass.toString())) {
                // The service's code travels in "meta": it is not a lower-case machine code.
                return Reply::envelope(422,
                    QJsonObject{{QStringLiteral("error"), QStringLiteral("lobby_bypass_capped")},
                        {QStringLiteral("message"), QStringLiteral("Your organisation does not allow this")},
                        {QStringLiteral("meta"),
                            QJsonObject{
                                {QStringLiteral("errorCode"), QStringLiteral("MEETING_LOBBY_BYPASS_CAPPED")}}}});
            }
            // Comparing whole JSON values checks type and text in one go, so a number or null
            // fails as well.
            if (!guestChat.isUndefined() && guestChat != QJsonValue(QStringLiteral("ALWAYS"))
                && guestChat != QJsonValue(QStringLiteral("DURING_MEETING")))
                return badRequest(QStringLiteral("invalid_guest_chat"), QStringLiteral("ALWAYS or DURING_MEETING"));
            if (!askToJoin.isUndefined() && !askToJoin.isBool())
                return badRequest(QStringLiteral("invalid_ask_to_join"), QStringLiteral("true or false"));
            // Catches an empty body and one that holds only unknown keys, so that no update is
            // published without a change being asked for.
            if (bypass.isUndefined() && guestChat.isUndefined() && askToJoin.isUndefined())
                return badRequest(QStringLiteral("nothing_to_change"), QStringLiteral("No setting given"));
            // All checks are done by now, so a refused request changes nothing, not even the
            // settings that were valid. Each conversion takes the current value as its default,
            // which is what an absent key ends up with.
            found->lobbyBypass = bypass.toString(found->lobbyBypass);
            found->guestChat = guestChat.toString(found->guestChat);
            found->askToJoin = askToJoin.toBool(found->askToJoin);
            // The event names the kind of change but not the new values.
            publish(*found, QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("meeting_access")}});
            return Reply::json(settings(*found));
        });

    // Joins by number and passcode. The user need not know the channel, so the search runs over
    // all channels instead of going through channelFor.
    on("POST", QStringLiteral("/meetings/join"), [this](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        const QString number = body.value(QStringLiteral("meetingNumber")).toString().trimmed();
        // Needed for more than a clear message: channels without a meeting have an empty number,
        // so an empty input would match the first of them in the loop below.
        if (number.isEmpty())
            return badRequest(QStringLiteral("meeting_number_required"), QStringLiteral("Which meeting?"));
        for (auto &[id, entry] : channels) {
            if (entry.meetingNumber != number)
                continue;
            // A meeting with an empty passcode asks for none. Spaces around the typed passcode are
            // dropped before the comparison, as they are for the number.
            if (!entry.passcode.isEmpty()
                && body.value(QStringLiteral("passcode")).toString().trimmed() != entry.passcode)
                return forbidden(QStringLiteral("invalid_passcode"), QStringLiteral("Wrong passcode"));
            // Knowing the passcode does not bypass the lobby; membership() still decides between
            // entering and waiting.
            return membership(entry, user, entry.member(user) != nullptr);
        }
        return notFound(QStringLiteral("meeting_not_found"), QStringLiteral("No meeting has this number"));
    });

    // Changes members and invited addresses in one request. The meeting is named by its number in
    // the body, not by a channel in the path.
    on("POST", QStringLiteral("/meetings/invitees"), [this](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        // All three lists are checked before anything is changed, so a bad third list can't leave
        // the first two applied. An absent key and an empty array both pass and mean nothing to
        // do.
        for (const char *key : {"add", "remove", "addEmails"}) {
            const QJsonValue list = body.value(QLatin1String(key));
            if (!list.isUndefined() && !(list.isArray() && (list.toArray().isEmpty() || isStringList(list))))
                return badRequest(QStringLiteral("invalid_invitees"), QStringLiteral("Lists of texts are expected"));
        }
        ChatChannel *meeting = nullptr;
        // Channels without a number are skipped, since a missing meetingNumber reads as an empty
        // text and would otherwise match them.
        for (auto &[id, entry] : channels) {
            if (!entry.meetingNumber.isEmpty()
                && entry.meetingNumber == body.value(QStringLiteral("meetingNumber")).toString())
                meeting = &entry;
        }
        if (!meeting)
            return notFound(QStringLiteral("meeting_not_found"), QStringLiteral("No meeting has this number"));
        // The meeting was not found through channelFor, so the user may be a stranger to it;
        // membership has to be tested before the role is read.
        if (!meeting->member(user) || !isManager(meeting->member(user)->role))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only organisers invite"));
        int added = 0;
        int removed = 0;
        // People who are already members are passed over and not counted. Additions run before
        // removals, so a newcomer named in both lists is added, removed again and counted once in
        // each total.
        for (const QString &id : strings(body.value(QStringLiteral("add")))) {
            if (!meeting->member(id)) {
                addMember(*meeting, id, QStringLiteral("MEMBER"), user);
                ++added;
            }
        }
        for (const QString &id : strings(body.value(QStringLiteral("remove")))) {
            // Organisers can't remove themselves here; their own id is skipped without an error,
            // as is the id of someone who is not a member.
            if (id == user || !meeting->member(id))
                continue;
            meeting->members.removeIf([&](const ChatMember &member) { return member.userId == id; });
            publish(*meeting, QStringLiteral("PARTICIPANT_LEFT"), QJsonObject{{QStringLiteral("userId"), id}});
            ++removed;
        }
        // An address makes nobody a member. It only lets its owner pass the lobby later, when the
        // policy is INVITED.
        for (const QString &email : strings(body.value(QStringLiteral("addEmails")))) {
            if (!meeting->invitedEmails.contains(email))
                meeting->invitedEmails.append(email);
        }
        // "added" and "removed" count this request, but "invited" is the size of the whole list:
        // two stored addresses plus one new and one known give 3.
        return Reply::json(QJsonObject{{QStringLiteral("added"), added}, {QStringLiteral("removed"), removed},
            {QStringLiteral("invited"), meeting->invitedEmails.size()}});
    });

    // Like managed, but it tests the kind of channel instead of the role. Routes that decide about
    // waiting people therefore check isManager themselves.
    const auto lobbyOf = [this](const Request &request, const QString &user, Reply *failure) -> ChatChannel * {
        ChatChannel *found = channelFor(request, user, failure);
        if (found && found->type != QLatin1String("EVENT")) {
            *failure = notFound(QStringLiteral("lobby_not_found"), QStringLiteral("Only meetings have a lobby"));
            return nullptr;
        }
        return found;
    };
    on("GET", QStringLiteral("/channels/:c/lobby/waiting"), [lobbyOf](const Request &request, const QString &user) {
        Reply failure;
        const ChatChannel *found = lobbyOf(request, user, &failure);
        if (!found)
            return failure;
        QJsonArray list;
        // New entries are appended, so the list runs from the longest waiting to the latest.
        for (const ChatLobbyEntry &entry : found->lobby) {
            list.append(QJsonObject{{QStringLiteral("userId"), entry.userId},
                {QStringLiteral("displayName"), entry.displayName}, {QStringLiteral("guest"), entry.guest},
                {QStringLiteral("verified"), entry.verified}, {QStringLiteral("waitingSince"), instant(entry.since)}});
        }
        return Reply::json(list);
    });
    // Lets one waiting person in (or turns them away); false when they were not waiting.
    const auto decide = [this](ChatChannel &meeting, const QString &userId, bool admit, const QString &actor) {
        const auto waiting = std::find_if(meeting.lobby.begin(), meeting.lobby.end(),
            [&](const ChatLobbyEntry &entry) { return entry.userId == userId; });
        if (waiting == meeting.lobby.end())
            return false;
        // Copied before the erase, which invalidates the iterator; the guest's details are still
        // needed further down.
        const ChatLobbyEntry entry = *waiting;
        meeting.lobby.erase(waiting);
        const QString type = admit ? QStringLiteral("LOBBY_ADMITTED") : QStringLiteral("LOBBY_DENIED");
        const QJsonObject about{{QStringLiteral("userId"), userId}, {QStringLiteral("channelId"), meeting.id}};
        publish(meeting, type, about);
        pushToUser(userId, "/user/queue/conversations", type, about);
        // A denied person just leaves the lobby. Nothing is remembered about the refusal, so a new
        // attempt to join puts them back in line.
        if (admit) {
            addMember(meeting, userId, entry.guest ? QStringLiteral("GUEST") : QStringLiteral("MEMBER"), actor);
            // addMember is given only id, role and actor, so the guest flag, the shown name and
            // the verified mark are carried over from the lobby entry here.
            if (ChatMember *member = meeting.member(userId); member && entry.guest) {
                member->guest = true;
                member->displayName = entry.displayName;
                member->verified = entry.verified;
            }
        }
        return true;
    };
    // Registers both routes with one handler. The flag is captured by value, because the handlers
    // run long after the loop variable is gone.
    for (const bool admit : {true, false}) {
        on("POST", admit ? QStringLiteral("/channels/:c/lobby/admit/:u") : QStringLiteral("/channels/:c/lobby/deny/:u"),
            [lobbyOf, decide, admit](const Request &request, const QString &user) {
                Reply failure;
                ChatChannel *found = lobbyOf(request, user, &failure);
                if (!found)
                    return failure;
                if (!isManager(found->member(user)->role))
                    return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only organisers decide"));
                if (!decide(*found, request.params.value(QStringLiteral("u")), admit, user))
                    return notFound(QStringLiteral("not_in_lobby"), QStringLiteral("This person is not waiting"));
                return Reply::json(QJsonObject{{admit ? QStringLiteral("admitted") : QStringLiteral("denied"), true}});
            });
    }
    on("POST", QStringLiteral("/channels/:c/lobby/admit-all"),
        [lobbyOf, decide](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *found = lobbyOf(request, user, &failure);
            if (!found)
                return failure;
            if (!isManager(found->member(user)->role))
                return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only organisers decide"));
            int admitted = 0;
            while (!found->lobby.isEmpty())
                admitted += decide(*found, found->lobby.constFirst().userId, true, user) ? 1 : 0;
            return Reply::json(QJsonObject{{QStringLiteral("admitted"), admitted}});
        });
    // Lists guests who are already inside, going by the flag set on admission; those still waiting
    // appear under /lobby/waiting.
    on("GET", QStringLiteral("/channels/:c/lobby/guests"), [lobbyOf](const Request &request, const QString &user) {
        Reply failure;
        const ChatChannel *found = lobbyOf(request, user, &failure);
        if (!found)
            return failure;
        QJsonArray list;
        for (const ChatMember &member : found->members) {
            if (member.guest)
                list.append(QJsonObject{{QStringLiteral("userId"), member.userId},
                    {QStringLiteral("displayName"), member.displayName}, {QStringLiteral("guest"), true},
                    {QStringLiteral("verified"), member.verified}});
        }
        return Reply::json(list);
    });

    on("PUT", QStringLiteral("/channels/:c/permissions/default"),
        [this, managed](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *found = managed(request, user, &failure);
            QJsonObject body;
            if (!found || !bodyObject(request, &body, &failure))
                return failure;
            const QJsonValue mask = body.value(QStringLiteral("permissions"));
            // toInteger falls back to 0 for a fraction, so 12.5 is compared with 0 and refused,
            // while 5.0 equals 5 and passes. The range check then takes 65535 and refuses 65536
            // and -1.
            if (!mask.isDouble() || mask.toDouble() != double(mask.toInteger()) || mask.toInteger() < 0
                || mask.toInteger() > 0xFFFF)
                return badRequest(QStringLiteral("invalid_permissions"), QStringLiteral("A bit mask of 0 to 65535"));
            found->defaultPermissions = int(mask.toInteger());
            publish(*found, QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("permissions")}});
            return Reply::json(QJsonObject{{QStringLiteral("permissions"), found->defaultPermissions}});
        });

    // Both kinds of invitation are a table from code to channel id and differ only in the table.
    // Accepting leaves the entry in place, so a code works for several people, and a second use by
    // the same person reports alreadyMember. No passcode is asked for, but the lobby still
    // applies.
    const auto accept = [this](const QHash<QString, QString> &table, const QString &code, const QString &user) {
        ChatChannel *target = channel(table.value(code.trimmed()));
        if (!target)
            return notFound(QStringLiteral("invitation_not_found"), QStringLiteral("This invitation does not exist"));
        return membership(*target, user, target->member(user) != nullptr);
    };
    on("POST", QStringLiteral("/vesk/invites/:code/accept"),
        [this, accept](const Request &request, const QString &user) {
            // The table is read at each request, not when the route is registered, so codes added
            // later are found.
            return accept(inviteCodes, request.params.value(QStringLiteral("code")), user);
        });
    on("POST", QStringLiteral("/email-invitations/:token/accept"),
        [this, accept](const Request &request, const QString &user) {
            return accept(emailInvitations, request.params.value(QStringLiteral("token")), user);
        });
}

} // namespace vesk::standin

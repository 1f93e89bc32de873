/*
 * Plays the server side of meetings in memory: calls and their tickets, moderation, recordings,
 * breakout rooms and invitations. A request passes the sign-in check in on(), and the routes of a
 * call then go through callFor or hostedCallFor, which find the record and check rights before the
 * handler changes it in place and answers. Call and breakout records are held here, while
 * channels, members and people come from the chat endpoints, which also carry many of the
 * announcements. Recordings finish processing without a timer: their status is brought up to date
 * when a request looks at them.
 */
#include "call_endpoints.h"

#include "chat_wire.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <memory>
#include <optional>

namespace vesk::standin {

using namespace wire;

namespace {

// The call service's failures name their code in "meta.errorCode" ("RECORDING_ALREADY_ACTIVE", ...).
Reply coded(int status, const QString &code, const QString &message)
{
    // Some routes pass lower-case codes such as "channel_not_found" and others upper-case ones
    // such as "CALL_NOT_FOUND"; the code goes out exactly as given, so a client has to match its
    // case.
    return Reply::envelope(status,
        QJsonObject{{QStringLiteral("message"), message},
            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("errorCode"), code}}}});
}

// The roles the role route accepts. The comparison is exact, so "host" in lower case is refused
// with 400.
const QStringList kRoles{
    QStringLiteral("HOST"), QStringLiteral("CO_ORGANIZER"), QStringLiteral("PRESENTER"), QStringLiteral("ATTENDEE")};

// The two roles that count as organisers. hostedCallFor asks this before any moderation, and the
// join route uses it to let people into a locked call; PRESENTER gives no such right.
bool hosts(const QString &role)
{
    return role == QLatin1String("HOST") || role == QLatin1String("CO_ORGANIZER");
}

// A random 64-bit number written in base 36, so the text is at most 13 digits and lower-case
// letters. It serves as the join token of a ticket.
QString secret()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Adds up a person's time over all their stays, up to `at`. Finished stays are already summed in
// secondsBefore; the latest one runs from joinedAt to leftAt, or to `at` while they are still in.
// With 120 seconds from before, a return at 10:00:00 and `at` at 10:01:30, the result is 120 + 90
// = 210.
qint64 secondsIn(const CallParticipant &participant, const QDateTime &at)
{
    const QDateTime until = participant.leftAt.isValid() ? participant.leftAt : at;
    // The lower bound of zero keeps a stay that begins after `at` from taking time away from the
    // earlier stays.
    return participant.secondsBefore + std::max<qint64>(0, participant.joinedAt.secsTo(until));
}

// Sends an empty text as JSON null, so the key stays in the reply and a client can tell "nobody"
// from an identifier.
QJsonValue optionalText(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // The inner quotes are doubled before the outer pair is added, otherwise the outer pair would
    // be doubled too. The text say "hi", now becomes "say ""hi"", now".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Finds a person's entry whether they are still in the call or have left; null means they never
// joined. The pointer leads into the list, so it must not be used after an entry has been appended
// or removed.
CallParticipant *CallRecord::participant(const QString &userId)
{
    for (CallParticipant &entry : participants) {
        if (entry.userId == userId)
            return &entry;
    }
    return nullptr;
}

// Registers every route at once. The handlers keep `this`, so the object must stay at its address
// for as long as the service can call them. Settings such as turnUrls, gatewayRoomBase and
// recordingProcessing are read when they are needed, not here, so they may still be changed after
// construction.
CallEndpoints::CallEndpoints(StandInService &service, IdentityEndpoints &identity, ChatEndpoints &chat)
    : m_service(service), m_identity(identity), m_chat(chat)
{
    registerCalls();
    registerModeration();
    registerRecordings();
    registerBreakouts();
    registerInvitations();
}

// Puts a handler behind the sign-in check. Patterns are given without the /api/v1 prefix, which is
// added here; the handler is copied into the route and receives the user found from the request's
// bearer token.
void CallEndpoints::on(const QByteArray &method, const QString &pattern, Authed handler)
{
    m_service.route(method, QStringLiteral("/api/v1") + pattern, [this, handler](const Request &request) {
        const QString user = m_identity.bearerUser(request);
        // Without a known user the answer is 401 and the handler does not run, so handlers can
        // count on a user identifier that is not empty.
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"), QStringLiteral("Sign in again"));
        return handler(request, user);
    });
}

// One counter serves all prefixes. If it stands at 7, a new call becomes call-7 and the recording
// after it rec-8, so a number is not shared between kinds.
QString CallEndpoints::newId(const QString &prefix)
{
    return QStringLiteral("%1-%2").arg(prefix).arg(m_nextId++);
}

// Searches the records for a running call of the channel and returns the first one met, or null.
// The start route and ringSubscribedMember ask this first to keep one running call per channel;
// startRunningCall does not, so its caller has to see to that.
CallRecord *CallEndpoints::activeCallOf(const QString &channelId)
{
    for (auto &[id, call] : calls) {
        if (call.channelId == channelId && call.running())
            return &call;
    }
    return nullptr;
}

// The gate for routes open to every member of the call's channel, guests included. On null,
// *failure holds the reply to send; otherwise it is left alone. An ended call still passes, so
// attendance and recordings can be read afterwards, and handlers that need a running call must
// check that themselves.
CallRecord *CallEndpoints::callFor(const Request &request, const QString &user, Reply *failure)
{
    const auto found = calls.find(request.params.value(QStringLiteral("id")));
    if (found == calls.end()) {
        *failure = coded(404, QStringLiteral("CALL_NOT_FOUND"), QStringLiteral("No such call"));
        return nullptr;
    }
    CallRecord &call = found->second;
    // Membership is read from the channel on each request rather than from the call's
    // participants, so a person can pass here before ever joining the call.
    const ChatChannel *channel = m_chat.channel(call.channelId);
    if (!channel || !channel->member(user)) {
        *failure = coded(403, QStringLiteral("NOT_A_MEMBER"), QStringLiteral("You are not in this meeting"));
        return nullptr;
    }
    return &call;
}

// The gate for organisers, built on callFor so that its 404 and 403 come first. The right comes
// from the role in the participant entry, not from startedBy: the starter of a call is refused
// until they have joined it. Presence is not asked for, so an organiser who has left can still
// act.
CallRecord *CallEndpoints::hostedCallFor(const Request &request, const QString &user, Reply *failure)
{
    CallRecord *call = callFor(request, user, failure);
    if (!call)
        return nullptr;
    const CallParticipant *me = call->participant(user);
    if (!me || !hosts(me->role)) {
        *failure = coded(403, QStringLiteral("CALL_HOST_ONLY"), QStringLiteral("Only the organisers can do this"));
        return nullptr;
    }
    return call;
}

// Builds what a client needs to enter the gateway's room. Each ticket writes a new token over the
// participant's former one, so the record holds the token of the latest join or refresh only.
QJsonObject CallEndpoints::ticketFor(CallRecord &call, CallParticipant &participant)
{
    participant.joinToken = secret();
    QJsonObject ticket{{QStringLiteral("callId"), call.id}, {QStringLiteral("janusRoomId"), call.janusRoomId},
        {QStringLiteral("janusJoinToken"), participant.joinToken},
        {QStringLiteral("participantUserId"), participant.userId}};
    // Without relays the ticket has no "turn" key at all, rather than one with an empty list.
    if (!turnUrls.isEmpty())
        ticket.insert(QStringLiteral("turn"),
            QJsonObject{{QStringLiteral("urls"), QJsonArray::fromStringList(turnUrls)},
                {QStringLiteral("username"), turnUser}, {QStringLiteral("credential"), turnPassword},
                {QStringLiteral("ttlSeconds"), turnTtlSeconds}});
    return ticket;
}

// Puts a call that is already under way into the records and returns its identifier. Nothing is
// published, unlike the start route. Everyone in `present` joined at `startedAt`, so a start ten
// minutes ago gives them 600 seconds of attendance at once. Leave the starter out of `present` and
// the call has no HOST entry until they join.
QString CallEndpoints::startRunningCall(const QString &channelId, const QString &startedBy, const QStringList &present,
    const QStringList &coOrganizers, const QDateTime &startedAt)
{
    CallRecord call;
    call.id = newId(QStringLiteral("call"));
    call.channelId = channelId;
    call.type = QStringLiteral("VIDEO");
    call.startedBy = startedBy;
    call.coOrganizers = coOrganizers;
    call.startedAt = startedAt;
    // Rooms are handed out in turn from a fixed block. With a base of 1000, a count of 3 and the
    // counter at 0, calls get 1000, 1001, 1002 and then 1000 again. The lower bound of 1 avoids a
    // division by zero when no count is set.
    call.janusRoomId = gatewayRoomBase + (m_nextRoom++ % std::max(1, gatewayRoomCount));
    for (const QString &user : present) {
        CallParticipant participant;
        participant.userId = user;
        // The starter is tested first, so they become HOST even when they are also listed as a
        // co-organiser.
        participant.role = user == startedBy ? QStringLiteral("HOST")
            : coOrganizers.contains(user)    ? QStringLiteral("CO_ORGANIZER")
                                             : QStringLiteral("ATTENDEE");
        participant.joinedAt = startedAt;
        call.participants.append(participant);
    }
    // The identifier is copied out first because the record is moved into the map on the next line
    // and can no longer be read here.
    const QString id = call.id;
    calls.emplace(id, std::move(call));
    return id;
}

// Tells those watching one call that a hand went up or down. For channel c1 and call-7 the topic
// is /topic/channel.c1.calls.call-7.state. The frame names the flag "handRaised", whereas the
// participants list and the raise-hand reply name it "raiseHand".
void CallEndpoints::announceHand(const CallRecord &call, const CallParticipant &participant)
{
    const QJsonObject frame{{QStringLiteral("callId"), call.id}, {QStringLiteral("userId"), participant.userId},
        {QStringLiteral("mediaState"), QJsonObject{{QStringLiteral("handRaised"), participant.raiseHand}}}};
    m_service.realtime()->push("/topic/channel." + call.channelId.toUtf8() + ".calls." + call.id.toUtf8() + ".state",
        QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// Goes to the topic for all calls of the channel, not to the call's own state topic, so the frame
// has to name the call in "callId".
void CallEndpoints::announceReaction(const CallRecord &call, const QString &user, const QString &emoji)
{
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("REACTION")}, {QStringLiteral("callId"), call.id},
        {QStringLiteral("actorUserId"), user},
        {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("emoji"), emoji}}}};
    m_service.realtime()->push(
        "/topic/channel." + call.channelId.toUtf8() + ".calls", QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// Marks the call as over, announces it, sends everyone out and stops what is being recorded. One
// instant is taken for all of it, so the end of the call, the last departures and the recordings'
// lengths agree. If the channel is gone, the announcement is skipped and the rest still happens.
void CallEndpoints::endCall(CallRecord &call)
{
    const QDateTime at = now();
    call.endedAt = at;
    if (ChatChannel *channel = m_chat.channel(call.channelId))
        m_chat.publish(*channel, QStringLiteral("CALL_ENDED"), QJsonObject{{QStringLiteral("callId"), call.id}});
    for (CallParticipant &participant : call.participants) {
        // Those who left earlier keep their own time of leaving, otherwise their attendance would
        // grow to the end of the call.
        if (participant.present())
            participant.leftAt = at;
    }
    for (CallRecordingRecord &recording : call.recordings) {
        if (recording.status == QLatin1String("RECORDING"))
            stopRecording(recording, at);
    }
}

// Fixes the recording's length and chooses the next status. With a processing time of 3000 ms, a
// stop at 10:00:00 gives PROCESSING and readyAt 10:00:03; with none it is READY at once. Callers
// must check that the recording is running, as that is not tested here.
void CallEndpoints::stopRecording(CallRecordingRecord &recording, const QDateTime &at) const
{
    recording.durationSeconds = recording.startedAt.secsTo(at);
    if (recordingProcessing.count() > 0) {
        recording.status = QStringLiteral("PROCESSING");
        recording.readyAt = at.addMSecs(recordingProcessing.count());
    } else {
        recording.status = QStringLiteral("READY");
    }
}

// Turns PROCESSING into READY for recordings whose time has come, the exact moment included. As no
// timer does this, a route that shows or tests a status has to call it first, or it would work
// with an old one.
void CallEndpoints::settleRecordings(CallRecord &call, const QDateTime &at)
{
    for (CallRecordingRecord &recording : call.recordings) {
        if (recording.status == QLatin1String("PROCESSING") && recording.readyAt.isValid() && recording.readyAt <= at)
            recording.status = QStringLiteral("READY");
    }
}

// The routes of a call's life: start, join, refresh, leave, decline and end, then what can be read
// about it. Handlers change the record through the pointer from callFor, so there is no separate
// step to save it.
void CallEndpoints::registerCalls()
{
    // The relays a member may test before a call: those of the tickets (`turnUrls`), none without.
    on("GET", QStringLiteral("/vesk/turn-credentials"), [this](const Request &, const QString &) {
        // The list is sent even when it is empty, and there is no "ttlSeconds", unlike in the
        // "turn" part of a ticket.
        return Reply::json(QJsonObject{{QStringLiteral("urls"), QJsonArray::fromStringList(turnUrls)},
            {QStringLiteral("username"), turnUser}, {QStringLiteral("credential"), turnPassword}});
    });
    // The channel itself, for a meeting route that names a channel this client has not listed.
    on("GET", QStringLiteral("/channels/:c"), [this](const Request &request, const QString &user) {
        const ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        if (!channel->member(user))
            return coded(403, QStringLiteral("not_a_member"), QStringLiteral("You are not in this conversation"));
        return Reply::json(m_chat.channelJson(*channel, user));
    });

    on("POST", QStringLiteral("/channels/:c/calls"), [this](const Request &request, const QString &user) {
        ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        // Guests cannot start a call, yet they can join one that runs, as callFor asks for
        // membership alone.
        if (!channel->member(user) || channel->member(user)->guest)
            return coded(403, QStringLiteral("NOT_A_MEMBER"), QStringLiteral("You are not in this conversation"));
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        const QString type = body.value(QStringLiteral("type")).toString();
        // A missing type reads as an empty text and is refused here as well.
        if (type != QLatin1String("VIDEO") && type != QLatin1String("AUDIO"))
            return coded(400, QStringLiteral("INVALID_CALL_TYPE"), QStringLiteral("A call is VIDEO or AUDIO"));
        // Keeps one running call per channel. It comes before newId and the room counter, so a
        // refused start uses up neither an identifier nor a room.
        if (activeCallOf(channel->id))
            return coded(409, QStringLiteral("CALL_ALREADY_ACTIVE"), QStringLiteral("A call already runs here"));
        // The starter is recorded in startedBy but not as a participant. They get their HOST entry
        // when they join, so the participants list of a new call is empty.
        CallRecord call;
        call.id = newId(QStringLiteral("call"));
        call.channelId = channel->id;
        call.type = type;
        call.startedBy = user;
        call.startedAt = now();
        call.janusRoomId = gatewayRoomBase + (m_nextRoom++ % std::max(1, gatewayRoomCount));
        const QString id = call.id;
        calls.emplace(id, std::move(call));
        m_chat.publish(*channel, QStringLiteral("CALL_STARTED"),
            QJsonObject{
                {QStringLiteral("callId"), id}, {QStringLiteral("type"), type}, {QStringLiteral("actorUserId"), user}});
        // The start time is read back from the map because the local record was moved into it
        // above.
        return Reply::json(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), type},
                               {QStringLiteral("startedAt"), instant(calls.at(id).startedAt)}},
            201);
    });

    on("GET", QStringLiteral("/channels/:c/calls/active"), [this](const Request &request, const QString &user) {
        const ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        if (!channel->member(user))
            return coded(403, QStringLiteral("not_a_member"), QStringLiteral("You are not in this conversation"));
        const CallRecord *call = activeCallOf(channel->id);
        // No running call is an ordinary answer here, 204 without a body, and not a 404.
        if (!call)
            return Reply::empty(204);
        return Reply::json(QJsonObject{{QStringLiteral("id"), call->id}, {QStringLiteral("type"), call->type},
            {QStringLiteral("startedAt"), instant(call->startedAt)}, {QStringLiteral("locked"), call->locked},
            {QStringLiteral("spotlightUserId"), optionalText(call->spotlightUserId)}});
    });

    // The order of the checks decides the answer: an ended call comes first, then a ban, then the
    // lock. As the ban is tested before the role, an organiser who was kicked out is also kept
    // out.
    on("POST", QStringLiteral("/calls/:id/join"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        if (!call->running())
            return coded(410, QStringLiteral("CALL_ENDED"), QStringLiteral("This call has ended"));
        if (call->bans.contains(user))
            return coded(403, QStringLiteral("CALL_BANNED"), QStringLiteral("You were removed from this call"));
        // An organiser is someone who started the call, was named co-organiser, or got such a role
        // during an earlier stay. The starter therefore passes the lock even if their role has
        // been lowered since.
        CallParticipant *participant = call->participant(user);
        const bool host
            = call->startedBy == user || call->coOrganizers.contains(user) || (participant && hosts(participant->role));
        if (call->locked && !host)
            return coded(403, QStringLiteral("CALL_LOCKED"), QStringLiteral("The meeting is locked"));
        if (!participant) {
            CallParticipant joined;
            joined.userId = user;
            joined.role = call->startedBy == user   ? QStringLiteral("HOST")
                : call->coOrganizers.contains(user) ? QStringLiteral("CO_ORGANIZER")
                                                    : QStringLiteral("ATTENDEE");
            joined.joinedAt = now();
            call->participants.append(joined);
            // The pointer is taken after the append, since it has to lead to the entry in the list
            // and not to the local copy.
            participant = &call->participants.last();
        } else if (!participant->present()) {
            // The time so far must be summed before joinedAt and leftAt are reset, since secondsIn
            // reads both. After a stay from 10:00 to 10:05, a return at 10:20 stores 300; at 10:30
            // the total is 300 + 600 = 900. Role, mute flags and a raised hand are kept from the
            // earlier stay.
            participant->secondsBefore = secondsIn(*participant, now());
            participant->joinedAt = now();
            participant->leftAt = QDateTime();
        }
        // Someone who joins while already present changes nothing in their times and gets a ticket
        // with a new token.
        return Reply::json(ticketFor(*call, *participant));
    });

    on("POST", QStringLiteral("/calls/:id/refresh-credentials"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        CallParticipant *participant = call->participant(user);
        // This gives a new ticket to someone in the call and does not bring anyone back. A person
        // who left or was kicked has leftAt set, so they are refused here and must go through join
        // and its checks.
        if (!call->running() || !participant || !participant->present())
            return coded(403, QStringLiteral("NOT_IN_CALL"), QStringLiteral("Join the call first"));
        return Reply::json(ticketFor(*call, *participant));
    });

    on("POST", QStringLiteral("/calls/:id/leave"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        CallParticipant *participant = call->participant(user);
        // A second leave does not move the time of the first one.
        if (participant && participant->present())
            participant->leftAt = now();
        // The last one out ends the call.
        if (call->running()
            && std::none_of(call->participants.cbegin(), call->participants.cend(),
                [](const CallParticipant &entry) { return entry.present(); }))
            endCall(*call);
        // The answer is the same for someone who was not in the call. The check above looks at
        // everyone's presence and also holds for an empty list, so a leave on a running call that
        // nobody has joined ends it.
        return Reply::empty(204);
    });

    on("POST", QStringLiteral("/calls/:id/decline"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // Declining is only noted, once per person; the call goes on and no frame is sent.
        if (!call->declined.contains(user))
            call->declined.append(user);
        return Reply::empty(204);
    });

    on("POST", QStringLiteral("/calls/:id/end"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = hostedCallFor(request, user, &failure);
        if (!call)
            return failure;
        // Ends the call for everybody, whoever is still in it, whereas leave does so only when
        // nobody is left.
        endCall(*call);
        return Reply::empty(204);
    });

    on("GET", QStringLiteral("/calls/:id/snapshot"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // The flag is worked out from the recordings, so it needs no upkeep: it drops as soon as a
        // recording is stopped, even while that one is still processing.
        const bool recording = std::any_of(call->recordings.cbegin(), call->recordings.cend(),
            [](const CallRecordingRecord &entry) { return entry.status == QLatin1String("RECORDING"); });
        return Reply::json(
            QJsonObject{{QStringLiteral("callId"), call->id}, {QStringLiteral("recordingEnabled"), recording},
                {QStringLiteral("spotlightUserId"), optionalText(call->spotlightUserId)}});
    });

    on("GET", QStringLiteral("/calls/:id/participants"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        QJsonArray list;
        // Lists those who have left as well; a null "leftAt" marks the people still in the call.
        // std::as_const keeps the loop from detaching the shared list.
        for (const CallParticipant &entry : std::as_const(call->participants)) {
            list.append(QJsonObject{{QStringLiteral("userId"), entry.userId},
                {QStringLiteral("displayName"), m_chat.people.value(entry.userId).name()},
                {QStringLiteral("role"), entry.role}, {QStringLiteral("joinedAt"), instant(entry.joinedAt)},
                {QStringLiteral("leftAt"), instantOrNull(entry.leftAt)},
                {QStringLiteral("mediaState"),
                    QJsonObject{{QStringLiteral("audioMuted"), entry.audioMuted},
                        {QStringLiteral("videoOff"), entry.videoOff},
                        {QStringLiteral("screenSharing"), entry.screenSharing},
                        {QStringLiteral("raiseHand"), entry.raiseHand}}}});
        }
        return Reply::json(list);
    });

    on("GET", QStringLiteral("/calls/:id/attendance"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // While the call runs, time is counted up to now. Afterwards it is counted up to the end,
        // so the list gives the same figures however late it is read.
        const QDateTime at = call->running() ? now() : call->endedAt;
        QJsonArray list;
        for (const CallParticipant &entry : std::as_const(call->participants)) {
            list.append(QJsonObject{{QStringLiteral("userId"), entry.userId},
                {QStringLiteral("displayName"), m_chat.people.value(entry.userId).name()},
                {QStringLiteral("role"), entry.role}, {QStringLiteral("durationSeconds"), secondsIn(entry, at)}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("callId"), call->id}, {QStringLiteral("participants"), list}});
    });

    on("GET", QStringLiteral("/calls/:id/participants/download"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // Uses the same end point as the attendance route, so the durations in the file and in
        // that list are worked out alike.
        const QDateTime at = call->running() ? now() : call->endedAt;
        QString csv = QStringLiteral("userId,displayName,role,joinedAt,leftAt,durationSeconds\n");
        for (const CallParticipant &entry : std::as_const(call->participants)) {
            // Only the identifier and the name go through csvField; the role comes from a fixed
            // set of words and the rest are times and numbers. Someone still in the call gets an
            // empty leftAt, which shows as two commas in a row.
            csv += QStringList{csvField(entry.userId), csvField(m_chat.people.value(entry.userId).name()), entry.role,
                       instant(entry.joinedAt), entry.leftAt.isValid() ? instant(entry.leftAt) : QString(),
                       QString::number(secondsIn(entry, at))}
                       .join(QLatin1Char(','))
                + QLatin1Char('\n');
        }
        return Reply::text(csv.toUtf8(), 200, "text/csv; charset=utf-8");
    });
}

// The routes with which organisers steer a call, followed by raising a hand, reacting and ringing,
// which go through callFor and so are open to other members too.
void CallEndpoints::registerModeration()
{
    // Acts on a participant of a call the acting member hosts.
    const auto onParticipant = [this](const QByteArray &method, const QString &pattern,
                                   std::function<Reply(CallRecord &, CallParticipant &, const Request &)> act) {
        // `act` is captured by value because onParticipant and its arguments are gone by the time
        // a request arrives.
        on(method, pattern, [this, act](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = hostedCallFor(request, user, &failure);
            if (!call)
                return failure;
            // The target is looked up among all entries, so an organiser can still change the role
            // of someone who has left. A channel member who never joined gives 404.
            CallParticipant *target = call->participant(request.params.value(QStringLiteral("u")));
            if (!target)
                return coded(404, QStringLiteral("PARTICIPANT_NOT_FOUND"), QStringLiteral("Not in this call"));
            return act(*call, *target, request);
        });
    };
    onParticipant("POST", QStringLiteral("/calls/:id/participants/:u/mute"),
        [](CallRecord &, CallParticipant &target, const Request &) {
            // Only the flag in the record changes, which clients see through the participants
            // list; no frame is pushed.
            target.audioMuted = true;
            return Reply::empty(204);
        });
    onParticipant("POST", QStringLiteral("/calls/:id/participants/:u/unmute"),
        [](CallRecord &, CallParticipant &target, const Request &) {
            target.audioMuted = false;
            return Reply::empty(204);
        });
    // Sends the person out and bans them in one step. Join then answers CALL_BANNED until the ban
    // is lifted, and refresh-credentials refuses them because they are no longer present.
    onParticipant("POST", QStringLiteral("/calls/:id/participants/:u/kick"),
        [](CallRecord &call, CallParticipant &target, const Request &) {
            // Keeps the real time of leaving for someone who had already gone, so their attendance
            // does not grow.
            if (target.present())
                target.leftAt = now();
            // Each person is listed once, which lets the unban route get by with removing a single
            // entry.
            if (!call.bans.contains(target.userId))
                call.bans.append(target.userId);
            return Reply::empty(204);
        });
    onParticipant("PUT", QStringLiteral("/calls/:id/participants/:u/role"),
        [](CallRecord &, CallParticipant &target, const Request &request) {
            const QString role = request.json().toObject().value(QStringLiteral("role")).toString();
            // A body without a role gives an empty text, which is not in the list and is refused
            // as well.
            if (!kRoles.contains(role))
                return coded(400, QStringLiteral("INVALID_ROLE"), QStringLiteral("Unknown role"));
            // The new role counts from the next request on, because hostedCallFor reads it afresh
            // each time. Organisers can also change their own role and lose their rights that way.
            target.role = role;
            return Reply::json(QJsonObject{{QStringLiteral("userId"), target.userId}, {QStringLiteral("role"), role}});
        });
    onParticipant("POST", QStringLiteral("/calls/:id/participants/:u/spotlight"),
        [](CallRecord &call, CallParticipant &target, const Request &) {
            // There is one spotlight per call, so this replaces whoever had it.
            call.spotlightUserId = target.userId;
            return Reply::empty(204);
        });
    on("DELETE", QStringLiteral("/calls/:id/spotlight"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = hostedCallFor(request, user, &failure);
        if (!call)
            return failure;
        // An empty identifier stands for no spotlight; the snapshot and the active-call reply then
        // show null.
        call->spotlightUserId.clear();
        return Reply::empty(204);
    });
    // PUT locks and DELETE unlocks with the same handler. `lock` is captured by value, since each
    // turn of the loop registers a route with its own setting.
    for (const char *method : {"PUT", "DELETE"}) {
        const bool lock = QByteArray(method) == "PUT";
        on(method, QStringLiteral("/calls/:id/lock"), [this, lock](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = hostedCallFor(request, user, &failure);
            if (!call)
                return failure;
            // The lock is tested on joining alone: people in the call stay, but one who leaves a
            // locked call gets back in only as an organiser.
            call->locked = lock;
            return Reply::json(QJsonObject{{QStringLiteral("locked"), call->locked}});
        });
    }
    on("GET", QStringLiteral("/calls/:id/bans"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = hostedCallFor(request, user, &failure);
        if (!call)
            return failure;
        QJsonArray list;
        for (const QString &banned : std::as_const(call->bans))
            list.append(QJsonObject{{QStringLiteral("userId"), banned}});
        return Reply::json(list);
    });
    on("DELETE", QStringLiteral("/calls/:id/participants/:u/ban"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = hostedCallFor(request, user, &failure);
        if (!call)
            return failure;
        // Lifting a ban does not bring the person back; they have to join again, and their old
        // entry, with its time and role, is then taken up. An identifier that is not on the list
        // gives 404.
        if (!call->bans.removeOne(request.params.value(QStringLiteral("u"))))
            return coded(404, QStringLiteral("BAN_NOT_FOUND"), QStringLiteral("Nobody by that name is banned"));
        return Reply::empty(204);
    });

    on("POST", QStringLiteral("/calls/:id/raise-hand"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        CallParticipant *me = call->participant(user);
        if (!me || !me->present())
            return coded(403, QStringLiteral("NOT_IN_CALL"), QStringLiteral("Join the call first"));
        // Each request flips the flag and the body is not read, so sending the same request twice
        // puts the hand down again.
        me->raiseHand = !me->raiseHand;
        announceHand(*call, *me);
        return Reply::json(QJsonObject{{QStringLiteral("raiseHand"), me->raiseHand}});
    });
    on("POST", QStringLiteral("/calls/:id/reactions"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        const QString emoji = request.json().toObject().value(QStringLiteral("emoji")).toString();
        // The size counts UTF-16 units, not visible characters. A family emoji of four people
        // takes 4 × 2 units and three joiners, 11 in all, and so fits within 16. Whether the text
        // really is an emoji is not tested.
        if (emoji.isEmpty() || emoji.size() > 16)
            return coded(400, QStringLiteral("INVALID_REACTION"), QStringLiteral("A reaction is one emoji"));
        // Reactions are kept in order with their sender. Unlike raise-hand, this route does not
        // ask the sender to be in the call.
        call->reactions.append({user, emoji});
        announceReaction(*call, user, emoji);
        return Reply::empty(204);
    });
    on("POST", QStringLiteral("/calls/:id/ring"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // A missing or malformed list is refused as a whole, while a single identifier that cannot
        // be rung is passed over below without an error.
        const QJsonValue ids = request.json().toObject().value(QStringLiteral("userIds"));
        if (!isStringList(ids))
            return coded(400, QStringLiteral("INVALID_USERS"), QStringLiteral("userIds is a list of identifiers"));
        const ChatChannel *channel = m_chat.channel(call->channelId);
        int rung = 0;
        for (const QString &id : strings(ids)) {
            const CallParticipant *in = call->participant(id);
            // Only members who are not in the call already, and never the caller.
            if (id == user || (in && in->present()) || !channel || !channel->member(id) || call->rung.contains(id))
                continue;
            // Noting the person here lets the test above pass over repeats, in this list and in
            // later requests. If a rings with the list a, b, b, c while c is in the call, only the
            // first b is rung and the reply says 1.
            call->rung.append(id);
            ++rung;
            // The frame goes to that person's own queue and not to the channel's topic, so the
            // other members do not ring.
            m_chat.pushToUser(id, "/user/queue/calls", QStringLiteral("CALL_RINGING"),
                QJsonObject{{QStringLiteral("callId"), call->id}, {QStringLiteral("channelId"), call->channelId},
                    {QStringLiteral("actorUserId"), user}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("rung"), rung}});
    });
}

// A recording goes from RECORDING to PROCESSING, READY and at last STORED, or straight to READY
// when no processing time is set. Starting, stopping, storing, sharing and deleting belong to
// organisers; listing recordings and giving consent are open to every member.
void CallEndpoints::registerRecordings()
{
    // The result points into the call's list, so it must not be used once a recording has been
    // added or removed.
    const auto recordingOf = [](CallRecord &call, const Request &request) -> CallRecordingRecord * {
        for (CallRecordingRecord &entry : call.recordings) {
            if (entry.id == request.params.value(QStringLiteral("r")))
                return &entry;
        }
        return nullptr;
    };
    const auto recordingJson = [](const CallRecordingRecord &entry) {
        QJsonObject json{{QStringLiteral("id"), entry.id}, {QStringLiteral("status"), entry.status},
            {QStringLiteral("startedAt"), instant(entry.startedAt)}};
        // A negative length stands for a recording that has not been stopped yet; the key is then
        // left out.
        if (entry.durationSeconds >= 0)
            json.insert(QStringLiteral("durationSeconds"), entry.durationSeconds);
        if (!entry.sharedMessageId.isEmpty())
            json.insert(QStringLiteral("sharedMessageId"), entry.sharedMessageId);
        return json;
    };

    on("GET", QStringLiteral("/calls/:id/recordings"),
        [this, recordingJson](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = callFor(request, user, &failure);
            if (!call)
                return failure;
            // Brings finished processing up to date first, so a client that asks again and again
            // sees READY once the time has passed.
            settleRecordings(*call, now());
            QJsonArray list;
            for (const CallRecordingRecord &entry : std::as_const(call->recordings))
                list.append(recordingJson(entry));
            return Reply::json(list);
        });
    on("POST", QStringLiteral("/calls/:id/recordings"),
        [this, recordingJson](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = hostedCallFor(request, user, &failure);
            if (!call)
                return failure;
            if (!call->running())
                return coded(410, QStringLiteral("CALL_ENDED"), QStringLiteral("This call has ended"));
            // Only a running recording blocks a new one; earlier ones may still be processing.
            if (std::any_of(call->recordings.cbegin(), call->recordings.cend(),
                    [](const CallRecordingRecord &entry) { return entry.status == QLatin1String("RECORDING"); }))
                return coded(
                    409, QStringLiteral("RECORDING_ALREADY_ACTIVE"), QStringLiteral("A recording already runs"));
            // Consent matters only after an organiser has asked for it, and only from people in
            // the call at this moment. With a and b present, c gone and only a agreed, the answer
            // is 409 until b agrees; c is not waited for. Later joins are not checked against a
            // recording that already runs.
            if (call->consentRequired) {
                for (const CallParticipant &entry : std::as_const(call->participants)) {
                    if (entry.present() && !call->consented.contains(entry.userId))
                        return coded(409, QStringLiteral("RECORDING_CONSENT_REQUIRED"),
                            QStringLiteral("Everyone must agree to be recorded"));
                }
            }
            // The status is not set here and so comes from the record type's own default. The test
            // for an active recording above works only if that default is RECORDING.
            CallRecordingRecord recording;
            recording.id = newId(QStringLiteral("rec"));
            recording.startedAt = now();
            call->recordings.append(recording);
            return Reply::json(recordingJson(recording), 201);
        });
    // One pattern serves stop, store and share-chat. The recording is looked up before the action
    // is read, so an unknown recording is reported ahead of an unknown action.
    on("POST", QStringLiteral("/calls/:id/recordings/:r/:action"),
        [this, recordingOf, recordingJson](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = hostedCallFor(request, user, &failure);
            if (!call)
                return failure;
            // Must come before the status is read below, or a recording whose processing has just
            // ended would be refused as not ready.
            settleRecordings(*call, now());
            CallRecordingRecord *recording = recordingOf(*call, request);
            if (!recording)
                return coded(404, QStringLiteral("RECORDING_NOT_FOUND"), QStringLiteral("No such recording"));
            const QString action = request.params.value(QStringLiteral("action"));
            const bool recordingNow = recording->status == QLatin1String("RECORDING");
            if (action == QLatin1String("stop")) {
                if (!recordingNow)
                    return coded(409, QStringLiteral("RECORDING_NOT_ACTIVE"), QStringLiteral("Not recording"));
                stopRecording(*recording, now());
            } else if (action == QLatin1String("store") || action == QLatin1String("share-chat")) {
                // READY and STORED both pass, so a recording can be stored and shared in either
                // order.
                if (recordingNow || recording->status == QLatin1String("PROCESSING"))
                    return coded(
                        409, QStringLiteral("RECORDING_NOT_READY"), QStringLiteral("Stop the recording first"));
                if (action == QLatin1String("store")) {
                    recording->status = QStringLiteral("STORED");
                } else if (ChatChannel *channel = m_chat.channel(call->channelId)) {
                    // The message is posted in the name of the organiser who shares and carries
                    // the recording's identifier. Its own identifier is kept on the recording, so
                    // message and recording point to each other and later listings show
                    // "sharedMessageId".
                    const ChatMessageRecord &posted
                        = m_chat.post(*channel, user, QStringLiteral("Recording of the meeting"),
                            QStringLiteral("TEXT"), QJsonObject{{QStringLiteral("recordingId"), recording->id}});
                    recording->sharedMessageId = posted.id;
                }
            } else {
                return coded(404, QStringLiteral("not_found"), QStringLiteral("No such action"));
            }
            return Reply::json(recordingJson(*recording));
        });
    on("DELETE", QStringLiteral("/calls/:id/recordings/:r"),
        [this, recordingOf](const Request &request, const QString &user) {
            Reply failure;
            CallRecord *call = hostedCallFor(request, user, &failure);
            if (!call)
                return failure;
            CallRecordingRecord *recording = recordingOf(*call, request);
            if (!recording)
                return coded(404, QStringLiteral("RECORDING_NOT_FOUND"), QStringLiteral("No such recording"));
            // The identifier is copied because `recording` points into the list that removeIf is
            // about to rearrange; comparing through the pointer could read another entry halfway
            // through.
            const QString id = recording->id;
            call->recordings.removeIf([&](const CallRecordingRecord &entry) { return entry.id == id; });
            return Reply::empty(204);
        });
    on("POST", QStringLiteral("/calls/:id/consent/request"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = hostedCallFor(request, user, &failure);
        if (!call)
            return failure;
        // From now on each start of a recording in this call checks for consent. Agreements given
        // before the request still count, as the set is not emptied.
        call->consentRequired = true;
        // Whoever asks for consent has agreed by asking, so they need not answer their own
        // request.
        call->consented.insert(user);
        return Reply::empty(204);
    });
    on("POST", QStringLiteral("/calls/:id/consent"), [this](const Request &request, const QString &user) {
        Reply failure;
        CallRecord *call = callFor(request, user, &failure);
        if (!call)
            return failure;
        // Agreeing twice changes nothing, and a member may agree before anyone has asked.
        call->consented.insert(user);
        return Reply::empty(204);
    });
}

// Breakout rooms hang on the channel, one set for each, and need no running call. The helpers
// below are copied into the handlers because they are locals that end with this method; the ones
// that can fail return null and fill in the reply to send.
void CallEndpoints::registerBreakouts()
{
    const auto configJson = [](const BreakoutRecord &record) {
        QJsonArray rooms;
        for (qsizetype index = 0; index < record.rooms.size(); ++index) {
            const BreakoutRoomRecord &room = record.rooms.at(index);
            // "index" is the room's position counted from zero. The attendees route takes these
            // same numbers to say who goes where.
            rooms.append(QJsonObject{{QStringLiteral("roomId"), room.roomId}, {QStringLiteral("name"), room.name},
                {QStringLiteral("index"), index},
                {QStringLiteral("assignedUserIds"), QJsonArray::fromStringList(room.assigned)}});
        }
        // The requests are kept as a set, whose order is not fixed; sorting makes equal states
        // give equal replies.
        QStringList assistance = record.assistance.values();
        assistance.sort();
        return QJsonObject{{QStringLiteral("mode"), record.mode}, {QStringLiteral("status"), record.running ? 1 : 0},
            {QStringLiteral("rooms"), rooms},
            {QStringLiteral("assistanceRequests"), QJsonArray::fromStringList(assistance)}};
    };
    // The channel of ":c" for a member; `manage` asks for its owners and admins.
    const auto channelOf
        = [this](const Request &request, const QString &user, bool manage, Reply *failure) -> ChatChannel * {
        ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel) {
            *failure = coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
            return nullptr;
        }
        // The role meant here is the one in the channel, not the one in a call, so a call's HOST
        // needs to be a manager of the channel to set up rooms. A stranger and a member without
        // that right get the same answer.
        const ChatMember *member = channel->member(user);
        if (!member || (manage && !isManager(member->role))) {
            *failure = coded(403, QStringLiteral("BREAKOUT_FORBIDDEN"), QStringLiteral("Only organisers can do this"));
            return nullptr;
        }
        return channel;
    };
    const auto configured = [this](const QString &channelId, Reply *failure) -> BreakoutRecord * {
        const auto found = breakouts.find(channelId);
        if (found == breakouts.end()) {
            *failure = coded(404, QStringLiteral("BREAKOUT_NOT_CONFIGURED"), QStringLiteral("No breakout rooms"));
            return nullptr;
        }
        // Turns the iterator into a plain pointer to the stored record. It holds only until the
        // container changes, so it is fetched again for each request.
        return &*found;
    };

    on("GET", QStringLiteral("/channels/:c/breakout-rooms"),
        [channelOf, configured, configJson](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *channel = channelOf(request, user, false, &failure);
            // configured runs only when the channel was found; otherwise there would be no
            // identifier to look up, and `failure` keeps the first reason.
            BreakoutRecord *record = channel ? configured(channel->id, &failure) : nullptr;
            return record ? Reply::json(configJson(*record)) : failure;
        });
    on("POST", QStringLiteral("/channels/:c/breakout-rooms"),
        [this, channelOf, configJson](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *channel = channelOf(request, user, true, &failure);
            if (!channel)
                return failure;
            const QJsonObject body = request.json().toObject();
            // A value that is missing or not a number reads as 0, which the range check below
            // refuses.
            const int mode = body.value(QStringLiteral("mode")).toInt();
            const int count = body.value(QStringLiteral("count")).toInt();
            if (mode < 1 || mode > 3 || count < 1 || count > 50)
                return coded(400, QStringLiteral("INVALID_BREAKOUT"), QStringLiteral("Mode 1 to 3, 1 to 50 rooms"));
            // Creates the set on first use and otherwise edits the present one, so rooms that
            // remain keep their people. This comes after the checks, so a bad request leaves no
            // empty set behind.
            BreakoutRecord &record = breakouts[channel->id];
            record.mode = mode;
            while (record.rooms.size() < count) {
                // Positions start at 0 but names at 1. If channel c1 has two rooms and four are
                // asked for, c1-room-3 "Room 3" and c1-room-4 "Room 4" are added.
                const qsizetype index = record.rooms.size();
                record.rooms.append(BreakoutRoomRecord{QStringLiteral("%1-room-%2").arg(channel->id).arg(index + 1),
                    QStringLiteral("Room %1").arg(index + 1), {}});
            }
            // Rooms go from the end, so the others keep their numbers. The request for help of a
            // removed room goes with it, otherwise the reply would list a room that no longer
            // exists.
            while (record.rooms.size() > count)
                record.assistance.remove(record.rooms.takeLast().roomId);
            // Automatic mode spreads the members who are not organisers over the rooms in turn.
            if (mode == 2) {
                int next = 0;
                // Everyone is taken out first, so repeating the request does not list people
                // twice.
                for (BreakoutRoomRecord &room : record.rooms)
                    room.assigned.clear();
                for (const ChatMember &member : std::as_const(channel->members)) {
                    // `next` moves on for non-managers alone, so organisers leave no gaps. Five
                    // members m1 to m5 and two rooms give m1, m3, m5 in the first and m2, m4 in
                    // the second. The remainder is a valid position because the loops above left
                    // exactly `count` rooms.
                    if (!isManager(member.role))
                        record.rooms[next++ % count].assigned.append(member.userId);
                }
            }
            return Reply::json(configJson(record));
        });
    // Registers two fixed paths with one handler that differs only in `start`.
    for (const char *action : {"start", "stop"}) {
        const bool start = QByteArray(action) == "start";
        on("POST", QStringLiteral("/channels/:c/breakout-rooms/") + QLatin1String(action),
            [channelOf, configured, configJson, start](const Request &request, const QString &user) {
                Reply failure;
                ChatChannel *channel = channelOf(request, user, true, &failure);
                BreakoutRecord *record = channel ? configured(channel->id, &failure) : nullptr;
                if (!record)
                    return failure;
                // Stopping closes the rooms but keeps them and their people, so a later start goes
                // on with the same arrangement. Open requests for help are dropped.
                record->running = start;
                if (!start)
                    record->assistance.clear();
                return Reply::json(configJson(*record));
            });
    }
    on("POST", QStringLiteral("/channels/:c/breakout-rooms/attendees"),
        [channelOf, configured, configJson](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *channel = channelOf(request, user, true, &failure);
            BreakoutRecord *record = channel ? configured(channel->id, &failure) : nullptr;
            if (!record)
                return failure;
            // Maps a user identifier to a room's position: {"u1": 0, "u2": 1} puts u1 in the first
            // room and u2 in the second.
            const QJsonValue assignments = request.json().toObject().value(QStringLiteral("assignments"));
            if (!assignments.isObject())
                return coded(400, QStringLiteral("INVALID_ASSIGNMENTS"), QStringLiteral("assignments is an object"));
            const QJsonObject map = assignments.toObject();
            // All entries are checked before any is applied, so one unknown member or room leaves
            // every assignment as it was.
            for (auto it = map.begin(); it != map.end(); ++it) {
                // A value that is not a whole number becomes -1 and is refused, instead of
                // counting as room 0.
                const int index = it.value().toInt(-1);
                if (!channel->member(it.key()) || index < 0 || index >= record->rooms.size())
                    return coded(400, QStringLiteral("INVALID_ASSIGNMENTS"), QStringLiteral("Unknown member or room"));
            }
            // Each named person is taken out of all rooms before being added to the new one, so
            // they are in one room at a time. People who are not named stay where they are.
            for (auto it = map.begin(); it != map.end(); ++it) {
                for (BreakoutRoomRecord &room : record->rooms)
                    room.assigned.removeAll(it.key());
                record->rooms[it.value().toInt()].assigned.append(it.key());
            }
            return Reply::json(configJson(*record));
        });
    // A member's own actions in a running set of rooms.
    const auto roomAction
        = [this, channelOf, configured, configJson](const QByteArray &method, const QString &suffix,
              std::function<std::optional<Reply>(BreakoutRecord &, BreakoutRoomRecord &, const QString &user)> act) {
              // The action becomes the last part of the path, as in
              // /channels/c1/breakout-rooms/c1-room-2/switch.
              on(method, QStringLiteral("/channels/:c/breakout-rooms/:r/") + suffix,
                  [channelOf, configured, configJson, act](const Request &request, const QString &user) {
                      Reply failure;
                      ChatChannel *channel = channelOf(request, user, false, &failure);
                      BreakoutRecord *record = channel ? configured(channel->id, &failure) : nullptr;
                      if (!record)
                          return failure;
                      for (BreakoutRoomRecord &room : record->rooms) {
                          if (room.roomId == request.params.value(QStringLiteral("r"))) {
                              // Tested only once the room is found, so an unknown room gives 404
                              // even while the rooms are closed.
                              if (!record->running)
                                  return coded(
                                      409, QStringLiteral("BREAKOUT_NOT_RUNNING"), QStringLiteral("Rooms are closed"));
                              // Nothing from the action: it went through, and the rooms as they are now answer.
                              const std::optional<Reply> refusal = act(*record, room, user);
                              return refusal ? *refusal : Reply::json(configJson(*record));
                          }
                      }
                      return coded(404, QStringLiteral("ROOM_NOT_FOUND"), QStringLiteral("No such room"));
                  });
          };
    roomAction("POST", QStringLiteral("switch"),
        [](BreakoutRecord &record, BreakoutRoomRecord &room, const QString &user) -> std::optional<Reply> {
            // In mode 1 members may only choose a room they were already put in; in modes 2 and 3
            // any room is open to them.
            if (record.mode == 1 && !room.assigned.contains(user))
                return coded(403, QStringLiteral("BREAKOUT_SWITCH_FORBIDDEN"), QStringLiteral("Rooms are assigned"));
            // The chosen room is cleared of the user as well, so switching to the room one is
            // already in does not list them twice.
            for (BreakoutRoomRecord &other : record.rooms)
                other.assigned.removeAll(user);
            room.assigned.append(user);
            return std::nullopt;
        });
    roomAction("POST", QStringLiteral("request-assistance"),
        [](BreakoutRecord &record, BreakoutRoomRecord &room, const QString &) -> std::optional<Reply> {
            // Help is asked for by room, not by person: several requests from one room show once,
            // and any member of the channel can take them back through the DELETE route.
            record.assistance.insert(room.roomId);
            return std::nullopt;
        });
    roomAction("DELETE", QStringLiteral("request-assistance"),
        [](BreakoutRecord &record, BreakoutRoomRecord &room, const QString &) -> std::optional<Reply> {
            record.assistance.remove(room.roomId);
            return std::nullopt;
        });
    on("POST", QStringLiteral("/channels/:c/breakout-rooms/broadcast"),
        [channelOf, configured](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *channel = channelOf(request, user, true, &failure);
            BreakoutRecord *record = channel ? configured(channel->id, &failure) : nullptr;
            if (!record)
                return failure;
            // Trimmed first, so a message of spaces alone counts as empty.
            const QString message = request.json().toObject().value(QStringLiteral("message")).toString().trimmed();
            if (message.isEmpty())
                return coded(400, QStringLiteral("EMPTY_MESSAGE"), QStringLiteral("Write a message"));
            // The text is kept with the set of rooms and no frame is sent. The rooms need not be
            // running.
            record->broadcasts.append(message);
            return Reply::empty(204);
        });
}

// Reading a meeting from the calendar and bringing people into a channel, by e-mail address or as
// members.
void CallEndpoints::registerInvitations()
{
    // Any signed-in user may read an event by its identifier; the user is not compared with
    // anything, and the event goes out as it is stored.
    on("GET", QStringLiteral("/calendar/events/:e"), [this](const Request &request, const QString &) {
        const auto found = calendarEvents.constFind(request.params.value(QStringLiteral("e")));
        if (found == calendarEvents.cend())
            return coded(404, QStringLiteral("EVENT_NOT_FOUND"), QStringLiteral("No such meeting"));
        return Reply::json(*found);
    });

    on("POST", QStringLiteral("/channels/:c/import-emails"), [this](const Request &request, const QString &user) {
        ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        const ChatMember *member = channel->member(user);
        if (!member || !isManager(member->role))
            return coded(403, QStringLiteral("INVITE_FORBIDDEN"), QStringLiteral("Only organisers can invite"));
        const QJsonValue csv = request.json().toObject().value(QStringLiteral("csv"));
        if (!csv.isString())
            return coded(400, QStringLiteral("INVALID_CSV"), QStringLiteral("csv is a text"));
        const QStringList lines = csv.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The limit counts the non-empty lines before bad or repeated ones are sorted out, and a
        // list that is too long is refused whole.
        if (lines.size() > maxImportedAddresses)
            return coded(413, QStringLiteral("IMPORT_TOO_LARGE"), QStringLiteral("Too many addresses"));
        // The first import for a channel creates its list. As it is kept between requests,
        // importing the same file again gives a count of 0.
        QStringList &imported = importedEmails[channel->id];
        int count = 0;
        for (const QString &line : lines) {
            // Trimming also takes off the carriage return that files with Windows line ends leave
            // after the split.
            const QString address = line.trimmed();
            const qsizetype at = address.indexOf(QLatin1Char('@'));
            // A line counts as an address if it has text on both sides of its first @ and no
            // comma. In "a@b" the sign is at 1 of 3 characters and passes; "@b" (0), "a@" (the
            // last place) and a header without the sign (-1) are passed over, as are repeats.
            if (at <= 0 || at == address.size() - 1 || address.contains(QLatin1Char(',')) || imported.contains(address))
                continue;
            imported.append(address);
            // The channel may know the address from elsewhere. It is then not listed twice there
            // but still counts as imported.
            if (!channel->invitedEmails.contains(address))
                channel->invitedEmails.append(address);
            ++count;
        }
        return Reply::json(QJsonObject{{QStringLiteral("imported"), count}});
    });

    on("POST", QStringLiteral("/channels/:c/members"), [this](const Request &request, const QString &user) {
        ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return coded(404, QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        const ChatMember *member = channel->member(user);
        if (!member || !isManager(member->role))
            return coded(403, QStringLiteral("MEMBER_ADD_FORBIDDEN"), QStringLiteral("Only organisers can add people"));
        // Keeps direct chats at two people, which ringSubscribedMember relies on to tell who the
        // other one is.
        if (channel->type == QLatin1String("DIRECT"))
            return coded(400, QStringLiteral("DIRECT_CHAT"), QStringLiteral("A direct chat has two members"));
        const QJsonObject body = request.json().toObject();
        const QString userId = body.value(QStringLiteral("userId")).toString();
        // A body without a role means MEMBER; any other role is refused below, so nobody enters a
        // channel as a manager this way.
        const QString role = body.value(QStringLiteral("role")).toString(QStringLiteral("MEMBER"));
        if (!m_chat.people.contains(userId))
            return coded(404, QStringLiteral("USER_NOT_FOUND"), QStringLiteral("No such person"));
        if (role != QLatin1String("MEMBER"))
            return coded(400, QStringLiteral("INVALID_ROLE"), QStringLiteral("New members join as members"));
        if (channel->member(userId))
            return coded(409, QStringLiteral("ALREADY_MEMBER"), QStringLiteral("Already in this conversation"));
        // The role is left at the record type's default, while the reply states MEMBER in so many
        // words.
        ChatMember added;
        added.userId = userId;
        added.joinedAt = now();
        channel->members.append(added);
        m_chat.publish(*channel, QStringLiteral("MEMBER_JOINED"),
            QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("addedBy"), user}});
        // The channel is described after the append and from the new member's side, so their
        // client gets a conversation they already belong to. It goes to their own queue, while the
        // others learn of it from MEMBER_JOINED.
        m_chat.pushToUser(userId, "/user/queue/conversations", QStringLiteral("CONVERSATION_CREATED"),
            m_chat.channelJson(*channel, userId));
        return Reply::json(QJsonObject{{QStringLiteral("channelId"), channel->id}, {QStringLiteral("userId"), userId},
                               {QStringLiteral("role"), QStringLiteral("MEMBER")}},
            201);
    });
}

// Rings the first member whose client subscribes to its calls queue, once, after `delay`. It
// listens for frames still to come, so it must be called before the client subscribes.
void CallEndpoints::ringOnceAfterSignIn(std::chrono::milliseconds delay)
{
    RealtimeEndpoint *realtime = m_service.realtime();
    // The flag is shared because it has to outlive this method; the connected handler keeps it
    // alive. It is set at the first matching frame, so reconnecting or a second client does not
    // ring again.
    auto armed = std::make_shared<bool>(false);
    QObject::connect(
        realtime, &RealtimeEndpoint::frameReceived, realtime, [this, realtime, armed, delay](const StompFrame &frame) {
            if (*armed || frame.command != "SUBSCRIBE" || frame.header("destination") != "/user/queue/calls")
                return;
            *armed = true;
            // The timer belongs to the realtime endpoint and goes with it. Who is to be rung is
            // worked out when it fires, not now.
            QTimer::singleShot(delay, realtime, [this] { ringSubscribedMember(); });
        });
}

// Starts a call to the subscribed member from the other person of a direct chat, using the first
// chat that has two members and no running call. Without a subscriber or such a chat it does
// nothing, and ringOnceAfterSignIn does not try again.
void CallEndpoints::ringSubscribedMember()
{
    RealtimeEndpoint *realtime = m_service.realtime();
    QString member;
    for (const Subscription &subscription : realtime->subscriptions()) {
        if (subscription.destination == "/user/queue/calls") {
            // A subscription names only its session. The member is found through the authorization
            // that session sent on connecting; sessions that lead to no user are passed over.
            member = m_identity.userOfAuthorization(realtime->connectAuthorization(subscription.session));
            if (!member.isEmpty())
                break;
        }
    }
    if (member.isEmpty())
        return;
    for (auto &[id, channel] : m_chat.channels) {
        if (channel.type != QLatin1String("DIRECT") || !channel.member(member) || channel.members.size() != 2
            || activeCallOf(id))
            continue;
        // With two members in the chat, the caller is whichever one is not the member being rung.
        const QString caller
            = channel.members.at(0).userId == member ? channel.members.at(1).userId : channel.members.at(0).userId;
        CallRecord call;
        call.id = newId(QStringLiteral("call"));
        call.channelId = id;
        call.type = QStringLiteral("VIDEO");
        call.startedBy = caller;
        call.startedAt = now();
        call.janusRoomId = gatewayRoomBase + (m_nextRoom++ % std::max(1, gatewayRoomCount));
        // The caller is entered as present, as though they had joined. The member who answers
        // therefore finds someone there, and the call goes on when that member leaves, because the
        // caller is still counted as in.
        CallParticipant host;
        host.userId = caller;
        host.role = QStringLiteral("HOST");
        host.joinedAt = call.startedAt;
        host.joinToken = secret();
        call.participants << host;
        // Marks the member as rung, so the ring route will not ring them again for this call.
        call.rung << member;
        const QString callId = call.id;
        // The call is stored before either frame goes out, so a client that reacts at once with a
        // join finds it.
        calls.emplace(callId, std::move(call));
        m_chat.publish(channel, QStringLiteral("CALL_STARTED"),
            QJsonObject{{QStringLiteral("callId"), callId}, {QStringLiteral("type"), QStringLiteral("VIDEO")},
                {QStringLiteral("actorUserId"), caller}});
        m_chat.pushToUser(member, "/user/queue/calls", QStringLiteral("CALL_RINGING"),
            QJsonObject{{QStringLiteral("callId"), callId}, {QStringLiteral("channelId"), id},
                {QStringLiteral("actorUserId"), caller}});
        // One call is enough; without this the loop would ring from every direct chat of the
        // member.
        return;
    }
}

} // namespace vesk::standin

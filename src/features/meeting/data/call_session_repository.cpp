/*
 * Turns each call operation into an HTTP request through ApiClient, and the JSON that comes back
 * into the typed values of the header. The coroutines build an encoded path, await the client and
 * pass the answer to a reader in the calls namespace; they turn a service failure into a neutral
 * result. Actions whose answer body does not matter share moderer, and the two ticket requests
 * share billet. Nothing about a call is remembered between operations, so the caller keeps the
 * identifier that start or active gave and passes it to the rest.
 */
#include "call_session_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/state/lifetime_guard.h"

#include <QJsonArray>

namespace vesk::meeting {

namespace {

using json::key;

// Body of the requests that carry no parameters. It has static storage, so it does not depend on
// the life of a coroutine frame.
const QJsonObject kEmpty;

// "janusRoomId": a whole number as it is, anything else read from its text (0 when that fails).
std::optional<qint64> roomOf(const QJsonObject &answer)
{
    const QJsonValue value = answer.value(key("janusRoomId"));
    // Absent and unreadable are kept apart: nothing here makes ticketFrom refuse the whole answer,
    // while a present but unreadable value such as "abc" ends as room 0 and still lets a ticket
    // through.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (const std::optional<qint64> whole = json::optionalInteger(answer, key("janusRoomId")))
        return whole;
    bool ok = false;
    const qint64 parsed = json::textForm(value).toLongLong(&ok);
    return ok ? parsed : 0;
}

} // namespace

namespace calls {

std::optional<CallMediaTicket> ticketFrom(const QJsonObject &answer)
{
    const std::optional<qint64> room = roomOf(answer);
    const QString token = json::id(answer, key("janusJoinToken"));
    // Room and token are the two parts a ticket cannot do without. What follows is optional and
    // leaves the struct's defaults when missing.
    if (!room || token.isEmpty())
        return std::nullopt;
    CallMediaTicket ticket;
    ticket.janusRoomId = *room;
    ticket.janusJoinToken = token;
    ticket.participantUserId = json::id(answer, key("participantUserId"));
    const QJsonValue turn = answer.value(key("turn"));
    // Without a "turn" object the ticket is still returned, with no relay, empty credentials and a
    // lifetime of 0.
    if (turn.isObject()) {
        const QJsonObject relay = turn.toObject();
        const QJsonValue urls = relay.value(key("urls"));
        // A single address given as plain text is not an array, so it is ignored and the list
        // stays empty.
        if (urls.isArray()) {
            for (const QJsonValue &url : urls.toArray())
                ticket.urls.append(json::textForm(url));
        }
        ticket.username = json::id(relay, key("username"));
        ticket.credential = json::id(relay, key("credential"));
        // 0 stands both for a missing lifetime and for one the service gave as 0; users of the
        // ticket cannot tell them apart.
        ticket.ttlSeconds = json::truncatedNumber(relay, key("ttlSeconds")).value_or(0);
    }
    return ticket;
}

std::optional<ActiveCall> activeCallFrom(const QJsonObject &answer)
{
    ActiveCall call;
    call.id = json::id(answer, key("id"));
    // The identifier may come under either name; "id" wins when both are filled. start reads its
    // answer the same way, so change the two together.
    if (call.id.isEmpty())
        call.id = json::id(answer, key("callId"));
    // Keeps the promise that ActiveCall::id is never empty: an answer without an identifier means
    // no running call.
    if (call.id.isEmpty())
        return std::nullopt;
    call.startedAt = json::instant(answer, key("startedAt"));
    call.locked = json::flag(answer, key("locked"));
    const QString spotlight = json::id(answer, key("spotlightUserId"));
    if (!spotlight.isEmpty())
        call.spotlightUserId = spotlight;
    return call;
}

CallSnapshot snapshotFrom(const QJsonObject &answer)
{
    CallSnapshot snapshot;
    snapshot.recordingEnabled = json::flag(answer, key("recordingEnabled"));
    // Trimmed before the test, so an identifier made of spaces counts as no spotlight rather than
    // as a user nobody can match.
    const QString spotlight = json::id(answer, key("spotlightUserId")).trimmed();
    if (!spotlight.isEmpty())
        snapshot.spotlightUserId = spotlight;
    return snapshot;
}

std::optional<CallRosterEntry> rosterEntryFrom(const QJsonObject &entry)
{
    CallRosterEntry participant;
    participant.userId = json::id(entry, key("userId"));
    // An entry that names nobody cannot be addressed by the participant actions, so it is refused
    // and roster skips it.
    if (participant.userId.isEmpty())
        return std::nullopt;
    const QJsonValue media = entry.value(key("mediaState"));
    // Tells "the service said everything is off" from "the service said nothing". toObject() gives
    // an empty object for any other kind of value, so the flags below are then read from no data.
    participant.hasMediaState = media.isObject();
    const QJsonObject state = media.toObject();
    participant.raiseHand = json::flag(state, key("raiseHand"));
    participant.audioMuted = json::flag(state, key("audioMuted"));
    participant.videoOff = json::flag(state, key("videoOff"));
    participant.screenSharing = json::flag(state, key("screenSharing"));
    participant.displayName = json::optionalText(entry, key("displayName"));
    // A name made of spaces becomes an empty but present text; it does not turn into nothing.
    if (participant.displayName)
        participant.displayName = participant.displayName->trimmed();
    participant.role = json::textForm(entry.value(key("role")));
    const QJsonValue left = entry.value(key("leftAt"));
    // Presence is deduced from the departure time: absent or null means still in the call, and any
    // other value, even an empty text, counts as gone.
    participant.present = left.isUndefined() || left.isNull();
    return participant;
}

std::optional<CallRecording> recordingFrom(const QJsonObject &entry)
{
    CallRecording recording;
    recording.id = json::id(entry, key("id"));
    if (recording.id.isEmpty())
        return std::nullopt;
    // The state tests of CallRecording compare exact upper-case text: "ready" becomes "READY"
    // here, and pret() then answers true.
    recording.status = json::textForm(entry.value(key("status"))).toUpper();
    recording.durationSeconds = json::truncatedNumber(entry, key("durationSeconds"));
    const QString shared = json::id(entry, key("sharedMessageId"));
    if (!shared.isEmpty())
        recording.sharedMessageId = shared;
    return recording;
}

// Unlike the roster reader, this one refuses no entry: a line without a user identifier is kept,
// with an empty userId.
CallAttendanceEntry attendanceEntryFrom(const QJsonObject &entry)
{
    CallAttendanceEntry attendance;
    attendance.userId = json::id(entry, key("userId"));
    const QJsonValue name = entry.value(key("displayName"));
    // A JSON string is taken as it is, even empty; a number or null leaves the name unset.
    if (name.isString())
        attendance.displayName = name.toString();
    attendance.role = json::textForm(entry.value(key("role")));
    attendance.durationSeconds = json::truncatedNumber(entry, key("durationSeconds"));
    return attendance;
}

} // namespace calls

// The client is held by reference, so it must outlive this object and its unfinished requests.
RemoteCallSessionRepository::RemoteCallSessionRepository(ApiClient &api, QObject *parent)
    : CallSessionRepository(parent), m_api(api)
{
}

QCoro::Task<std::optional<QString>> RemoteCallSessionRepository::start(QString channelId, bool video)
{
    // Taken before the first suspension: the repository may be destroyed while the request is
    // pending, and the guard is what tells so afterwards.
    const LifetimeGuard guard(this);
    // Carries the conflict out of the handler, because C++ forbids co_await inside a catch block
    // and the second request has to be awaited.
    bool alreadyRunning = false;
    try {
        const QString path = requiredApiPath(u"/channels/%1/calls", {channelId});
        const QJsonObject body{{QStringLiteral("type"), video ? QStringLiteral("VIDEO") : QStringLiteral("AUDIO")}};
        const QJsonObject answer = co_await m_api.postJson(path, body);
        QString id = json::id(answer, key("id"));
        if (id.isEmpty())
            id = json::id(answer, key("callId"));
        // An accepted start without an identifier gives nothing; the running call is looked up
        // after a 409, not here.
        co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    } catch (const ApiFailure &failure) {
        // Someone started the call between our look and our start: join theirs.
        alreadyRunning = failure.statusCode() == 409;
    }
    // The guard comes before active(), which uses this object's client. Failures other than 409
    // end here too.
    if (!alreadyRunning || !guard.alive())
        co_return std::nullopt;
    // The call found may be of another type than the one asked for, since video is not compared.
    // If it ended in the meantime, the result is nothing.
    const std::optional<ActiveCall> running = co_await active(channelId);
    co_return running ? std::optional<QString>(running->id) : std::nullopt;
}

// Nothing covers three cases the caller cannot separate: no running call, an answer without
// identifier, and a failed request.
QCoro::Task<std::optional<ActiveCall>> RemoteCallSessionRepository::active(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/calls/active", {channelId});
        const QJsonObject answer = co_await m_api.getJson(path);
        co_return calls::activeCallFrom(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<CallMediaTicket>> RemoteCallSessionRepository::billet(QString action, QString callId)
{
    try {
        // The action is appended after the path is filled, so it is not encoded and must stay a
        // fixed word: "join" with call c1 gives /calls/c1/join.
        const QString path = requiredApiPath(u"/calls/%1/", {callId}) + action;
        const QJsonObject answer = co_await m_api.postJson(path, kEmpty);
        co_return calls::ticketFrom(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<CallMediaTicket>> RemoteCallSessionRepository::join(QString callId)
{
    // Not a coroutine itself: it hands over billet's task, and the moved arguments live on in
    // billet's own parameters. The one-line actions below do the same with moderer.
    return billet(QStringLiteral("join"), std::move(callId));
}

// Reads a full ticket, not just the relay part: an answer without room or token gives nothing,
// even if it holds new credentials.
QCoro::Task<std::optional<CallMediaTicket>> RemoteCallSessionRepository::refreshCredentials(QString callId)
{
    return billet(QStringLiteral("refresh-credentials"), std::move(callId));
}

QCoro::Task<> RemoteCallSessionRepository::leave(QString callId)
{
    const QStringList identifiers{callId};
    // The outcome is dropped, so a refused or failed departure looks the same to the caller as a
    // successful one.
    co_await moderer(QStringLiteral("/calls/%1/leave"), identifiers);
}

QCoro::Task<> RemoteCallSessionRepository::decline(QString callId)
{
    const QStringList identifiers{callId};
    co_await moderer(QStringLiteral("/calls/%1/decline"), identifiers);
}

QCoro::Task<bool> RemoteCallSessionRepository::endCall(QString callId)
{
    return moderer(QStringLiteral("/calls/%1/end"), {std::move(callId)});
}

QCoro::Task<std::optional<CallSnapshot>> RemoteCallSessionRepository::fetchSnapshot(QString callId)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/snapshot", {callId});
        const QJsonObject answer = co_await m_api.getJson(path);
        co_return calls::snapshotFrom(answer);
    } catch (...) {
        // Catches any exception, where active and roster stop at ApiFailure.
        co_return std::nullopt;
    }
}

QCoro::Task<QList<CallRosterEntry>> RemoteCallSessionRepository::roster(QString callId)
{
    QList<CallRosterEntry> entries;
    try {
        const QString path = requiredApiPath(u"/calls/%1/participants", {callId});
        const QList<QJsonObject> answer = co_await m_api.getJsonList(path);
        for (const QJsonObject &entry : answer) {
            // One unreadable entry is skipped without losing the others. People who left stay in
            // the list, with present at false.
            if (std::optional<CallRosterEntry> participant = calls::rosterEntryFrom(entry))
                entries.append(*participant);
        }
    } catch (const ApiFailure &) {
        co_return QList<CallRosterEntry>();
    }
    co_return entries;
}

// Parameters are taken by value on purpose of lifetime: callers return this task without awaiting
// it, so references to their arguments would dangle after the first suspension.
QCoro::Task<bool> RemoteCallSessionRepository::moderer(QString pattern, QStringList identifiers, bool supprimer)
{
    try {
        // Identifiers fill the markers in order: c1 and u7 in /calls/%1/participants/%2/mute give
        // /calls/c1/participants/u7/mute. Building the path inside the try turns a rejected
        // identifier into false.
        const QString path = requiredApiPath(pattern, identifiers);
        if (supprimer)
            co_await m_api.deleteRequest(path);
        else
            co_await m_api.postJson(path, kEmpty);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteCallSessionRepository::muteParticipant(QString callId, QString userId)
{
    return moderer(QStringLiteral("/calls/%1/participants/%2/mute"), {std::move(callId), std::move(userId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::unmuteParticipant(QString callId, QString userId)
{
    return moderer(QStringLiteral("/calls/%1/participants/%2/unmute"), {std::move(callId), std::move(userId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::kickParticipant(QString callId, QString userId)
{
    return moderer(QStringLiteral("/calls/%1/participants/%2/kick"), {std::move(callId), std::move(userId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::setParticipantRole(QString callId, QString userId, QString role)
{
    // Does not go through moderer, which can send neither PUT nor a body. The role is passed on
    // unchecked, so the service decides whether it is valid.
    try {
        const QString path = requiredApiPath(u"/calls/%1/participants/%2/role", {callId, userId});
        const QJsonObject body{{QStringLiteral("role"), role}};
        co_await m_api.putJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteCallSessionRepository::spotlightParticipant(QString callId, std::optional<QString> userId)
{
    // Clearing is a DELETE on the call, setting a POST on the participant. An empty text is not
    // the same as no user: it takes the second path and does not clear the spotlight.
    if (!userId)
        return moderer(QStringLiteral("/calls/%1/spotlight"), {std::move(callId)}, true);
    return moderer(QStringLiteral("/calls/%1/participants/%2/spotlight"), {std::move(callId), std::move(*userId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::setLocked(QString callId, bool locked)
{
    if (!locked) {
        const QStringList identifiers{callId};
        // The body awaits further down, which makes this function a coroutine, so moderer's task
        // must be awaited here instead of returned as the neighbours do.
        co_return co_await moderer(QStringLiteral("/calls/%1/lock"), identifiers, true);
    }
    try {
        const QString path = requiredApiPath(u"/calls/%1/lock", {callId});
        co_await m_api.putJson(path, kEmpty);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteCallSessionRepository::liftBan(QString callId, QString userId)
{
    // Lifting is a DELETE on the participant's ban.
    return moderer(QStringLiteral("/calls/%1/participants/%2/ban"), {std::move(callId), std::move(userId)}, true);
}

QCoro::Task<std::optional<QList<CallBan>>> RemoteCallSessionRepository::listBans(QString callId)
{
    QList<CallBan> bans;
    try {
        const QString path = requiredApiPath(u"/calls/%1/bans", {callId});
        const QList<QJsonObject> answer = co_await m_api.getJsonList(path);
        for (const QJsonObject &entry : answer) {
            const QString userId = json::id(entry, key("userId"));
            if (!userId.isEmpty())
                bans.append(CallBan{userId});
        }
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return bans;
}

QCoro::Task<std::optional<bool>> RemoteCallSessionRepository::toggleRaiseHand(QString callId)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/raise-hand", {callId});
        const QJsonObject answer = co_await m_api.postJson(path, kEmpty);
        const QJsonValue hand = answer.value(key("raiseHand"));
        // Strictly a boolean: 1 or "true" gives nothing, so an unclear answer is not mistaken for
        // a lowered hand. The request may still have flipped it.
        co_return hand.isBool() ? std::optional<bool>(hand.toBool()) : std::nullopt;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteCallSessionRepository::react(QString callId, QString emoji)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/reactions", {callId});
        const QJsonObject body{{QStringLiteral("emoji"), emoji}};
        co_await m_api.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<qint64>> RemoteCallSessionRepository::ring(QString callId, QStringList userIds)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/ring", {callId});
        const QJsonObject body{{QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}};
        const QJsonObject answer = co_await m_api.postJson(path, body);
        // 0 also covers an accepted request whose count is missing; nothing is kept for a failure.
        co_return json::truncatedNumber(answer, key("rung")).value_or(0);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<CallRecording>> RemoteCallSessionRepository::listRecordings(QString callId)
{
    QList<CallRecording> recordings;
    try {
        const QString path = requiredApiPath(u"/calls/%1/recordings", {callId});
        const QList<QJsonObject> answer = co_await m_api.getJsonList(path);
        for (const QJsonObject &entry : answer) {
            if (std::optional<CallRecording> recording = calls::recordingFrom(entry))
                recordings.append(*recording);
        }
    } catch (const ApiFailure &) {
        co_return QList<CallRecording>();
    }
    co_return recordings;
}

QCoro::Task<RecordingStart> RemoteCallSessionRepository::startRecording(QString callId)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/recordings", {callId});
        const QJsonObject answer = co_await m_api.postJson(path, kEmpty);
        const QString id = json::id(answer, key("id"));
        // At most one of the two fields is set. Both are empty when the service accepted without
        // giving an identifier.
        co_return RecordingStart{id.isEmpty() ? std::nullopt : std::optional<QString>(id), std::nullopt};
    } catch (const ApiFailure &failure) {
        // The whole failure is kept, because dejaEnCours() and consentementRequis() read its code
        // to tell the caller what to do next.
        co_return RecordingStart{std::nullopt, failure};
    }
}

QCoro::Task<bool> RemoteCallSessionRepository::stopRecording(QString callId, QString recordingId)
{
    return gesteEnregistrement(std::move(callId), std::move(recordingId), QStringLiteral("stop"));
}

QCoro::Task<bool> RemoteCallSessionRepository::deleteRecording(QString callId, QString recordingId)
{
    return moderer(QStringLiteral("/calls/%1/recordings/%2"), {std::move(callId), std::move(recordingId)}, true);
}

QCoro::Task<bool> RemoteCallSessionRepository::storeRecording(QString callId, QString recordingId)
{
    return gesteEnregistrement(std::move(callId), std::move(recordingId), QStringLiteral("store"));
}

QCoro::Task<bool> RemoteCallSessionRepository::shareRecording(QString callId, QString recordingId)
{
    return gesteEnregistrement(std::move(callId), std::move(recordingId), QStringLiteral("share-chat"));
}

QCoro::Task<bool> RemoteCallSessionRepository::gesteEnregistrement(QString callId, QString recordingId, QString action)
{
    // Here the action joins the pattern before the identifiers fill it: "stop" gives
    // /calls/%1/recordings/%2/stop. Pass fixed words, never user text.
    return moderer(QStringLiteral("/calls/%1/recordings/%2/") + action, {std::move(callId), std::move(recordingId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::requestRecordingConsent(QString callId)
{
    return moderer(QStringLiteral("/calls/%1/consent/request"), {std::move(callId)});
}

QCoro::Task<bool> RemoteCallSessionRepository::consentToRecording(QString callId)
{
    return moderer(QStringLiteral("/calls/%1/consent"), {std::move(callId)});
}

QCoro::Task<std::optional<QList<CallAttendanceEntry>>> RemoteCallSessionRepository::attendanceReport(QString callId)
{
    try {
        const QString path = requiredApiPath(u"/calls/%1/attendance", {callId});
        const QJsonObject answer = co_await m_api.getJson(path);
        const QJsonValue participants = answer.value(key("participants"));
        // A missing list means the report could not be read; an empty array is a valid report with
        // no one in it.
        if (!participants.isArray())
            co_return std::nullopt;
        QList<CallAttendanceEntry> entries;
        for (const QJsonObject &entry : json::objects(participants.toArray()))
            entries.append(calls::attendanceEntryFrom(entry));
        co_return entries;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> RemoteCallSessionRepository::attendanceReportCsv(QString callId)
{
    try {
        HttpRequest request;
        request.method = "GET";
        request.path = requiredApiPath(u"/calls/%1/participants/download", {callId});
        // Goes through the raw client because the answer is CSV text, which the JSON helpers are
        // not meant for.
        const HttpResponse response = co_await m_api.rawClient().send(std::move(request));
        const QString text = QString::fromUtf8(response.rawBody);
        // The trimmed copy serves the test alone: a body of blank lines counts as no report, while
        // a real one is returned with its spacing intact.
        if (text.trimmed().isEmpty())
            co_return std::nullopt;
        co_return text;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace vesk::meeting

/*
 * Turns realtime JSON into typed values, giving nothing when a required field is missing or unfit.
 * Live text enters through VeskEvent::parse and journal entries through depuisJournal; both
 * resolve the event name through one table, so a change has the same type live or replayed. The
 * call readers take an already parsed object and check its identifiers before building their
 * value. No state is kept between calls, so the readers can run in any order.
 */
#include "core/realtime/vesk_event.h"

#include "core/api/json_read.h"

namespace vesk {

namespace {

// Ties an enumerator to its name in incoming data and to its name in text. `unknown` has no row:
// both lookups fall back to it after their loop.
struct TypeName {
    VeskEventType type;
    const char *wire;
    const char *name;
};

// Rows are matched by value, not by position, so their order is free, unlike that of the
// enumeration. An enumerator added without a row would print as unknown and never be produced from
// a wire name.
constexpr TypeName kTypes[] = {
    {VeskEventType::messageCreated, "MESSAGE_POSTED", "messageCreated"},
    {VeskEventType::messageEdited, "MESSAGE_EDITED", "messageEdited"},
    {VeskEventType::messageDeleted, "MESSAGE_DELETED", "messageDeleted"},
    {VeskEventType::reactionAdded, "REACTION_ADDED", "reactionAdded"},
    {VeskEventType::reactionRemoved, "REACTION_REMOVED", "reactionRemoved"},
    {VeskEventType::callStarted, "CALL_STARTED", "callStarted"},
    {VeskEventType::callEnded, "CALL_ENDED", "callEnded"},
    {VeskEventType::callRinging, "CALL_RINGING", "callRinging"},
    {VeskEventType::callDeclined, "CALL_DECLINED", "callDeclined"},
    {VeskEventType::conversationCreated, "CONVERSATION_CREATED", "conversationCreated"},
    {VeskEventType::conversationDeleted, "CONVERSATION_DELETED", "conversationDeleted"},
    {VeskEventType::conversationPreferencesUpdated, "CONVERSATION_PREFERENCES_UPDATED",
        "conversationPreferencesUpdated"},
    {VeskEventType::messagePinned, "MESSAGE_PINNED", "messagePinned"},
    {VeskEventType::messageUnpinned, "MESSAGE_UNPINNED", "messageUnpinned"},
    {VeskEventType::conversationUpdated, "CONVERSATION_UPDATED", "conversationUpdated"},
    {VeskEventType::lobbyWaiting, "LOBBY_WAITING", "lobbyWaiting"},
    {VeskEventType::lobbyAdmitted, "LOBBY_ADMITTED", "lobbyAdmitted"},
    {VeskEventType::lobbyDenied, "LOBBY_DENIED", "lobbyDenied"},
    {VeskEventType::scheduledFailed, "SCHEDULED_FAILED", "scheduledFailed"},
    {VeskEventType::participantJoined, "PARTICIPANT_JOINED", "participantJoined"},
    {VeskEventType::participantLeft, "PARTICIPANT_LEFT", "participantLeft"},
};

} // namespace

QString veskEventTypeText(VeskEventType type)
{
    for (const TypeName &entry : kTypes) {
        if (entry.type == type)
            return QStringLiteral("VeskEventType.") + QLatin1String(entry.name);
    }
    return QStringLiteral("VeskEventType.unknown");
}

VeskEventType VeskEvent::typeDepuis(const QString &wireName)
{
    // An unrecognised name is not an error: "message_posted" differs in case from its row, gives
    // `unknown`, and both readers still return the event.
    for (const TypeName &entry : kTypes) {
        if (wireName == QLatin1String(entry.wire))
            return entry.type;
    }
    return VeskEventType::unknown;
}

std::optional<VeskEvent> VeskEvent::parse(const QByteArray &text)
{
    const std::optional<QJsonObject> frame = json::objectFromText(text);
    if (!frame)
        return std::nullopt;
    // "type" wins; "kind" is read only when "type" is absent or null, so an empty "type" does not
    // fall back.
    QJsonValue typeValue = frame->value(QLatin1String("type"));
    if (typeValue.isUndefined() || typeValue.isNull())
        typeValue = frame->value(QLatin1String("kind"));
    // A frame with neither key passes and ends as `unknown`, because toString() then gives a null
    // string that matches no row. A number, boolean, array or object rejects the frame.
    if (!typeValue.isUndefined() && !typeValue.isNull() && !typeValue.isString())
        return std::nullopt;
    const QJsonValue dataValue = frame->value(QLatin1String("data"));
    // Accepts wrapped and flat frames. With {"type":"CALL_ENDED","data":{"channelId":"c1"}} the
    // channel comes from "data", and one beside "data" is ignored; without an object there, the
    // whole frame is the payload.
    const QJsonObject payload = dataValue.isObject() ? dataValue.toObject() : *frame;
    const QJsonValue channel = payload.value(QLatin1String("channelId"));
    if (!channel.isString() || channel.toString().isEmpty())
        return std::nullopt;
    return VeskEvent{typeDepuis(typeValue.toString()), channel.toString(), 0, payload};
}

std::optional<VeskEvent> VeskEvent::depuisJournal(const QJsonObject &entry)
{
    const QString typeName = json::textForm(entry.value(QLatin1String("eventType")));
    // Stricter than parse: an entry without a type name is dropped, while an unrecognised name is
    // kept as `unknown`.
    if (typeName.isEmpty())
        return std::nullopt;
    const QJsonValue payloadValue = entry.value(QLatin1String("payload"));
    // A payload of another JSON kind counts as absent; the entry survives if it carries its own
    // channel.
    const std::optional<QJsonObject> payload
        = payloadValue.isObject() ? std::optional<QJsonObject>(payloadValue.toObject()) : std::nullopt;
    const QJsonValue own = entry.value(QLatin1String("channelId"));
    QString channel = json::textForm(own);
    // The payload's channel stands in only for an absent or null one. An empty string on the entry
    // itself is not replaced, and the entry is dropped.
    if ((own.isUndefined() || own.isNull()) && payload)
        channel = json::textForm(payload->value(QLatin1String("channelId")));
    if (channel.isEmpty())
        return std::nullopt;
    return VeskEvent{typeDepuis(typeName), channel, json::integer(entry, QLatin1String("seq"), 0), payload};
}

std::optional<CallLifecycleSignal> CallLifecycleSignal::depuisTrame(const QJsonObject &frame)
{
    // The type stays as text and is not looked up in the table, so any non-empty name goes
    // through.
    const QString type = json::textForm(frame.value(QLatin1String("type")));
    const QString callId = json::textForm(frame.value(QLatin1String("callId")));
    if (type.isEmpty() || callId.isEmpty())
        return std::nullopt;
    const QString actor = json::textForm(frame.value(QLatin1String("actorUserId")));
    return CallLifecycleSignal{type, callId, actor.isEmpty() ? std::nullopt : std::optional<QString>(actor),
        json::object(frame, QLatin1String("metadata"))};
}

std::optional<ActiveSpeaker> ActiveSpeaker::depuisTrame(const QJsonObject &frame)
{
    // Comparing JSON values makes a missing or non-string type unequal, so it is refused without a
    // separate check.
    if (frame.value(QLatin1String("type")) != QJsonValue(QStringLiteral("ACTIVE_SPEAKER_CHANGED")))
        return std::nullopt;
    const QString callId = json::textForm(frame.value(QLatin1String("callId")));
    const QString actor = json::textForm(frame.value(QLatin1String("actorUserId")));
    const QJsonValue metadata = frame.value(QLatin1String("metadata"));
    // The "active" key must exist, so that a missing flag is not taken for the end of speaking.
    if (callId.isEmpty() || actor.isEmpty() || !metadata.isObject()
        || !metadata.toObject().contains(QLatin1String("active")))
        return std::nullopt;
    // Only JSON true counts: 1 or "true" gives false.
    return ActiveSpeaker{callId, actor, metadata.toObject().value(QLatin1String("active")) == QJsonValue(true)};
}

std::optional<CallMediaState> CallMediaState::depuisTrame(const QJsonObject &frame)
{
    const QString callId = json::textForm(frame.value(QLatin1String("callId")));
    const QString userId = json::textForm(frame.value(QLatin1String("userId")));
    if (callId.isEmpty() || userId.isEmpty())
        return std::nullopt;
    const QJsonObject media = json::object(frame, QLatin1String("mediaState"));
    // Keeps "not reported" apart from false: {"audioMuted":true,"videoOff":null} gives true,
    // false, and nothing for the other two flags.
    const auto flagOf = [&media](const char *key) -> std::optional<bool> {
        const QLatin1String name(key);
        if (!media.contains(name))
            return std::nullopt;
        return media.value(name) == QJsonValue(true);
    };
    return CallMediaState{
        callId, userId, flagOf("audioMuted"), flagOf("videoOff"), flagOf("screenSharing"), flagOf("handRaised")};
}

} // namespace vesk

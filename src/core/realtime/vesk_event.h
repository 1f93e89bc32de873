#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// Consumers dispatch on the position of these values: the order is part of the contract.
enum class VeskEventType {
    messageCreated,
    messageEdited,
    messageDeleted,
    reactionAdded,
    reactionRemoved,
    callStarted,
    callEnded,
    callRinging,
    callDeclined,
    conversationCreated,
    conversationDeleted,
    conversationPreferencesUpdated,
    messagePinned,
    messageUnpinned,
    conversationUpdated,
    lobbyWaiting,
    lobbyAdmitted,
    lobbyDenied,
    scheduledFailed,
    participantJoined,
    participantLeft,
    unknown,
};

// "VeskEventType." followed by the value's name.
QString veskEventTypeText(VeskEventType type);

// One change in one channel, live or replayed from the channel's event journal. Readers never
// throw: input that does not fit yields nothing.
struct VeskEvent {
    VeskEventType type = VeskEventType::unknown;
    QString channelId; // never empty
    qint64 seq = 0; // 0 for every live event
    std::optional<QJsonObject> data; // absent only for journal entries without payload

    // The body of a live message frame.
    static std::optional<VeskEvent> parse(const QByteArray &text);
    // One entry of the event journal.
    static std::optional<VeskEvent> depuisJournal(const QJsonObject &entry);
    // The wire-name table; exact, case-sensitive.
    static VeskEventType typeDepuis(const QString &wireName);

    friend bool operator==(const VeskEvent &, const VeskEvent &) = default;
};

// A change in the life of one call, from the channel's calls topic.
struct CallLifecycleSignal {
    QString type;
    QString callId;
    std::optional<QString> actorUserId;
    QJsonObject metadata;

    static std::optional<CallLifecycleSignal> depuisTrame(const QJsonObject &frame);
    friend bool operator==(const CallLifecycleSignal &, const CallLifecycleSignal &) = default;
};

// One change of one participant's active-speaker flag, from the call's events topic.
struct ActiveSpeaker {
    QString callId;
    QString actorUserId;
    bool active = false;

    static std::optional<ActiveSpeaker> depuisTrame(const QJsonObject &frame);
    friend bool operator==(const ActiveSpeaker &, const ActiveSpeaker &) = default;
};

// A participant's media flags, from the call's state topic; an absent flag was not reported.
struct CallMediaState {
    QString callId;
    QString userId;
    std::optional<bool> audioMuted;
    std::optional<bool> videoOff;
    std::optional<bool> screenSharing;
    std::optional<bool> handRaised;

    static std::optional<CallMediaState> depuisTrame(const QJsonObject &frame);
    friend bool operator==(const CallMediaState &, const CallMediaState &) = default;
};

} // namespace vesk

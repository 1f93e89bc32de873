#pragma once

#include "core/models/chat_records.h"
#include "core/realtime/vesk_event.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

// The chat repository's own records: threads, drafts, emojis, slash commands, reaction details,
// read receipts, meeting access and memberships, and the result of a resynchronisation.
namespace vesk {

// The order is the wire levels' order (0 to 3).
enum class ThreadNotificationLevel { defaultLevel, all, mentions, none };

int threadNotificationWireLevel(ThreadNotificationLevel level);
// A number's integer part, or a text read as a decimal integer; `defaultLevel` for anything else.
ThreadNotificationLevel threadNotificationLevelFromWire(const QJsonValue &value);

struct ChatThread {
    QString rootId;
    QString channelId;
    std::optional<QString> name; // trimmed; absent when blank
    int numReplies = 0;
    ThreadNotificationLevel notificationLevel = ThreadNotificationLevel::defaultLevel;

    static ChatThread fromJson(const QJsonObject &json);
    friend bool operator==(const ChatThread &, const ChatThread &) = default;
};

struct ChatDraft {
    QString channelId;
    QString body;

    static ChatDraft fromJson(const QJsonObject &json);
    friend bool operator==(const ChatDraft &, const ChatDraft &) = default;
};

struct CustomEmoji {
    QString id;
    QString shortcode;
    std::optional<QString> imageUrl;

    static CustomEmoji fromJson(const QJsonObject &json);
    friend bool operator==(const CustomEmoji &, const CustomEmoji &) = default;
};

// Lower-case letters, digits and "_", 2 to 32 of them.
inline constexpr const char *kCustomEmojiShortcode = "^[a-z0-9_]{2,32}$";
bool isCustomEmojiShortcode(const QString &shortcode);

struct SlashCommand {
    QString name;
    QString help;

    static SlashCommand fromJson(const QJsonObject &json);
    friend bool operator==(const SlashCommand &, const SlashCommand &) = default;
};

enum class SlashCommandKind { rewrite, action, ephemeral };

struct SlashCommandOutcome {
    SlashCommandKind kind = SlashCommandKind::ephemeral;
    std::optional<QString> body;
    std::optional<QString> message;

    static SlashCommandOutcome fromJson(const QJsonObject &json);
    friend bool operator==(const SlashCommandOutcome &, const SlashCommandOutcome &) = default;
};

// "/name" at the start of the text (after white space), lower-case, ending at white space or the end.
bool looksLikeSlashCommand(const QString &text);

struct ReactionDetail {
    QString emoji;
    QStringList userIds;

    static ReactionDetail fromJson(const QJsonObject &json);
    friend bool operator==(const ReactionDetail &, const ReactionDetail &) = default;
};

struct ReadReceipts {
    bool disabled = false;
    QList<Person> readers;

    friend bool operator==(const ReadReceipts &, const ReadReceipts &) = default;
};

// A meeting's number and secrets. The join token is a credential: it is never logged, and links
// that people share carry the passcode whenever there is one.
struct MeetingAccess {
    std::optional<QString> joinToken;
    QString number;
    std::optional<QString> passcode;

    // The code a shared meeting link carries: the passcode, or the join token only when the
    // meeting has no passcode (then nothing else lets the link's holder in).
    std::optional<QString> linkCode() const { return passcode ? passcode : joinToken; }

    friend bool operator==(const MeetingAccess &, const MeetingAccess &) = default;
};

// The member's place in a channel after joining by number or accepting an invitation.
// A conversation's waiting people and its members, read together when it is opened.
struct LobbyAndMembers {
    QList<Person> lobby;
    QList<Person> members;
};

struct ChannelMembership {
    bool alreadyMember = false;
    QString channelId;
    bool heldInLobby = false;

    friend bool operator==(const ChannelMembership &, const ChannelMembership &) = default;
};

// One channel's share of a resynchronisation.
struct ChannelDelta {
    QString channelId;
    QList<VeskEvent> events;
    qint64 nextSeq = 0;
    bool hasMore = false;
    bool needsSnapshot = false;

    friend bool operator==(const ChannelDelta &, const ChannelDelta &) = default;
};

struct SyncDelta {
    QList<ChannelDelta> channels; // in the service's order

    bool isEmpty() const { return channels.isEmpty(); }
    friend bool operator==(const SyncDelta &, const SyncDelta &) = default;
};

// Conversation identifier and the sequence number of the last journal event applied to it,
// in the order the conversations are listed.
using SyncCursors = QList<std::pair<QString, qint64>>;

} // namespace vesk

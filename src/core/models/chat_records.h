#pragma once

#include "core/models/enums.h"
#include "core/models/people.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// People, conversations and messages as every layer sees them: values compared by all their
// fields, changed by copying. Lists inside them are read-only by convention.
namespace vesk {

struct Reaction {
    QString emoji;
    int count = 0;
    bool mine = false;

    friend bool operator==(const Reaction &, const Reaction &) = default;
};

} // namespace vesk
// Only implicitly shared members: a long history moves by memory copy when it grows.
Q_DECLARE_TYPEINFO(vesk::Reaction, Q_RELOCATABLE_TYPE);
namespace vesk {

struct MessageAttachment {
    QString fileRef;
    QString name;
    MessageAttachmentKind kind = MessageAttachmentKind::file;
    std::optional<QString> mime;
    std::optional<qint64> sizeBytes;

    friend bool operator==(const MessageAttachment &, const MessageAttachment &) = default;
};

} // namespace vesk
Q_DECLARE_TYPEINFO(vesk::MessageAttachment, Q_RELOCATABLE_TYPE);
namespace vesk {

struct MessageSystemEvent {
    QString messageType; // always begins with "SYSTEM_"
    std::optional<QString> targetName;

    friend bool operator==(const MessageSystemEvent &, const MessageSystemEvent &) = default;
};

struct ChatMessage;

struct MessageQuote {
    QString messageId;
    QString authorName;
    QString timeLabel;
    QString text;

    // The quote of `message`: its text, or the name of its first attachment when the text is
    // blank; nothing for a deleted message.
    static MessageQuote of(const ChatMessage &message);

    friend bool operator==(const MessageQuote &, const MessageQuote &) = default;
};

struct ChatMessage {
    QString id; // service id, or the client id while not acknowledged
    Person author;
    std::optional<QString> threadRootId;
    int replyCount = 0;
    QString text;
    QString timeLabel;
    QList<Reaction> reactions;
    bool pinned = false;
    bool saved = false;
    std::optional<QString> forwardedFrom;
    std::optional<MessageQuote> replyTo;
    QList<MessageAttachment> attachments;
    std::optional<MessageSystemEvent> systemEvent;
    bool edited = false;
    bool deleted = false;
    MessageDelivery delivery = MessageDelivery::sent;
    MessagePriority priority = MessagePriority::standard;

    bool hasText() const { return !text.trimmed().isEmpty(); }

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

} // namespace vesk
Q_DECLARE_TYPEINFO(vesk::ChatMessage, Q_RELOCATABLE_TYPE);
namespace vesk {

struct SavedMessage {
    QString channelId;
    QString channelName;
    ChatMessage message;

    friend bool operator==(const SavedMessage &, const SavedMessage &) = default;
};

struct ScheduledMessage {
    QString id;
    QString channelId;
    QString body;
    QDateTime scheduledFor;
    std::optional<QString> lastError;

    friend bool operator==(const ScheduledMessage &, const ScheduledMessage &) = default;
};

struct PollOption {
    QString id;
    QString label;
    int voteCount = 0;

    friend bool operator==(const PollOption &, const PollOption &) = default;
};

struct Poll {
    bool mine = false;
    QString id;
    QString question;
    QList<PollOption> options;
    bool multiChoice = false;
    bool anonymous = false;
    bool closed = false;
    QStringList myVotes;

    int totalVotes() const;

    friend bool operator==(const Poll &, const Poll &) = default;
};

struct SharedItem {
    QString messageId;
    QString name;
    SharedItemCategory category = SharedItemCategory::other;
    std::optional<QString> fileRef;
    std::optional<QString> mime;
    std::optional<qint64> sizeBytes;
    std::optional<int> durationSeconds;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const SharedItem &, const SharedItem &) = default;
};

struct MentionSuggestion {
    QString token;
    QString label;
    std::optional<QString> id;
    bool isGroup = false;

    friend bool operator==(const MentionSuggestion &, const MentionSuggestion &) = default;
};

} // namespace vesk

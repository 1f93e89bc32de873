#include "features/chat/application/chat_list_models.h"

#include <QSet>
#include <QVariantMap>

namespace vesk {

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {KindRole, "kind"}, {PreviewRole, "preview"},
        {TimeLabelRole, "timeLabel"}, {UnreadRole, "unread"}, {UnreadCountRole, "unreadCount"}, {PinnedRole, "pinned"},
        {MutedRole, "muted"}, {HiddenRole, "hidden"}, {NoteToSelfRole, "noteToSelf"},
        {ParticipantsRole, "participants"}, {SectionRole, "section"}};
}

QVariant ConversationListModel::roleData(const ConversationRow &row, int role) const
{
    const Conversation &c = row.conversation;
    switch (role) {
    case IdRole: return c.id;
    case NameRole: return c.name;
    case KindRole: return QVariant::fromValue(c.kind);
    case PreviewRole: return c.preview;
    case TimeLabelRole: return c.timeLabel;
    case UnreadRole: return c.unread;
    case UnreadCountRole: return c.unreadCount;
    case PinnedRole: return c.pinned;
    case MutedRole: return c.muted;
    case HiddenRole: return c.hidden;
    case NoteToSelfRole: return c.noteToSelf;
    case ParticipantsRole: return c.participantList();
    case SectionRole: return row.section;
    default: return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{IdRole, "id"}, {AuthorIdRole, "authorId"}, {AuthorNameRole, "authorName"}, {MineRole, "mine"},
        {TextRole, "text"}, {TimeLabelRole, "timeLabel"}, {ReactionsRole, "reactions"}, {PinnedRole, "pinned"},
        {SavedRole, "saved"}, {EditedRole, "edited"}, {DeletedRole, "deleted"}, {DeliveryRole, "delivery"},
        {PriorityRole, "priority"}, {ReplyToRole, "replyTo"}, {AttachmentsRole, "attachments"},
        {ForwardedFromRole, "forwardedFrom"}, {SystemTypeRole, "systemType"}, {ThreadRootIdRole, "threadRootId"},
        {ReplyCountRole, "replyCount"}};
}

void MessageListModel::show(const QList<ChatMessage> &messages)
{
    QSet<QString> seen;
    seen.reserve(messages.size());
    bool repeated = false;
    for (const ChatMessage &message : messages) {
        if (seen.contains(message.id)) {
            repeated = true;
            break;
        }
        seen.insert(message.id);
    }
    if (!repeated) {
        apply(messages);
        return;
    }
    QList<ChatMessage> unique;
    seen.clear();
    for (const ChatMessage &message : messages) {
        if (!seen.contains(message.id)) {
            seen.insert(message.id);
            unique.append(message);
        }
    }
    apply(unique);
}

QVariant MessageListModel::roleData(const ChatMessage &m, int role) const
{
    switch (role) {
    case IdRole: return m.id;
    case AuthorIdRole: return m.author.id;
    case AuthorNameRole: return m.author.name;
    case MineRole: return m.author.isMe;
    case TextRole: return m.text;
    case TimeLabelRole: return m.timeLabel;
    case ReactionsRole: {
        QVariantList out;
        for (const Reaction &reaction : m.reactions)
            out.append(QVariantMap{{QStringLiteral("emoji"), reaction.emoji}, {QStringLiteral("count"), reaction.count},
                {QStringLiteral("mine"), reaction.mine}});
        return out;
    }
    case PinnedRole: return m.pinned;
    case SavedRole: return m.saved;
    case EditedRole: return m.edited;
    case DeletedRole: return m.deleted;
    case DeliveryRole: return int(m.delivery);
    case PriorityRole: return int(m.priority);
    case ReplyToRole:
        if (!m.replyTo)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("messageId"), m.replyTo->messageId},
            {QStringLiteral("authorName"), m.replyTo->authorName}, {QStringLiteral("timeLabel"), m.replyTo->timeLabel},
            {QStringLiteral("text"), m.replyTo->text}};
    case AttachmentsRole: {
        QVariantList out;
        for (const MessageAttachment &attachment : m.attachments)
            out.append(
                QVariantMap{{QStringLiteral("fileRef"), attachment.fileRef}, {QStringLiteral("name"), attachment.name},
                    {QStringLiteral("image"), attachment.kind == MessageAttachmentKind::image}});
        return out;
    }
    case ForwardedFromRole: return m.forwardedFrom.value_or(QString());
    case SystemTypeRole: return m.systemEvent ? m.systemEvent->messageType : QString();
    case ThreadRootIdRole: return m.threadRootId.value_or(QString());
    case ReplyCountRole: return m.replyCount;
    default: return {};
    }
}

} // namespace vesk

#pragma once

#include "core/models/chat_records.h"
#include "core/state/keyed_list_model.h"
#include "features/chat/data/message_log.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// Messages of a conversation, oldest first (the open conversation's, or its pinned ones).
class MessageListModel : public KeyedListModel<ChatMessage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a state holder")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        AuthorIdRole,
        AuthorNameRole,
        MineRole,
        TextRole,
        TimeLabelRole,
        ReactionsRole,
        PinnedRole,
        SavedRole,
        EditedRole,
        DeletedRole,
        DeliveryRole, // 0 pending, 1 sent, 2 failed
        PriorityRole, // 0 standard, 1 important, 2 urgent
        ReplyToRole,
        AttachmentsRole,
        ForwardedFromRole,
        SystemTypeRole,
        ThreadRootIdRole,
        ReplyCountRole,
        SystemTargetRole, // the member a system line names, or null
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

    // Shows `messages`, keeping the first of any repeated id (keys must be unique). A later copy of
    // the log shown last is brought in by replaying its changes; any other by comparing lists.
    // Answers whether a pinned message may have come, gone or changed.
    bool show(const MessageLog &messages);
    bool show(const QList<ChatMessage> &messages) { return show(MessageLog(messages)); }

protected:
    QString rowKey(const ChatMessage &row) const override { return row.id; }

private:
    bool replay(const MessageLog &messages, const QList<MessageLogChange> &changes);
    bool showWholeAfterReplay(const MessageLog &messages);
    void showWhole(const MessageLog &messages);

    // The log the rows mirror one for one, when they do (no repeated id was dropped).
    std::optional<MessageLog> m_mirrored;
    QVariant roleData(const ChatMessage &row, int role) const override;
};

} // namespace vesk

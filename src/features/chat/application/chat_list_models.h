#pragma once

#include "core/models/people.h"
#include "core/state/keyed_list_model.h"
#include "features/chat/data/message_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// One line of the conversation rail: the conversation and the section it sits in.
struct ConversationRow {
    Conversation conversation;
    QString section; // "pinned", "recent" or "hidden"

    friend bool operator==(const ConversationRow &, const ConversationRow &) = default;
};

// What a rail row shows of a conversation's preview: its first line, at most 200 characters (a
// row shows a few dozen and cuts the rest), so that a very long last message is never laid out
// whole to show its start. The state keeps the whole preview, which the rail's filter reads.
QString previewLine(const QString &preview);

// The rail: the pinned conversations, then the recent ones (both filtered), then the hidden ones.
class ConversationListModel : public KeyedListModel<ConversationRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat state holder")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        KindRole,
        PreviewRole,
        TimeLabelRole,
        UnreadRole,
        UnreadCountRole,
        PinnedRole,
        MutedRole,
        HiddenRole,
        NoteToSelfRole,
        ParticipantsRole,
        SectionRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;
    static QHash<int, QByteArray> conversationRoles();
    // Public: a view of these rows (the rail's sections) shows them with the same roles.
    QVariant roleData(const ConversationRow &row, int role) const override;

protected:
    QString rowKey(const ConversationRow &row) const override { return row.conversation.id; }
};

} // namespace vesk

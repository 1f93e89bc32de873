#include "features/chat/application/chat_list_models.h"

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

} // namespace vesk

/*
 * Turns conversation rows into what the rail displays. A view learns the role names from
 * roleNames, then asks roleData for one value per row and role; the preview alone is shortened on
 * the way, by previewLine.
 */
#include "features/chat/application/chat_list_models.h"

#include <algorithm>

namespace vesk {

QString previewLine(const QString &preview)
{
    constexpr qsizetype kLongest = 200;
    qsizetype end = std::min(preview.size(), kLongest);
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = preview.at(i).unicode();
        if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029') {
            end = i;
            break;
        }
    }
    // Never half of a character written with two units.
    if (end == kLongest && end < preview.size() && preview.at(end - 1).isHighSurrogate())
        --end;
    return end == preview.size() ? preview : preview.left(end);
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return conversationRoles();
}

QHash<int, QByteArray> ConversationListModel::conversationRoles()
{
    // A new role needs an entry in the enum, here and in roleData, or views cannot name it or get
    // an empty value.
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
    case PreviewRole: return previewLine(c.preview);
    case TimeLabelRole: return c.timeLabel;
    case UnreadRole: return c.unread;
    case UnreadCountRole: return c.unreadCount;
    case PinnedRole: return c.pinned;
    case MutedRole: return c.muted;
    case HiddenRole: return c.hidden;
    case NoteToSelfRole: return c.noteToSelf;
    case ParticipantsRole: return c.participantList();
    case SectionRole: return row.section;
    // Any other role yields an invalid QVariant.
    default: return {};
    }
}

} // namespace vesk

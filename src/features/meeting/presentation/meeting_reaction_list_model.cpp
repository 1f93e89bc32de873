/*
 * Gives QML delegates a reaction's id, emoji and x by role name, x being published as "position";
 * an unknown role yields an invalid value.
 */
#include "meeting_reaction_list_model.h"

namespace vesk::meeting {

QHash<int, QByteArray> MeetingReactionListModel::roleNames() const
{
    return {{ReactionIdRole, "reactionId"}, {EmojiRole, "emoji"}, {XRole, "position"}};
}

QVariant MeetingReactionListModel::roleData(const MeetingReaction &row, int role) const
{
    switch (role) {
    case ReactionIdRole: return row.id;
    case EmojiRole: return row.emoji;
    case XRole: return row.x;
    default: return {};
    }
}

} // namespace vesk::meeting

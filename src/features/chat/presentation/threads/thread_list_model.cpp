/*
 * Translates a ThreadRow into the values a QML delegate reads: roleNames publishes the names, and
 * roleData answers each of those roles for a given row.
 */
#include "features/chat/presentation/threads/thread_list_model.h"

namespace vesk {

QHash<int, QByteArray> ThreadListModel::roleNames() const
{
    return {{RootIdRole, "rootId"}, {ChannelIdRole, "channelId"}, {NameRole, "name"}, {RootTextRole, "rootText"},
        {NumRepliesRole, "numReplies"}, {MutedRole, "muted"}};
}

QVariant ThreadListModel::roleData(const ThreadRow &row, int role) const
{
    switch (role) {
    case RootIdRole: return row.thread.rootId;
    case ChannelIdRole: return row.thread.channelId;
    case NameRole: return row.thread.name.value_or(QString());
    // A root that is not loaded gives an invalid QVariant, which keeps it distinct from a loaded
    // root whose text is "".
    case RootTextRole: return row.rootText ? QVariant(*row.rootText) : QVariant();
    case NumRepliesRole: return row.thread.numReplies;
    case MutedRole: return row.thread.notificationLevel == ThreadNotificationLevel::none;
    default: return {};
    }
}

} // namespace vesk

/*
 * Adds a `grouped` role on top of a message list and passes the other roles through unchanged. The
 * role is computed on each read from a row and the one before it, so nothing is cached. That makes
 * a row depend on its neighbour: when the source changes, `announce` tells views to read the
 * following row again.
 */
#include "features/teams/presentation/side_chat_runs_model.h"

#include "features/chat/data/message_list_model.h"

namespace vesk {

SideChatRunsModel::SideChatRunsModel(QObject *parent) : QIdentityProxyModel(parent) { }

// The old list's connections are dropped first, or it would go on announcing rows of the new one.
// `setSourceModel` precedes the new connections, so the proxy's own handlers run before these.
void SideChatRunsModel::setMessages(MessageListModel *messages)
{
    if (messages == m_messages)
        return;
    m_messages = messages;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    setSourceModel(messages);
    if (messages) {
        // Inserting rows 3 to 5 re-announces row 6, whose predecessor is now row 5.
        m_connections.append(connect(messages, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) { announce(last + 1); }));
        // After a removal starting at 3, the row that moved up to 3 has a new predecessor.
        m_connections.append(connect(messages, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) { announce(first); }));
        m_connections.append(connect(messages, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &bottomRight) { announce(bottomRight.row() + 1); }));
    }
    emit messagesChanged();
}

// Row 0 has no predecessor and a row past the end does not exist, so both are skipped; a message
// appended at the end therefore announces nothing further.
void SideChatRunsModel::announce(int row)
{
    if (row > 0 && row < rowCount()) {
        const QModelIndex at = index(row, 0);
        emit dataChanged(at, at, {GroupedRole});
    }
}

// The reactions checked are the previous message's: one on row 4 makes row 5 start a new run but
// leaves row 4 in its own.
bool SideChatRunsModel::grouped(int row) const
{
    if (row <= 0 || row >= rowCount())
        return false;
    const QModelIndex previous = index(row - 1, 0);
    return previous.data(MessageListModel::AuthorIdRole) == index(row, 0).data(MessageListModel::AuthorIdRole)
        && previous.data(MessageListModel::ReactionsRole).toList().isEmpty();
}

QVariant SideChatRunsModel::data(const QModelIndex &index, int role) const
{
    if (role == GroupedRole)
        return index.isValid() ? QVariant(grouped(index.row())) : QVariant();
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> SideChatRunsModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(GroupedRole, QByteArrayLiteral("grouped"));
    return names;
}

} // namespace vesk

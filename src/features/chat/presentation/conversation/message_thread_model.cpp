/*
 * Adds two computed values to a reversed message list: whether an entry opens a run of its author
 * and whether the new-messages divider stands before it. Both depend on more than the entry's own
 * record, so source and proxy signals are turned into extra dataChanged signals for the rows
 * concerned. Inserts and removals queue one deferred refresh, while resets, layout changes,
 * in-place edits and a new last read id look for the divider at once. Source rows run from oldest
 * to newest and proxy rows the other way, so lookups convert between the two.
 */
#include "features/chat/presentation/conversation/message_thread_model.h"

#include "features/chat/application/chat_list_models.h"
#include "features/chat/presentation/messages/message_thread.h"

namespace vesk {

MessageThreadModel::MessageThreadModel(QObject *parent) : NewestFirstModel(parent)
{
    // setRows emits this after the new source is set and sorted, so followSource already finds it
    // in place.
    connect(this, &NewestFirstModel::rowsChanged, this, &MessageThreadModel::followSource);
    // Newest first: the entry before row r (the older one) is row r + 1, so an insert at rows
    // [first, last] gives row first - 1 a new neighbour.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        // Rows inserted at 3 to 5 give row 2 a new older entry; an insert at row 0 has no newer
        // row to refresh.
        afterRowsMoved(first > 0 ? index(first - 1, 0) : QModelIndex());
    });
    connect(this, &QAbstractItemModel::modelReset, this, &MessageThreadModel::findDivider);
    connect(this, &QAbstractItemModel::layoutChanged, this, &MessageThreadModel::findDivider);
}

void MessageThreadModel::followSource()
{
    // Connections to lambdas can only be undone through their handles, and sourceModel() no longer
    // names the previous source here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (QAbstractItemModel *rows = sourceModel()) {
        // The proxy drops its rows before the source does: look at the neighbours once the
        // source is done.
        m_connections.append(
            connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
                // After the removal, source row `first` holds the message that followed the
                // removed ones. Removing rows 2 and 3 of 6 moves the old row 4 to 2, and that one
                // has a new predecessor. If the newest rows went, `first` equals the row count and
                // nobody needs a refresh.
                afterRowsMoved(
                    first < sourceModel()->rowCount() ? mapFromSource(sourceModel()->index(first, 0)) : QModelIndex());
            }));
        // An author or a system event that changes in place changes the entry after it too.
        m_connections.append(connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // By Qt's convention an empty role list means that anything may have changed, so
                // it is never skipped.
                if (!roles.isEmpty() && !roles.contains(MessageListModel::AuthorIdRole)
                    && !roles.contains(MessageListModel::SystemTypeRole) && !roles.contains(MessageListModel::MineRole))
                    return;
                // The newer entry sits one proxy row lower. For the newest message this gives -1,
                // which neighbourChanged ignores.
                for (int source = topLeft.row(); source <= bottomRight.row(); ++source)
                    neighbourChanged(mapFromSource(sourceModel()->index(source, 0)).row() - 1);
                findDivider();
            }));
    }
    findDivider();
}

const MessageListModel *MessageThreadModel::messages() const
{
    return qobject_cast<const MessageListModel *>(sourceModel());
}

void MessageThreadModel::setLastReadId(const QString &id)
{
    if (id == m_lastReadId)
        return;
    m_lastReadId = id;
    emit lastReadIdChanged();
    findDivider();
}

void MessageThreadModel::neighbourChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {ShowHeaderRole});
}

void MessageThreadModel::afterRowsMoved(const QModelIndex &neighbour)
{
    // Kept by id because row numbers may shift again before the queued call runs; the set also
    // merges repeats.
    if (neighbour.isValid())
        m_neighboursToRefresh.insert(NewestFirstModel::data(neighbour, MessageListModel::IdRole).toString());
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &MessageThreadModel::refreshAfterRowsMoved, Qt::QueuedConnection);
}

void MessageThreadModel::refreshAfterRowsMoved()
{
    // Lowered before the work, so a change that arrives during the refresh can queue another one.
    m_refreshQueued = false;
    const QSet<QString> ids = std::exchange(m_neighboursToRefresh, {});
    // A message removed in the meantime yields row -1 and is passed over.
    for (const QString &id : ids)
        neighbourChanged(rowOf(id));
    findDivider();
}

void MessageThreadModel::findDivider()
{
    const MessageListModel *rows = messages();
    const int position = rows ? thread::positionDuTraitParId(rows->rows(), m_lastReadId) : -1;
    const QString next = position >= 0 ? rows->rows().at(position).id : QString();
    // The divider is remembered by id, so rows added or removed around the same message cause no
    // signal.
    if (next == m_dividerId)
        return;
    const QString before = m_dividerId;
    m_dividerId = next;
    // Both the old and the new holder must be redrawn. m_dividerId is already updated, since views
    // call data() while handling the signal; an empty id finds no row.
    for (const QString &id : {before, next}) {
        if (const int row = rowOf(id); row >= 0)
            emit dataChanged(index(row, 0), index(row, 0), {NewMessagesBeforeRole});
    }
    emit dividerChanged();
}

QVariant MessageThreadModel::data(const QModelIndex &index, int role) const
{
    if (role != ShowHeaderRole && role != NewMessagesBeforeRole)
        return NewestFirstModel::data(index, role);
    const MessageListModel *rows = messages();
    if (!rows || !index.isValid())
        return {};
    const int source = mapToSource(index).row();
    const ChatMessage &message = rows->rows().at(source);
    if (role == NewMessagesBeforeRole)
        return !m_dividerId.isEmpty() && message.id == m_dividerId;
    // The oldest loaded message has no predecessor and shows its header. For source authors A, A,
    // B the answers are true, false, true.
    return source == 0 || rows->rows().at(source - 1).author.id != message.author.id;
}

QHash<int, QByteArray> MessageThreadModel::roleNames() const
{
    QHash<int, QByteArray> names = NewestFirstModel::roleNames();
    names.insert(ShowHeaderRole, "showHeader");
    names.insert(NewMessagesBeforeRole, "newMessagesBefore");
    return names;
}

int MessageThreadModel::rowOf(const QString &id) const
{
    const MessageListModel *rows = messages();
    if (!rows || id.isEmpty())
        return -1;
    const QList<ChatMessage> &all = rows->rows();
    // Searches from the newest message back, then returns the proxy row: with 5 messages, source
    // row 4 becomes row 0.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).id == id)
            return mapFromSource(rows->index(int(i), 0)).row();
    }
    return -1;
}

QString MessageThreadModel::actionableIdAt(int row) const
{
    const MessageListModel *rows = messages();
    if (!rows || row < 0 || row >= rowCount())
        return {};
    const ChatMessage &message = rows->rows().at(mapToSource(index(row, 0)).row());
    return message.systemEvent ? QString() : message.id;
}

std::optional<ChatMessage> MessageThreadModel::message(const QString &id) const
{
    const MessageListModel *rows = messages();
    const int row = rowOf(id);
    // rowOf also gives -1 without a source. The caller receives a copy, which later changes to the
    // model don't touch.
    if (!rows || row < 0)
        return std::nullopt;
    return rows->rows().at(mapToSource(index(row, 0)).row());
}

} // namespace vesk

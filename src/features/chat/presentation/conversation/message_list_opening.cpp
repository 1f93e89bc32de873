/*
 * Decides when a newly opened conversation's list should be positioned, and asks for it through
 * `positionWanted`. A new conversation id starts the holding phase, during which changes to the
 * thread, the loading flag or the content lead through `placeSoon` to one `place` per event loop
 * turn. Holding ends when a turn passes with nothing changed, or at `release`.
 */
#include "features/chat/presentation/conversation/message_list_opening.h"

#include "features/chat/presentation/conversation/message_thread_model.h"

#include <QTimer>

namespace vesk {

MessageListOpening::MessageListOpening(QObject *parent) : QObject(parent) { }

void MessageListOpening::setThread(MessageThreadModel *thread)
{
    if (m_thread == thread)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_thread = thread;
    if (thread) {
        const auto changed = [this] {
            if (m_holding)
                placeSoon();
        };
        m_connections = {
            connect(thread, &QAbstractItemModel::rowsInserted, this, changed),
            connect(thread, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(thread, &QAbstractItemModel::rowsMoved, this, changed),
            connect(thread, &QAbstractItemModel::modelReset, this, changed),
            connect(thread, &QAbstractItemModel::layoutChanged, this, changed),
            connect(thread, &MessageThreadModel::dividerChanged, this, changed),
        };
    }
    emit threadChanged();
    if (m_holding)
        placeSoon();
}

void MessageListOpening::setConversationId(const QString &id)
{
    if (m_conversationId == id)
        return;
    m_conversationId = id;
    // The anchor belongs to the previous conversation and must go before the next `place`, which
    // looks up a new one only when it is empty.
    m_anchorId.clear();
    m_kept = false;
    emit conversationIdChanged();
    setHolding(!id.isEmpty());
    if (m_holding)
        placeSoon();
}

void MessageListOpening::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
    if (m_holding)
        placeSoon();
}

void MessageListOpening::release()
{
    // Both flags are cleared, so a `place` already queued returns without asking for a position.
    m_kept = false;
    setHolding(false);
}

void MessageListOpening::setHolding(bool holding)
{
    if (m_holding == holding)
        return;
    m_holding = holding;
    emit holdingChanged();
}

void MessageListOpening::placeSoon()
{
    // Set even when a placement is already queued, so that the settling check in `place` sees the
    // change.
    m_changed = true;
    if (m_placePending)
        return;
    m_placePending = true;
    QTimer::singleShot(0, this, [this] {
        m_placePending = false;
        place();
    });
}

void MessageListOpening::place()
{
    if ((!m_holding && !m_kept) || !m_thread)
        return;
    // The first divider found is kept for the whole opening. Until there is one, each pass looks
    // again and asks for the newest end with -1.
    if (m_anchorId.isEmpty())
        m_anchorId = m_thread->dividerBeforeId();
    const int row = m_anchorId.isEmpty() ? -1 : m_thread->rowOf(m_anchorId);
    // Cleared before the signal, so that a size change caused by the positioning itself counts as
    // new and delays the settling.
    m_changed = false;
    emit positionWanted(row);
    // The messages are in: once a turn goes by without them changing (the entries lay
    // themselves out over a turn or two), the list moves only as the member and the messages
    // move it.
    if (m_holding && !m_loading && m_thread->rowCount() > 0) {
        QTimer::singleShot(0, this, [this] {
            // If anything called `placeSoon` in the meantime, holding goes on and the placement it
            // queued makes this check again.
            if (m_holding && !m_changed && !m_placePending) {
                // The newest end keeps itself (the list stays on it as its view changes size).
                m_kept = !m_anchorId.isEmpty();
                setHolding(false);
            }
        });
    }
}

void MessageListOpening::placeAgain()
{
    if (m_holding)
        placeSoon();
}

void MessageListOpening::viewResized()
{
    // Unlike a content change, a view resize also counts after holding has ended, as long as the
    // list is kept on its anchor.
    if (m_holding || m_kept)
        placeSoon();
}

} // namespace vesk

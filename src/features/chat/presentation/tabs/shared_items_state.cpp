/*
 * Loads a conversation's shared items into a list model for QML and reports loading and failure.
 * Property changes are stored and signalled at once, but they fetch only after componentComplete
 * has run the first load. Each load takes a new serial, and its answer is applied only if that
 * serial is still the latest.
 */
#include "features/chat/presentation/tabs/shared_items_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"

#include <QCoro/QCoroTask>

namespace vesk {

SharedItemsState::SharedItemsState(QObject *parent) : QObject(parent) { }

void SharedItemsState::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
    // Before completion the value is just kept, so setting both properties at creation costs one
    // load, not two.
    if (m_complete)
        load();
}

void SharedItemsState::setConversationId(const QString &conversationId)
{
    if (conversationId == m_conversationId)
        return;
    m_conversationId = conversationId;
    emit conversationIdChanged();
    if (m_complete)
        load();
}

void SharedItemsState::componentComplete()
{
    m_complete = true;
    load();
}

void SharedItemsState::load()
{
    const int serial = ++m_serial;
    m_loading = true;
    m_failed = false;
    emit loadChanged();
    // All inputs are parameters, which the coroutine frame copies; captures would die with the
    // temporary lambda at the first suspension.
    [](SharedItemsState *self, QPointer<ChatCubit> cubit, QString conversationId, int serial) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        std::optional<QList<SharedItem>> items;
        if (cubit && !conversationId.isEmpty()) {
            try {
                items = co_await cubit->sharedItems(conversationId);
            } catch (...) {
                items.reset();
            }
        }
        // Gone, or asked again for another conversation meanwhile.
        if (!guard.alive() || serial != self->m_serial)
            co_return;
        QList<SharedItemRow> rows;
        for (const SharedItem &item : items.value_or(QList<SharedItem>()))
            rows.append(SharedItemRow{int(rows.size()), item});
        self->m_items.apply(rows);
        self->m_loading = false;
        // A null cubit or an empty id also ends here as failed, with no rows.
        self->m_failed = !items.has_value();
        emit self->loadChanged();
    }(this, m_cubit, m_conversationId, serial);
}

} // namespace vesk

/*
 * Clears and signals the state, awaits the drafts, then pairs each with its conversation from the
 * chat store, or with an empty record.
 */
#include "features/chat/presentation/dialogs/drafts_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QCoro/QCoroTask>

namespace vesk {

void DraftsState::load()
{
    const int serial = ++m_serial;
    m_loading = true;
    m_failed = false;
    m_drafts.clear();
    emit changed();
    // Passed as parameters, not captured: the coroutine frame keeps parameters, while captures
    // would end with the temporary lambda.
    [](DraftsState *self, QPointer<RemoteChatRepository> repository, int serial) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        std::optional<QList<ChatDraft>> drafts;
        // Without a repository the result stays unset and is reported as failed.
        if (repository)
            drafts = co_await repository->myDrafts();
        // After a second load, the first answer carries serial 1 against 2 and is dropped.
        if (!guard.alive() || serial != self->m_serial)
            co_return;
        QList<DraftEntry> rows;
        const std::shared_ptr<ChatStore> store = ChatStore::instance();
        for (const ChatDraft &draft : drafts.value_or(QList<ChatDraft>())) {
            const std::optional<Conversation> conversation = store ? store->find(draft.channelId) : std::nullopt;
            rows.append(DraftEntry{
                draft.channelId, draft.body, conversation.has_value(), conversation.value_or(Conversation())});
        }
        self->m_loading = false;
        self->m_failed = !drafts.has_value();
        self->m_drafts = rows;
        emit self->changed();
    }(this, repository(), serial);
}

} // namespace vesk

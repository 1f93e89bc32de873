#include "features/more/application/saved_messages_cubit.h"

#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"

#include <algorithm>

namespace vesk {

namespace {

// A saved entry taken out of the store, with the place it had there.
struct Taken {
    qsizetype at = 0;
    SavedMessage entry;
};

// The message's own mark in its conversation, so the chat's action offers the right choice.
void markSaved(ChatStore &store, const QList<Taken> &taken, bool saved)
{
    for (const Taken &t : taken) {
        std::optional<ChatMessage> message = store.message(t.entry.channelId, t.entry.message.id);
        if (message && message->saved != saved) {
            message->saved = saved;
            store.replaceMessage(t.entry.channelId, *message);
        }
    }
}

// Puts refused removals back where they were, unless the message was saved again meanwhile.
void putBack(ChatStore &store, const QList<Taken> &taken, const QString &messageId)
{
    if (store.isSaved(messageId))
        return;
    QList<SavedMessage> saved = store.savedMessages();
    for (const Taken &t : taken)
        saved.insert(std::min(t.at, saved.size()), t.entry);
    store.replaceSaved(saved);
    markSaved(store, taken, true);
}

} // namespace

SavedMessagesCubit::SavedMessagesCubit(std::shared_ptr<ChatStore> store, RemoteChatRepository *remote, QObject *parent)
    : Cubit(SavedMessagesState{store ? store->savedMessages() : QList<SavedMessage>(), std::nullopt}, parent),
      m_store(std::move(store)),
      m_remote(remote)
{
    m_model.apply(SavedMessageRow::rowsOf(state().messages));
}

void SavedMessagesCubit::reread(std::optional<ApiFailureKind> failure)
{
    if (isClosed())
        return;
    emitState(SavedMessagesState{m_store->savedMessages(), failure});
    m_model.apply(SavedMessageRow::rowsOf(state().messages));
}

QCoro::Task<> SavedMessagesCubit::unsaveMessage(QString messageId)
{
    if (!m_store || isClosed())
        co_return;
    const std::shared_ptr<ChatStore> store = m_store;
    QList<Taken> taken;
    const QList<SavedMessage> before = store->savedMessages();
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i).message.id == messageId)
            taken.append(Taken{i, before.at(i)});
    }
    if (taken.isEmpty())
        co_return;
    store->removeSaved(messageId);
    markSaved(*store, taken, false);
    reread(state().failure);
    if (!m_remote)
        co_return;

    const LifetimeGuard guard(this);
    std::optional<ApiFailureKind> refused;
    try {
        co_await m_remote->unsaveMessage(messageId);
    } catch (const ApiFailure &failure) {
        refused = failure.kind();
    } catch (...) {
        refused = ApiFailureKind::malformed;
    }
    // The store outlives the dialog: a refusal is put back even when nobody shows it any more.
    if (refused)
        putBack(*store, taken, messageId);
    if (guard.alive())
        reread(refused);
}

} // namespace vesk

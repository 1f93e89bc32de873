// Older history of the open conversation, a page at a time as the list reaches its start.
#include "features/chat/application/chat_cubit.h"

#include "core/api/api_failure.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/chat_store.h"

namespace vesk {

void ChatCubit::loadOlderMessages()
{
    const std::optional<QString> selected = state().selectedId;
    if (!selected || !m_repository || isClosed())
        return;
    const QString c = *selected;
    if (state().olderLoading.contains(c) || state().historyComplete.contains(c))
        return;
    // The oldest message the service knows; sends on their way stay at the end.
    const MessageLog log = m_store->messagesOf(c);
    QString oldest;
    for (const ChatMessage &message : log) {
        if (message.delivery == MessageDelivery::sent) {
            oldest = message.id;
            break;
        }
    }
    if (oldest.isEmpty())
        return;
    fetchOlderPage(c, oldest);
}

QCoro::Task<> ChatCubit::fetchOlderPage(QString conversationId, QString beforeId)
{
    const LifetimeGuard guard(this);
    publish([&](ChatState &s) {
        s.olderLoading.insert(conversationId);
        s.olderFailed.remove(conversationId);
    });
    QList<ChatMessage> page;
    bool failed = false;
    try {
        page = co_await m_repository->fetchMessagesBefore(conversationId, beforeId);
        if (guard.alive())
            page = co_await withLocalMarks(conversationId, page);
    } catch (const ApiFailure &) {
        failed = true;
    }
    if (!guard.alive())
        co_return;
    // A reload meanwhile may have started the history again: a page that no longer meets the
    // first message would leave a gap, so it is dropped and the next request starts over.
    const MessageLog log = m_store->messagesOf(conversationId);
    const bool meets = !log.isEmpty() && log.first().id == beforeId;
    if (!failed && meets)
        m_store->prependMessages(conversationId, page);
    publish([&](ChatState &s) {
        s.olderLoading.remove(conversationId);
        if (failed)
            s.olderFailed.insert(conversationId);
        else if (meets && page.size() < ChatRepository::kMessagePage)
            s.historyComplete.insert(conversationId);
        s.messages.insert(conversationId, m_store->messagesOf(conversationId));
    });
}

QCoro::Task<QList<ChatMessage>> ChatCubit::withLocalMarks(QString conversationId, QList<ChatMessage> messages)
{
    const LifetimeGuard guard(this);
    for (ChatMessage &message : messages) {
        if (!message.saved && m_store->isSaved(message.id))
            message.saved = true;
    }
    messages = co_await avecReactions(conversationId, messages);
    if (!guard.alive())
        co_return messages;
    co_return co_await avecEpingles(conversationId, messages);
}

} // namespace vesk

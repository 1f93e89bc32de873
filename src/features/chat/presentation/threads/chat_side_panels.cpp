/*
 * Decides which side panel of a chat is shown: search, the recent threads or one open thread. Each
 * opening, toggling or closing call builds the wanted state and hands it to show, which drops
 * thread panels when threads are unavailable and signals only real changes. Changing the cubit or
 * the conversation closes everything.
 */
#include "features/chat/presentation/threads/chat_side_panels.h"

#include "features/chat/data/chat_store.h"
#include "features/chat/presentation/threads/thread_panels.h"

namespace vesk {

ChatSidePanels::ChatSidePanels(QObject *parent) : QObject(parent) { }

void ChatSidePanels::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    show(false, false, std::nullopt);
    emit cubitChanged();
}

void ChatSidePanels::setConversationId(const QString &id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    show(false, false, std::nullopt);
    emit cubitChanged();
}

void ChatSidePanels::show(bool search, bool recent, std::optional<ChatMessage> root)
{
    if (!threadsAvailable()) {
        recent = false;
        root.reset();
    }
    // The id decides: the same root with edited text is no change, and the stored copy stays.
    const bool sameRoot = root.has_value() == m_root.has_value() && (!root || root->id == m_root->id);
    if (search == m_searchOpen && recent == m_recentOpen && sameRoot)
        return;
    m_searchOpen = search;
    m_recentOpen = recent;
    m_root = std::move(root);
    emit changed();
}

bool ChatSidePanels::openThread(const QString &messageId)
{
    if (!threadsAvailable() || m_conversationId.isEmpty())
        return false;
    const MessageLog messages = m_cubit->store()->messagesOf(m_conversationId);
    std::optional<ChatMessage> message;
    // No early exit, so the latest entry with this id is used.
    for (const ChatMessage &candidate : messages) {
        if (candidate.id == messageId)
            message = candidate;
    }
    if (!message)
        return false;
    // A reply leads to its thread's root if that is loaded, otherwise to itself.
    show(false, false, threads::rootFor(messages, *message));
    return true;
}

void ChatSidePanels::toggleThreads()
{
    if (threadsOpen())
        show(m_searchOpen, false, std::nullopt);
    else
        show(false, true, std::nullopt);
}

void ChatSidePanels::toggleSearch()
{
    if (m_searchOpen)
        show(false, m_recentOpen, m_root);
    else
        show(true, false, std::nullopt);
}

void ChatSidePanels::closeThread()
{
    show(m_searchOpen, m_recentOpen, std::nullopt);
}

void ChatSidePanels::closeRecentThreads()
{
    show(m_searchOpen, false, m_root);
}

void ChatSidePanels::closeSearch()
{
    show(false, m_recentOpen, m_root);
}

} // namespace vesk

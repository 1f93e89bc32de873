#include "features/chat/data/chat_store.h"

#include <QSet>

namespace vesk {

namespace {
std::shared_ptr<ChatStore> &current()
{
    static std::shared_ptr<ChatStore> store;
    return store;
}
} // namespace

std::shared_ptr<ChatStore> ChatStore::instance()
{
    if (!current())
        current() = std::make_shared<ChatStore>();
    return current();
}

void ChatStore::replaceInstance(std::shared_ptr<ChatStore> store)
{
    current() = store ? std::move(store) : std::make_shared<ChatStore>();
}

std::optional<Conversation> ChatStore::find(const QString &conversationId) const
{
    for (const Conversation &conversation : m_conversations) {
        if (conversation.id == conversationId)
            return conversation;
    }
    return std::nullopt;
}

void ChatStore::add(const Conversation &conversation)
{
    qsizetype at = 0;
    while (at < m_conversations.size() && m_conversations.at(at).pinned)
        ++at;
    m_conversations.insert(at, conversation);
    m_messages.insert(conversation.id, {});
}

void ChatStore::replace(const Conversation &conversation)
{
    for (Conversation &existing : m_conversations) {
        if (existing.id == conversation.id) {
            existing = conversation;
            return;
        }
    }
}

void ChatStore::remove(const QString &conversationId)
{
    m_conversations.removeIf([&](const Conversation &c) { return c.id == conversationId; });
    m_messages.remove(conversationId);
    m_customTabs.remove(conversationId);
    m_saved.removeIf([&](const SavedMessage &s) { return s.channelId == conversationId; });
}

void ChatStore::replaceConversations(const QList<Conversation> &conversations)
{
    QSet<QString> listed;
    for (const Conversation &conversation : conversations)
        listed.insert(conversation.id);
    QSet<QString> hidden;
    for (const Conversation &conversation : std::as_const(m_conversations)) {
        if (conversation.hidden)
            hidden.insert(conversation.id);
    }
    m_conversations.clear();
    for (Conversation conversation : conversations) {
        // Hiding is local to this client and survives every reload of the list.
        conversation.hidden = hidden.contains(conversation.id);
        m_conversations.append(conversation);
    }
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_messages.erase(it);
    }
}

int ChatStore::unreadBadgeCount() const
{
    int total = 0;
    for (const Conversation &conversation : m_conversations) {
        if (!conversation.hidden)
            total += conversation.unreadWeight();
    }
    return total;
}

QList<ChatMessage> *ChatStore::listOf(const QString &channelId)
{
    auto it = m_messages.find(channelId);
    if (it != m_messages.end())
        return &it.value();
    if (!find(channelId))
        return nullptr;
    return &m_messages.insert(channelId, {}).value();
}

QList<ChatMessage> ChatStore::messagesOf(const QString &channelId)
{
    const QList<ChatMessage> *list = listOf(channelId);
    return list ? *list : QList<ChatMessage>();
}

void ChatStore::append(const QString &channelId, const ChatMessage &message)
{
    if (QList<ChatMessage> *list = listOf(channelId))
        list->append(message);
}

void ChatStore::upsertMessage(
    const QString &channelId, const ChatMessage &message, const std::optional<QString> &remplace)
{
    QList<ChatMessage> *list = listOf(channelId);
    if (!list)
        return;
    if (remplace && *remplace != message.id)
        list->removeIf([&](const ChatMessage &m) { return m.id == *remplace; });
    for (ChatMessage &existing : *list) {
        if (existing.id == message.id) {
            existing = message;
            return;
        }
    }
    list->append(message);
}

void ChatStore::replaceMessage(const QString &channelId, const ChatMessage &message)
{
    QList<ChatMessage> *list = listOf(channelId);
    if (!list)
        return;
    for (ChatMessage &existing : *list) {
        if (existing.id == message.id) {
            existing = message;
            return;
        }
    }
}

void ChatStore::replaceMessages(const QString &channelId, const QList<ChatMessage> &messages)
{
    m_messages.insert(channelId, messages);
}

void ChatStore::removeMessage(const QString &channelId, const QString &messageId)
{
    if (QList<ChatMessage> *list = listOf(channelId))
        list->removeIf([&](const ChatMessage &m) { return m.id == messageId; });
}

bool ChatStore::isSaved(const QString &messageId) const
{
    return std::any_of(
        m_saved.cbegin(), m_saved.cend(), [&](const SavedMessage &s) { return s.message.id == messageId; });
}

QString ChatStore::nameOf(const QString &channelId) const
{
    const std::optional<Conversation> conversation = find(channelId);
    return conversation ? conversation->name : QString();
}

void ChatStore::addSaved(const QString &channelId, const ChatMessage &message)
{
    if (isSaved(message.id))
        return;
    m_saved.prepend(SavedMessage{channelId, nameOf(channelId), message});
}

void ChatStore::removeSaved(const QString &messageId)
{
    m_saved.removeIf([&](const SavedMessage &s) { return s.message.id == messageId; });
}

void ChatStore::replaceSaved(const QList<SavedMessage> &saved)
{
    m_saved.clear();
    for (SavedMessage entry : saved) {
        if (entry.channelName.isEmpty())
            entry.channelName = nameOf(entry.channelId);
        m_saved.append(entry);
    }
}

void ChatStore::rememberForwardSource(const QString &clientId, const QString &sourceMessageId)
{
    m_forwardSources.insert(clientId, sourceMessageId);
}

std::optional<QString> ChatStore::forwardSourceOf(const QString &clientId) const
{
    const auto it = m_forwardSources.constFind(clientId);
    return it == m_forwardSources.cend() ? std::nullopt : std::optional<QString>(*it);
}

void ChatStore::forgetForwardSource(const QString &clientId)
{
    m_forwardSources.remove(clientId);
}

} // namespace vesk

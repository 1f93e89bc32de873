/*
 * Keeps the conversations in one ordered list and the messages of each in a log keyed by
 * conversation id, with a second table that caches the row of each message id. Message lookups
 * take the log from listOf and the row from positionOf, which builds the cached table when it is
 * absent. A step that shifts rows or swaps a whole log drops that channel's table; an append or a
 * replace under the same id leaves it valid. New code that edits a log has to keep to this, or
 * later lookups hit the wrong row.
 */
#include "features/chat/data/chat_store.h"

#include <QSet>

namespace vesk {

namespace {
// A function-local static is built on first use, whatever order globals are initialised in. It
// comes back by reference so that replaceInstance can reseat it.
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

// Null installs an empty store rather than clearing the pointer.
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

// Goes below the leading run of pinned conversations: with two pinned ones first, the new one
// lands at index 2. The count stops at the first unpinned entry, so after moveToTop has put an
// unpinned one first, the new one lands at index 0.
void ChatStore::add(const Conversation &conversation)
{
    qsizetype at = 0;
    while (at < m_conversations.size() && m_conversations.at(at).pinned)
        ++at;
    m_conversations.insert(at, conversation);
    // Any log already held under this id gives way to an empty one, so its cached positions go
    // too.
    m_messages.insert(conversation.id, {});
    m_positions.remove(conversation.id);
}

// The entry keeps its place even when its pinned flag changes; an unknown id changes nothing.
void ChatStore::replace(const Conversation &conversation)
{
    for (Conversation &existing : m_conversations) {
        if (existing.id == conversation.id) {
            existing = conversation;
            return;
        }
    }
}

// Index 0 is meant literally: the conversation also passes the pinned ones, unlike in add.
void ChatStore::moveToTop(const QString &conversationId)
{
    for (qsizetype i = 0; i < m_conversations.size(); ++i) {
        if (m_conversations.at(i).id == conversationId) {
            m_conversations.move(i, 0);
            return;
        }
    }
}

// Clears what is keyed by the conversation. Forward sources are keyed by client id and stay.
void ChatStore::remove(const QString &conversationId)
{
    m_conversations.removeIf([&](const Conversation &c) { return c.id == conversationId; });
    m_messages.remove(conversationId);
    m_positions.remove(conversationId);
    m_customTabs.remove(conversationId);
    m_saved.removeIf([&](const SavedMessage &s) { return s.channelId == conversationId; });
}

void ChatStore::replaceConversations(const QList<Conversation> &conversations)
{
    QSet<QString> listed;
    for (const Conversation &conversation : conversations)
        listed.insert(conversation.id);
    // Gathered before the clear below, because the old list is the only holder of these flags.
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
    // Logs of conversations that are no longer listed go; those still listed keep their messages
    // and positions.
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        if (listed.contains(it.key())) {
            ++it;
        } else {
            // Before the erase, which invalidates the iterator this key is read from.
            m_positions.remove(it.key());
            it = m_messages.erase(it);
        }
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

// A log already held is returned without looking at the conversation list. The pointer leads into
// the hash, so it must not be kept across a call that may insert another channel's log; a lookup
// in the same channel inserts none.
MessageLog *ChatStore::listOf(const QString &channelId)
{
    auto it = m_messages.find(channelId);
    if (it != m_messages.end())
        return &it.value();
    if (!find(channelId))
        return nullptr;
    return &m_messages.insert(channelId, {}).value();
}

const QHash<QString, qsizetype> &ChatStore::positionsIn(const QString &channelId, const MessageLog &log)
{
    auto it = m_positions.find(channelId);
    if (it == m_positions.end()) {
        QHash<QString, qsizetype> positions;
        positions.reserve(log.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (!positions.contains(log.at(i).id)) // the first of a repeated id wins
                positions.insert(log.at(i).id, i);
        }
        it = m_positions.insert(channelId, positions);
    }
    return it.value();
}

// The row holds only until the next removal or reordering in this channel, so look it up again
// after one.
std::optional<qsizetype> ChatStore::positionOf(const QString &channelId, const QString &messageId)
{
    const MessageLog *log = listOf(channelId);
    if (!log)
        return std::nullopt;
    const QHash<QString, qsizetype> &positions = positionsIn(channelId, *log);
    const auto it = positions.constFind(messageId);
    return it == positions.cend() ? std::nullopt : std::optional<qsizetype>(*it);
}

// One removal shifts the rows after it, so the whole table is dropped and the next lookup rebuilds
// it in one walk.
void ChatStore::removeAt(const QString &channelId, MessageLog &log, qsizetype at)
{
    log.removeAt(at);
    m_positions.remove(channelId); // later positions moved
}

void ChatStore::appendTo(const QString &channelId, MessageLog &log, const ChatMessage &message)
{
    log.append(message);
    // An append moves no row, so a table already built just gains the new id, unless an earlier
    // row has it. Without a table there is nothing to update: the next build includes this row.
    const auto it = m_positions.find(channelId);
    if (it != m_positions.end() && !it->contains(message.id))
        it->insert(message.id, log.size() - 1);
}

MessageLog ChatStore::messagesOf(const QString &channelId)
{
    const MessageLog *list = listOf(channelId);
    return list ? *list : MessageLog();
}

std::optional<ChatMessage> ChatStore::message(const QString &channelId, const QString &messageId)
{
    const std::optional<qsizetype> at = positionOf(channelId, messageId);
    // A found position implies that the log exists, so listOf is not null here.
    return at ? std::optional<ChatMessage>(listOf(channelId)->at(*at)) : std::nullopt;
}

void ChatStore::append(const QString &channelId, const ChatMessage &message)
{
    if (MessageLog *list = listOf(channelId))
        appendTo(channelId, *list, message);
}

void ChatStore::upsertMessage(
    const QString &channelId, const ChatMessage &message, const std::optional<QString> &remplace)
{
    MessageLog *list = listOf(channelId);
    if (!list)
        return;
    if (remplace && *remplace != message.id) {
        const std::optional<qsizetype> local = positionOf(channelId, *remplace);
        // The copy's place is reused only if the final message is not in the log yet. If it got
        // there first, for example through a live event, the copy is dropped below and the message
        // is replaced where it stands.
        if (local && !positionOf(channelId, message.id)) {
            settleInPlace(channelId, *list, *local, message);
            return;
        }
        // Loops because an id may be repeated; each removal drops the table, so the next lookup
        // finds the next occurrence.
        while (const std::optional<qsizetype> at = positionOf(channelId, *remplace))
            removeAt(channelId, *list, *at);
    }
    // Looked up after the removals, which may have moved the row.
    if (const std::optional<qsizetype> at = positionOf(channelId, message.id))
        list->replace(*at, message);
    else
        appendTo(channelId, *list, message);
}

// With rows A (sent), copy, B (sent), D (not sent) and local = 1, the scan stops at to = 3; B
// moves to row 1 and the message takes row 2, giving A, B, message, D. If no sent row follows the
// copy, the message simply replaces it. The log's length does not change.
void ChatStore::settleInPlace(const QString &channelId, MessageLog &log, qsizetype local, const ChatMessage &message)
{
    // After what came since, but before the messages written later and still on their way: the
    // list keeps the order the member wrote them in.
    qsizetype to = local + 1;
    while (to < log.size() && log.at(to).delivery == MessageDelivery::sent)
        ++to;
    for (qsizetype i = local; i + 1 < to; ++i) {
        // Copied out first, so that the replace does not read from the log it is writing to.
        const ChatMessage later = log.at(i + 1);
        log.replace(i, later);
    }
    log.replace(to - 1, message);
    m_positions.remove(channelId);
}

void ChatStore::replaceMessage(const QString &channelId, const ChatMessage &message)
{
    if (const std::optional<qsizetype> at = positionOf(channelId, message.id))
        listOf(channelId)->replace(*at, message);
}

// The conversation list is not consulted: an unlisted channel gets a log as well.
void ChatStore::replaceMessages(const QString &channelId, const QList<ChatMessage> &messages)
{
    m_messages.insert(channelId, MessageLog(messages));
    m_positions.remove(channelId);
}

void ChatStore::removeMessage(const QString &channelId, const QString &messageId)
{
    MessageLog *list = listOf(channelId);
    if (!list)
        return;
    while (const std::optional<qsizetype> at = positionOf(channelId, messageId))
        removeAt(channelId, *list, *at);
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

// The newest saved message comes first. The conversation's name is copied at this moment and does
// not follow a later rename; it is empty if the conversation is not listed.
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

// Keeps the given order. Missing names are filled from the conversations listed now, so load those
// first.
void ChatStore::replaceSaved(const QList<SavedMessage> &saved)
{
    m_saved.clear();
    for (SavedMessage entry : saved) {
        if (entry.channelName.isEmpty())
            entry.channelName = nameOf(entry.channelId);
        m_saved.append(entry);
    }
}

// A second call with the same client id overwrites the source. The entry stays until
// forgetForwardSource, since removing a conversation does not touch it.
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

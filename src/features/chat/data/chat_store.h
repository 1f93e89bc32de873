#pragma once

#include "core/models/chat_records.h"
#include "features/chat/data/message_log.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace vesk {

// The process's in-memory cache of the chat: conversations, the messages of each, saved messages,
// custom tab names and the sources of forwards still on their way. No persistence, no network, no
// notifications: the chat state holder writes it and re-reads it; everyone else only reads. Every
// read that hands out a collection hands out a copy.
class ChatStore {
public:
    // The store of the process. Replaced by a fresh one when the container is built and at
    // sign-out; holders keep the store they took at construction.
    static std::shared_ptr<ChatStore> instance();
    static void replaceInstance(std::shared_ptr<ChatStore> store);

    QList<Conversation> conversations() const { return m_conversations; }
    std::optional<Conversation> find(const QString &conversationId) const;
    void add(const Conversation &conversation);
    void replace(const Conversation &conversation);
    void remove(const QString &conversationId);
    // The conversation's latest activity just changed: it goes first (the rail's sections keep
    // the list's order).
    void moveToTop(const QString &conversationId);
    void replaceConversations(const QList<Conversation> &conversations);
    int unreadBadgeCount() const;

    MessageLog messagesOf(const QString &channelId);
    std::optional<ChatMessage> message(const QString &channelId, const QString &messageId);
    void append(const QString &channelId, const ChatMessage &message);
    // Inserts or replaces by id; `remplace` names the client id of an optimistic copy to drop first.
    // A message the list does not hold yet then goes after what came since the copy, but before
    // the messages written after it that are still on their way.
    void upsertMessage(
        const QString &channelId, const ChatMessage &message, const std::optional<QString> &remplace = std::nullopt);
    void replaceMessage(const QString &channelId, const ChatMessage &message);
    void replaceMessages(const QString &channelId, const QList<ChatMessage> &messages);
    void removeMessage(const QString &channelId, const QString &messageId);

    QList<SavedMessage> savedMessages() const { return m_saved; }
    bool isSaved(const QString &messageId) const;
    void addSaved(const QString &channelId, const ChatMessage &message);
    void removeSaved(const QString &messageId);
    void replaceSaved(const QList<SavedMessage> &saved);

    QHash<QString, QStringList> customTabs() const { return m_customTabs; }

    void rememberForwardSource(const QString &clientId, const QString &sourceMessageId);
    std::optional<QString> forwardSourceOf(const QString &clientId) const;
    void forgetForwardSource(const QString &clientId);

private:
    // The conversation's log, created when the conversation is known; null otherwise.
    MessageLog *listOf(const QString &channelId);
    // Where each message of a channel's log is; built on first use after a removal or a refill,
    // so that live events find their message without walking a long history.
    const QHash<QString, qsizetype> &positionsIn(const QString &channelId, const MessageLog &log);
    std::optional<qsizetype> positionOf(const QString &channelId, const QString &messageId);
    void removeAt(const QString &channelId, MessageLog &log, qsizetype at);
    void settleInPlace(const QString &channelId, MessageLog &log, qsizetype local, const ChatMessage &message);
    void appendTo(const QString &channelId, MessageLog &log, const ChatMessage &message);
    QString nameOf(const QString &channelId) const;

    QList<Conversation> m_conversations;
    QHash<QString, MessageLog> m_messages;
    QHash<QString, QHash<QString, qsizetype>> m_positions;
    QHash<QString, QStringList> m_customTabs;
    QList<SavedMessage> m_saved;
    QHash<QString, QString> m_forwardSources;
};

} // namespace vesk

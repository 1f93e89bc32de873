#pragma once

#include "features/chat/data/chat_data_records.h"

#include <QCoro/QCoroTask>

namespace vesk {

// What the chat state holder, the send queue and the teams holder need of the chat service;
// `RemoteChatRepository` is the one implementation, and tests give fakes. Operations fail with
// ApiFailure where their callers handle it.
class ChatRepository {
public:
    // Messages of the latest page (the client never asks for an older one).
    static constexpr int kMessagePage = 50;

    virtual ~ChatRepository() = default;

    virtual QCoro::Task<QList<Conversation>> fetchConversations() = 0;
    // The latest page of a conversation, oldest first.
    virtual QCoro::Task<QList<ChatMessage>> fetchMessages(QString channelId) = 0;
    virtual QCoro::Task<ChatMessage> sendMessage(QString channelId, QString clientId,
        std::optional<MessageQuote> replyTo, QString text, QList<MessageAttachment> attachments = {},
        MessagePriority priority = MessagePriority::standard)
        = 0;
    virtual QCoro::Task<ChatMessage> forwardMessage(QString messageId, QString targetChannelId, QString comment) = 0;
    virtual QCoro::Task<ChatMessage> editMessage(QString messageId, QString text) = 0;
    virtual QCoro::Task<> deleteMessage(QString messageId) = 0;
    virtual QCoro::Task<> addReaction(QString messageId, QString emoji) = 0;
    virtual QCoro::Task<> removeReaction(QString messageId, QString emoji) = 0;
    virtual QCoro::Task<> markRead(QString channelId, QString lastReadMessageId) = 0;
};

} // namespace vesk

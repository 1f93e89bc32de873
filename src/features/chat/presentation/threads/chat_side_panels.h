#pragma once

#include "core/models/chat_records.h"
#include "features/chat/application/chat_cubit.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The side panels of a conversation's chat tab: the recent threads panel, the open thread and
// the search panel, with the rules that keep at most one thread panel and close the others.
class ChatSidePanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // Another conversation closes every panel.
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY cubitChanged)
    // The thread features exist only against the service.
    Q_PROPERTY(bool threadsAvailable READ threadsAvailable NOTIFY cubitChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY changed)
    Q_PROPERTY(bool recentThreadsOpen READ recentThreadsOpen NOTIFY changed)
    // A thread or the recent threads are shown.
    Q_PROPERTY(bool threadsOpen READ threadsOpen NOTIFY changed)
    // The open thread's root message id, "" for none.
    Q_PROPERTY(QString threadRootId READ threadRootId NOTIFY changed)

public:
    explicit ChatSidePanels(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id);
    bool threadsAvailable() const { return m_cubit && m_cubit->remoteRepository(); }
    bool searchOpen() const { return m_searchOpen; }
    bool recentThreadsOpen() const { return m_recentOpen; }
    bool threadsOpen() const { return m_recentOpen || m_root.has_value(); }
    QString threadRootId() const { return m_root ? m_root->id : QString(); }
    // The open thread's root message (for its panel's state).
    std::optional<ChatMessage> threadRootMessage() const { return m_root; }

    // Opens the thread of the conversation's message `messageId`; false when it is not loaded.
    Q_INVOKABLE bool openThread(const QString &messageId);
    Q_INVOKABLE void toggleThreads();
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void closeThread();
    Q_INVOKABLE void closeRecentThreads();
    Q_INVOKABLE void closeSearch();

signals:
    void cubitChanged();
    void changed();

private:
    void show(bool search, bool recent, std::optional<ChatMessage> root);

    QPointer<ChatCubit> m_cubit;
    QString m_conversationId;
    bool m_searchOpen = false;
    bool m_recentOpen = false;
    std::optional<ChatMessage> m_root;
};

} // namespace vesk

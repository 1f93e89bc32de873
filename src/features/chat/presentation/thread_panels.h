#pragma once

#include "core/models/chat_records.h"
#include "core/state/cubit.h"
#include "core/state/keyed_list_model.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/application/chat_list_models.h"
#include "features/chat/data/chat_data_records.h"
#include "features/chat/data/message_log.h"
#include "l10n/app_l10n.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// Pure helpers of the thread panels.
namespace threads {

// "No replies", "1 reply", "3 replies" by the language's plural rules, zero told apart.
QString repliesCountText(const AppL10n &l10n, int count);

// The idempotency key of a thread reply: "fil-", the time in microseconds, "-", a random number.
QString replyKey(qint64 micros, quint32 random);
// A fresh key: now, and a draw from the process's one random source.
QString freshReplyKey();

// The root of the thread `message` belongs to among `messages`: the last message bearing its
// root id, else the message itself.
ChatMessage rootFor(const MessageLog &messages, const ChatMessage &message);

// The title of a thread row: its name, else the root message's trimmed text, else "Thread".
QString rowTitle(bool french, const ChatThread &thread, const std::optional<QString> &rootText);

QString levelLabel(bool french, ThreadNotificationLevel level);
// The level's value name, as element keys spell it ("defaultLevel", "all", "mentions", "none").
QString levelKey(ThreadNotificationLevel level);

} // namespace threads

// Texts of the thread panels that depend on values, for QML.
class ThreadTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Failure { NoFailure, ReplyFailed, ChangeFailed };
    Q_ENUM(Failure)

    explicit ThreadTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString repliesCount(vesk::AppL10n *l10n, int count) const;
    Q_INVOKABLE QString levelLabel(bool french, int level) const;
    Q_INVOKABLE QString levelKey(int level) const;
    // A thread row's title; `rootText` is the root message's text, or null without one.
    Q_INVOKABLE QString rowTitle(bool french, const QString &name, const QVariant &rootText) const;
    // The text shown above the reply box for a `Failure`; "" for none.
    Q_INVOKABLE QString failureText(bool french, int failure) const;
};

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
    // The open thread's root message (for the thread panel), null for none.
    Q_PROPERTY(QVariant threadRoot READ threadRoot NOTIFY changed)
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
    QVariant threadRoot() const { return m_root ? QVariant::fromValue(*m_root) : QVariant(); }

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

// One thread: its root, its replies and the reply being written, the name and notification
// level chosen from this panel. Made by the thread panel, gone with it.
class ThreadPanelState : public CubitBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY stateChanged)
    Q_PROPERTY(QString channelId MEMBER m_channelId NOTIFY stateChanged)
    // The root message as `ChatSidePanels.threadRoot` gives it.
    Q_PROPERTY(QVariant rootMessage READ rootValue WRITE setRoot NOTIFY stateChanged)
    Q_PROPERTY(QString rootId READ rootId NOTIFY stateChanged)
    Q_PROPERTY(vesk::MessageListModel *rootModel READ rootModel CONSTANT)
    Q_PROPERTY(vesk::MessageListModel *replies READ replies CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    // A `ThreadTexts.Failure`.
    Q_PROPERTY(int failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(QString replyText READ replyText WRITE setReplyText NOTIFY stateChanged)
    Q_PROPERTY(QString replyKey READ replyKey NOTIFY stateChanged)
    // The thread's name; "" while not known and for a thread without one.
    Q_PROPERTY(QString threadName READ threadName NOTIFY stateChanged)
    // The wire value of the level chosen from this panel, the default level until then.
    Q_PROPERTY(int level READ level NOTIFY stateChanged)
    // The loaded replies, or the root's count before they are loaded.
    Q_PROPERTY(int repliesCount READ repliesCount NOTIFY stateChanged)
public:
    explicit ThreadPanelState(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    QVariant rootValue() const { return m_root ? QVariant::fromValue(*m_root) : QVariant(); }
    void setRoot(const QVariant &root);
    QString rootId() const { return m_root ? m_root->id : QString(); }
    MessageListModel *rootModel() { return &m_rootModel; }
    MessageListModel *replies() { return &m_replies; }
    bool loading() const { return !m_loaded && !m_loadFailed; }
    bool loadFailed() const { return m_loadFailed; }
    bool sending() const { return m_sending; }
    int failure() const { return m_failure; }
    QString replyText() const { return m_replyText; }
    void setReplyText(const QString &text);
    QString replyKey() const { return m_replyKey; }
    QString threadName() const { return m_name.value_or(QString()); }
    int level() const { return threadNotificationWireLevel(m_level.value_or(ThreadNotificationLevel::defaultLevel)); }
    int repliesCount() const;

    Q_INVOKABLE void load();
    // Sends the reply box's text (Enter or Send); nothing while one is on its way.
    Q_INVOKABLE void reply();
    // The rename dialog's answer: a text, or undefined when dismissed.
    Q_INVOKABLE void rename(const QVariant &answer);
    Q_INVOKABLE void chooseLevel(int level);

signals:
    // A reply was stored: the conversation's state may be read again.
    void replied();

private:
    RemoteChatRepository *repository() const;
    QCoro::Task<> fetchReplies();
    // The thread's name, as the conversation's thread summaries give it: opening a thread does
    // not tell it.
    QCoro::Task<> fetchName();
    // `fieldText` is the field as it was sent: what the member types after it stays there.
    QCoro::Task<> sendReply(QString text, QString fieldText);
    // A rename or a level change: `apply` takes the service's answer, a failure is shown.
    using ApplyThread = void (*)(ThreadPanelState &, const ChatThread &);
    QCoro::Task<> saveChange(QCoro::Task<ChatThread> change, ApplyThread apply);
    void changed() { emit stateChanged(); }

    QPointer<ChatCubit> m_cubit;
    QString m_channelId;
    std::optional<ChatMessage> m_root;
    MessageListModel m_rootModel;
    MessageListModel m_replies;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_sending = false;
    int m_failure = ThreadTexts::NoFailure;
    QString m_replyText;
    QString m_replyKey;
    std::optional<QString> m_name;
    // The name was read or set since this thread was opened (it may be none).
    bool m_nameKnown = false;
    std::optional<ThreadNotificationLevel> m_level;
    quint64 m_generation = 0; // counts roots, so an answer for an earlier root is dropped
};

// One row of a thread list.
struct ThreadRow {
    ChatThread thread;
    std::optional<QString> rootText; // the root message's text, when it is loaded

    friend bool operator==(const ThreadRow &, const ThreadRow &) = default;
};

class ThreadListModel : public KeyedListModel<ThreadRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a thread list")
public:
    enum Role { RootIdRole = Qt::UserRole + 1, ChannelIdRole, NameRole, RootTextRole, NumRepliesRole, MutedRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const ThreadRow &row) const override { return row.thread.channelId + u'/' + row.thread.rootId; }
    QVariant roleData(const ThreadRow &row, int role) const override;
};

// The recent threads of a conversation (`channelId` set), or the threads the member follows
// across conversations (`followed`). Loads once when started and again on `load`.
class ThreadListState : public CubitBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY stateChanged)
    Q_PROPERTY(QString channelId MEMBER m_channelId NOTIFY stateChanged)
    Q_PROPERTY(bool followed MEMBER m_followed NOTIFY stateChanged)
    Q_PROPERTY(vesk::ThreadListModel *threads READ threads CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
public:
    explicit ThreadListState(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    ThreadListModel *threads() { return &m_threads; }
    bool loading() const { return !m_loaded && !m_loadFailed; }
    bool loadFailed() const { return m_loadFailed; }
    bool empty() const { return m_loaded && m_threads.rowCount() == 0; }

    Q_INVOKABLE void load();
    // The root `rootId` when it is among the conversation's loaded messages, else "".
    Q_INVOKABLE QString loadedRoot(const QString &rootId) const;

private:
    QCoro::Task<> fetch();
    std::optional<ChatMessage> rootAmongLoaded(const QString &rootId) const;

    QPointer<ChatCubit> m_cubit;
    QString m_channelId;
    bool m_followed = false;
    ThreadListModel m_threads;
    bool m_loaded = false;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
};

} // namespace vesk

#pragma once

#include "core/models/chat_records.h"
#include "core/state/cubit.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_data_records.h"
#include "features/chat/presentation/threads/chat_side_panels.h"
#include "features/chat/presentation/threads/thread_texts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// One thread: its root, its replies and the reply being written, the name and notification
// level chosen from this panel. Made by the thread panel, gone with it.
class ThreadPanelState : public CubitBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY stateChanged)
    Q_PROPERTY(QString channelId MEMBER m_channelId NOTIFY stateChanged)
    // The side panels whose open thread this is: the root message follows theirs.
    Q_PROPERTY(vesk::ChatSidePanels *panels READ panels WRITE setPanels NOTIFY stateChanged)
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
    ChatSidePanels *panels() const { return m_panels; }
    void setPanels(ChatSidePanels *panels);
    void setRoot(const std::optional<ChatMessage> &root);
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
    QPointer<ChatSidePanels> m_panels;
    QMetaObject::Connection m_panelsChanged;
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

} // namespace vesk

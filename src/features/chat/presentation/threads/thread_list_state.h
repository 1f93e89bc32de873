#pragma once

#include "core/state/cubit.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/presentation/threads/thread_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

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

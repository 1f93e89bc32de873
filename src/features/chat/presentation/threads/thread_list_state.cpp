/*
 * Fetches either the followed threads or one channel's recent threads and turns the answer into
 * rows for the model. load checks what is needed and starts the fetch coroutine, which later
 * replaces the rows or reports a failure. The cubit supplies both the repository and the loaded
 * messages that root texts are taken from.
 */
#include "features/chat/presentation/threads/thread_list_state.h"

#include "core/api/api_failure.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/threads/thread_panels.h"

#include <QSet>

namespace vesk {

ThreadListState::ThreadListState(QObject *parent) : CubitBase(parent), m_threads(this) { }

void ThreadListState::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    emit stateChanged();
}

void ThreadListState::load()
{
    if (!m_cubit || !m_cubit->remoteRepository() || isClosed() || (!m_followed && m_channelId.isEmpty()))
        return;
    m_loadFailed = false;
    emit stateChanged();
    fetch();
}

QCoro::Task<> ThreadListState::fetch()
{
    const LifetimeGuard guard(this);
    // Two overlapping loads hold generations 1 and 2; whichever answer comes first, the one
    // holding 1 is dropped after the await.
    const quint64 generation = ++m_generation;
    QPointer<RemoteChatRepository> remote = m_cubit->remoteRepository();
    std::optional<QList<ChatThread>> found;
    try {
        if (m_followed)
            found = co_await remote->subscribedThreads();
        else
            found = co_await remote->recentThreads(m_channelId);
    } catch (const ApiFailure &) {
        // No value means failure, whereas an empty list is a successful answer.
        found.reset();
    }
    if (!guard.alive() || generation != m_generation)
        co_return;
    if (!found) {
        // Rows from an earlier successful load stay in the model.
        m_loadFailed = true;
        emit stateChanged();
        co_return;
    }
    QList<ThreadRow> rows;
    QSet<QString> seen;
    for (const ChatThread &thread : std::as_const(*found)) {
        if (seen.contains(thread.channelId + u'/' + thread.rootId))
            continue;
        seen.insert(thread.channelId + u'/' + thread.rootId);
        std::optional<QString> rootText;
        // Followed threads span conversations, while rootAmongLoaded searches m_channelId alone,
        // so their rows carry no root text.
        if (!m_followed) {
            if (const std::optional<ChatMessage> root = rootAmongLoaded(thread.rootId))
                rootText = root->text;
        }
        rows.append(ThreadRow{thread, rootText});
    }
    m_threads.apply(rows);
    m_loaded = true;
    emit stateChanged();
}

std::optional<ChatMessage> ThreadListState::rootAmongLoaded(const QString &rootId) const
{
    if (!m_cubit || rootId.isEmpty())
        return std::nullopt;
    // The scan runs to the end, so the last message bearing the id wins.
    std::optional<ChatMessage> root;
    for (const ChatMessage &message : m_cubit->state().messages.value(m_channelId)) {
        if (message.id == rootId)
            root = message;
    }
    return root;
}

QString ThreadListState::loadedRoot(const QString &rootId) const
{
    const std::optional<ChatMessage> root = rootAmongLoaded(rootId);
    return root ? root->id : QString();
}

} // namespace vesk

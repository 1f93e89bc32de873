/*
 * Runs one open thread: its root comes from the side panels, its replies and name from the
 * repository, and its reply text from the member. Each request is a coroutine that resumes after
 * the object may have died or the root may have changed, so it checks a lifetime guard and then
 * the generation before touching thread state. setRoot advances the generation and clears what
 * belonged to the previous thread. The reply text, its key and the sending flag belong to the
 * panel and outlive a change of root.
 */
#include "features/chat/presentation/threads/thread_panel_state.h"

#include "core/api/api_failure.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/threads/thread_panels.h"

namespace vesk {

ThreadPanelState::ThreadPanelState(QObject *parent)
    : CubitBase(parent), m_rootModel(this), m_replies(this), m_replyKey(threads::freshReplyKey())
{
}

RemoteChatRepository *ThreadPanelState::repository() const
{
    return m_cubit ? m_cubit->remoteRepository() : nullptr;
}

void ThreadPanelState::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    changed();
}

void ThreadPanelState::setPanels(ChatSidePanels *panels)
{
    if (panels == m_panels)
        return;
    // Drops the link to the former panels first, otherwise their changes would still replace this
    // root.
    disconnect(m_panelsChanged);
    m_panels = panels;
    if (panels)
        m_panelsChanged = connect(panels, &ChatSidePanels::changed, this,
            [this] { setRoot(m_panels ? m_panels->threadRootMessage() : std::nullopt); });
    setRoot(panels ? panels->threadRootMessage() : std::nullopt);
    changed();
}

void ThreadPanelState::setRoot(const std::optional<ChatMessage> &next)
{
    // The panels' signal also announces search and recent list changes, so the same root can
    // arrive again.
    if (next == m_root)
        return;
    // From none to A or from A to B is another thread; A with an edited text or a new reply count
    // is not, so its loaded replies stay.
    const bool otherThread = next.has_value() != m_root.has_value() || (next && next->id != m_root->id);
    m_root = next;
    m_rootModel.show(m_root ? QList<ChatMessage>{*m_root} : QList<ChatMessage>());
    if (otherThread) {
        // Another thread: what this one loaded or chose is forgotten; the reply box stays.
        ++m_generation;
        m_replies.show(QList<ChatMessage>());
        m_loaded = false;
        m_loadFailed = false;
        m_name.reset();
        m_nameKnown = false;
        m_level.reset();
    }
    changed();
}

void ThreadPanelState::setReplyText(const QString &text)
{
    if (text == m_replyText)
        return;
    m_replyText = text;
    changed();
}

int ThreadPanelState::repliesCount() const
{
    if (m_loaded)
        return m_replies.rowCount();
    return m_root ? m_root->replyCount : 0;
}

void ThreadPanelState::load()
{
    if (!repository() || !m_root || m_channelId.isEmpty() || isClosed())
        return;
    m_loadFailed = false;
    changed();
    fetchReplies();
    if (!m_nameKnown)
        fetchName();
}

QCoro::Task<> ThreadPanelState::fetchName()
{
    const LifetimeGuard guard(this);
    // Read without advancing, unlike in ThreadListState: here the number stands for the root, and
    // the replies and name requests of one load share it.
    const quint64 generation = m_generation;
    const QString rootId = m_root->id;
    QPointer<RemoteChatRepository> remote = repository();
    QList<ChatThread> threads;
    try {
        threads = co_await remote->recentThreads(m_channelId);
    } catch (const ApiFailure &) {
        co_return;
    }
    // A rename from this panel meanwhile is newer than the list.
    if (!guard.alive() || generation != m_generation || m_nameKnown)
        co_return;
    for (const ChatThread &thread : std::as_const(threads)) {
        if (thread.rootId == rootId) {
            // A listed thread without a name still counts as known. One absent from the list stays
            // unknown, so the next load asks again.
            m_name = thread.name;
            m_nameKnown = true;
            changed();
            break;
        }
    }
}

QCoro::Task<> ThreadPanelState::fetchReplies()
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    QPointer<RemoteChatRepository> remote = repository();
    std::optional<QList<ChatMessage>> replies;
    try {
        replies = co_await remote->fetchThread(m_channelId, m_root->id);
    } catch (const ApiFailure &) {
        replies.reset();
    }
    if (!guard.alive() || generation != m_generation)
        co_return;
    if (replies) {
        m_replies.show(*replies);
        m_loaded = true;
    } else {
        // Replies already shown stay in place when a reload fails.
        m_loadFailed = true;
    }
    changed();
}

void ThreadPanelState::reply()
{
    const QString text = m_replyText.trimmed();
    if (text.isEmpty() || m_sending || !repository() || !m_root || isClosed())
        return;
    // Set before the coroutine starts, so a second Enter is turned away by the check above.
    m_sending = true;
    m_failure = ThreadTexts::NoFailure;
    changed();
    // The service gets the trimmed text; the untrimmed field is passed along to find later what
    // was typed after it.
    sendReply(text, m_replyText);
}

QCoro::Task<> ThreadPanelState::sendReply(QString text, QString fieldText)
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    QPointer<RemoteChatRepository> remote = repository();
    std::optional<ChatMessage> created;
    try {
        created = co_await remote->replyInThread(m_channelId, m_root->id, m_replyKey, text);
    } catch (const ApiFailure &) {
        created.reset();
    }
    // The generation is not tested yet: the reply box is shared across roots, so sending must end
    // even if another thread was opened meanwhile.
    if (!guard.alive())
        co_return;
    m_sending = false;
    if (!created) {
        // The text and the key stay: sending again lets the service drop a duplicate.
        m_failure = ThreadTexts::ReplyFailed;
        changed();
        co_return;
    }
    // Only what was sent leaves the field: text typed while the reply was on its way stays.
    if (m_replyText.startsWith(fieldText)) {
        // With "Hi" sent and "Hi there" now in the field, start moves from 2 to 3 and "there"
        // remains. A field that no longer begins with the sent text is left whole.
        qsizetype start = fieldText.size();
        while (start < m_replyText.size() && m_replyText.at(start).isSpace())
            ++start;
        m_replyText = m_replyText.mid(start);
    }
    // The next reply needs its own key, or the service could take it for a repeat of this one.
    m_replyKey = threads::freshReplyKey();
    // The reply joins the list only if its thread is still the open one; replied is emitted either
    // way.
    if (generation == m_generation) {
        QList<ChatMessage> replies = m_replies.rows();
        replies.append(*created);
        m_replies.show(replies);
        m_loaded = true;
        m_loadFailed = false;
    }
    changed();
    emit replied();
}

void ThreadPanelState::rename(const QVariant &answer)
{
    if (!answer.isValid() || answer.isNull() || !repository() || !m_root || isClosed())
        return;
    const QString name = answer.toString().trimmed();
    if (name.isEmpty())
        return;
    saveChange(repository()->renameThread(m_channelId, m_root->id, name),
        [](ThreadPanelState &self, const ChatThread &thread) {
            // The name comes from the service's answer. Marking it known keeps a fetchName still
            // under way from overwriting it.
            self.m_name = thread.name;
            self.m_nameKnown = true;
        });
}

QCoro::Task<> ThreadPanelState::saveChange(QCoro::Task<ChatThread> change, ApplyThread apply)
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    std::optional<ChatThread> thread;
    try {
        thread = co_await std::move(change);
    } catch (const ApiFailure &) {
        thread.reset();
    }
    // An answer for an earlier root is dropped, its failure included, so it never shows on another
    // thread.
    if (!guard.alive() || generation != m_generation)
        co_return;
    if (thread)
        apply(*this, *thread);
    else
        m_failure = ThreadTexts::ChangeFailed;
    changed();
}

void ThreadPanelState::chooseLevel(int level)
{
    if (!repository() || !m_root || isClosed())
        return;
    // m_level keeps its former value until the service answers, so a failed change leaves the
    // shown level as it was.
    saveChange(repository()->setThreadNotification(
                   m_channelId, m_root->id, threadNotificationLevelFromWire(QJsonValue(level))),
        [](ThreadPanelState &self, const ChatThread &thread) { self.m_level = thread.notificationLevel; });
}

} // namespace vesk

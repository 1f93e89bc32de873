/*
 * Drives the thread panels of a chat: their French and English texts, which side panel is open,
 * the state of one open thread, and lists of threads. ChatSidePanels resolves a message to its
 * thread's root, and ThreadPanelState takes such a root, loads its replies and name, and sends
 * replies, renames and level changes. ThreadListState fetches either one conversation's recent
 * threads or the followed ones. Service calls run as coroutines that, after each wait, check that
 * their object still lives and compare a generation number before they store what was loaded.
 * Notification levels cross to QML as wire integers.
 */
#include "features/chat/presentation/thread_panels.h"

#include "core/api/api_failure.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>

namespace vesk {

namespace threads {

QString repliesCountText(const AppL10n &l10n, int count)
{
    const bool french = l10n.isFrench();
    // Zero returns before the plural forms, which cover just "one" and "other".
    if (count == 0)
        return french ? QStringLiteral("Aucune réponse") : QStringLiteral("No replies");
    const QVariantMap forms = french ? QVariantMap{{QStringLiteral("one"), QStringLiteral("# réponse")},
                                  {QStringLiteral("other"), QStringLiteral("# réponses")}}
                                     : QVariantMap{{QStringLiteral("one"), QStringLiteral("# reply")},
                                         {QStringLiteral("other"), QStringLiteral("# replies")}};
    return l10n.plural(count, forms);
}

// For example, 5000 and 7 give "fil-5000-7".
QString replyKey(qint64 micros, quint32 random)
{
    return QStringLiteral("fil-%1-%2").arg(micros).arg(random);
}

QString freshReplyKey()
{
    // The clock is read in milliseconds, so the last three digits are 0 and two keys made within
    // one millisecond differ by the random part alone.
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    // The system-seeded generator: one source for every panel, never seeded by us.
    return replyKey(micros, QRandomGenerator::global()->generate());
}

// A message without a thread root id is its own root. The whole log is scanned without stopping,
// so of several entries with the same id the latest one wins. A reply whose root is not in the log
// is returned itself.
ChatMessage rootFor(const MessageLog &messages, const ChatMessage &message)
{
    if (!message.threadRootId || message.threadRootId->isEmpty())
        return message;
    std::optional<ChatMessage> root;
    for (const ChatMessage &candidate : messages) {
        if (candidate.id == *message.threadRootId)
            root = candidate;
    }
    return root.value_or(message);
}

QString rowTitle(bool french, const ChatThread &thread, const std::optional<QString> &rootText)
{
    QString title;
    // A name that is present but blank does not fall back to the root text: it trims to "" and
    // ends as the generic title.
    if (thread.name)
        title = thread.name->trimmed();
    else if (rootText)
        title = rootText->trimmed();
    if (title.isEmpty())
        title = french ? QStringLiteral("Fil de discussion") : QStringLiteral("Thread");
    return title;
}

QString levelLabel(bool french, ThreadNotificationLevel level)
{
    switch (level) {
    case ThreadNotificationLevel::all:
        return french ? QStringLiteral("Toutes les réponses") : QStringLiteral("All replies");
    case ThreadNotificationLevel::mentions:
        return french ? QStringLiteral("Mentions uniquement") : QStringLiteral("Mentions only");
    case ThreadNotificationLevel::none: return french ? QStringLiteral("Aucune") : QStringLiteral("None");
    // The default level leaves the switch and shares the last return with values outside the enum.
    case ThreadNotificationLevel::defaultLevel: break;
    }
    return french ? QStringLiteral("Comme la conversation") : QStringLiteral("Same as the conversation");
}

QString levelKey(ThreadNotificationLevel level)
{
    switch (level) {
    case ThreadNotificationLevel::all: return QStringLiteral("all");
    case ThreadNotificationLevel::mentions: return QStringLiteral("mentions");
    case ThreadNotificationLevel::none: return QStringLiteral("none");
    case ThreadNotificationLevel::defaultLevel: break;
    }
    return QStringLiteral("defaultLevel");
}

} // namespace threads

namespace {

// The integer is wrapped as JSON because the shared wire parser takes a JSON value.
ThreadNotificationLevel levelOf(int wire)
{
    return threadNotificationLevelFromWire(QJsonValue(wire));
}

} // namespace

QString ThreadTexts::repliesCount(AppL10n *l10n, int count) const
{
    // Without a localization object from QML, the app's current locale choice supplies one.
    return threads::repliesCountText(l10n ? *l10n : LocaleChoice::instance().l10n(), count);
}

QString ThreadTexts::levelLabel(bool french, int level) const
{
    return threads::levelLabel(french, levelOf(level));
}

QString ThreadTexts::levelKey(int level) const
{
    return threads::levelKey(levelOf(level));
}

QString ThreadTexts::rowTitle(bool french, const QString &name, const QVariant &rootText) const
{
    ChatThread thread;
    // A blank name is left unset here, so the root text gets its turn: name "  " with root text "
    // Lunch? " gives "Lunch?".
    if (!name.trimmed().isEmpty())
        thread.name = name;
    // QML's undefined arrives as an invalid variant and null as a null one; both mean that there
    // is no root text.
    const std::optional<QString> text
        = rootText.isValid() && !rootText.isNull() ? std::optional<QString>(rootText.toString()) : std::nullopt;
    return threads::rowTitle(french, thread, text);
}

QString ThreadTexts::failureText(bool french, int failure) const
{
    switch (failure) {
    case ReplyFailed:
        return french ? QStringLiteral("La réponse n'a pas pu partir. Réessayez.")
                      : QStringLiteral("Your reply couldn't be sent. Try again.");
    case ChangeFailed:
        return french ? QStringLiteral("La modification du fil n'a pas pu être enregistrée.")
                      : QStringLiteral("The thread change couldn't be saved.");
    default: return {};
    }
}

// ChatSidePanels

ChatSidePanels::ChatSidePanels(QObject *parent) : QObject(parent) { }

void ChatSidePanels::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    // The new cubit is stored first, because show asks it whether threads are available. The
    // signal then goes out even if no panel was open, since threadsAvailable may have changed.
    show(false, false, std::nullopt);
    emit cubitChanged();
}

void ChatSidePanels::setConversationId(const QString &id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    show(false, false, std::nullopt);
    emit cubitChanged();
}

// Every panel change passes through here. The callers that open a panel clear the other two, so at
// most one of search, recent threads and an open thread is shown.
void ChatSidePanels::show(bool search, bool recent, std::optional<ChatMessage> root)
{
    // Without a remote repository a request for a thread panel is reduced to its search part, so
    // toggleThreads then opens nothing.
    if (!threadsAvailable()) {
        recent = false;
        root.reset();
    }
    // Roots are compared by id, so the same message with newer content counts as no change and the
    // copy already held stays.
    const bool sameRoot = root.has_value() == m_root.has_value() && (!root || root->id == m_root->id);
    if (search == m_searchOpen && recent == m_recentOpen && sameRoot)
        return;
    m_searchOpen = search;
    m_recentOpen = recent;
    m_root = std::move(root);
    emit changed();
}

bool ChatSidePanels::openThread(const QString &messageId)
{
    if (!threadsAvailable() || m_conversationId.isEmpty())
        return false;
    const MessageLog messages = m_cubit->store()->messagesOf(m_conversationId);
    std::optional<ChatMessage> message;
    for (const ChatMessage &candidate : messages) {
        if (candidate.id == messageId)
            message = candidate;
    }
    if (!message)
        return false;
    // Opening a reply shows its whole thread: if m7 has the root id m2 and m2 is loaded, the panel
    // opens on m2. Search and the recent threads close.
    show(false, false, threads::rootFor(messages, *message));
    return true;
}

void ChatSidePanels::toggleThreads()
{
    // One press closes whichever thread panel is open, the list or a single thread; it does not
    // step back from a thread to the list.
    if (threadsOpen())
        show(m_searchOpen, false, std::nullopt);
    else
        show(false, true, std::nullopt);
}

void ChatSidePanels::toggleSearch()
{
    if (m_searchOpen)
        show(false, m_recentOpen, m_root);
    else
        show(true, false, std::nullopt);
}

void ChatSidePanels::closeThread()
{
    show(m_searchOpen, m_recentOpen, std::nullopt);
}

void ChatSidePanels::closeRecentThreads()
{
    show(m_searchOpen, false, m_root);
}

void ChatSidePanels::closeSearch()
{
    show(false, m_recentOpen, m_root);
}

// ThreadPanelState

ThreadPanelState::ThreadPanelState(QObject *parent)
    : CubitBase(parent), m_rootModel(this), m_replies(this), m_replyKey(threads::freshReplyKey())
{
}

// Null without a cubit, after its destruction, or when it has no remote repository. The public
// actions check this before they start a request.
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

// A value that is not a message, such as null or undefined, clears the root. A message with the
// same id but other content updates the root row and keeps the loaded replies, the name and the
// level.
void ThreadPanelState::setRoot(const QVariant &root)
{
    std::optional<ChatMessage> next;
    if (root.canConvert<ChatMessage>())
        next = root.value<ChatMessage>();
    if (next == m_root)
        return;
    const bool otherThread = next.has_value() != m_root.has_value() || (next && next->id != m_root->id);
    m_root = next;
    m_rootModel.show(m_root ? QList<ChatMessage>{*m_root} : QList<ChatMessage>());
    // True when a root appears, disappears or has another id. m_sending is left as it is, because
    // a reply under way still finishes in sendReply and clears it there.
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
    // Loaded rows take precedence: a root that says 4 replies shows 4 at first, then 5 if five
    // were fetched.
    if (m_loaded)
        return m_replies.rowCount();
    return m_root ? m_root->replyCount : 0;
}

// The checks here are the precondition of both fetches, which use m_root and the repository
// without testing them. The two run side by side, and neither waits for the other.
void ThreadPanelState::load()
{
    if (!repository() || !m_root || m_channelId.isEmpty() || isClosed())
        return;
    // Clearing the failure makes loading() true again if nothing has been loaded yet; after a
    // successful load it stays false during a reload.
    m_loadFailed = false;
    changed();
    fetchReplies();
    if (!m_nameKnown)
        fetchName();
}

QCoro::Task<> ThreadPanelState::fetchName()
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    const QString rootId = m_root->id;
    QPointer<RemoteChatRepository> remote = repository();
    QList<ChatThread> threads;
    try {
        threads = co_await remote->recentThreads(m_channelId);
    } catch (const ApiFailure &) {
        // No failure is shown for the name. It stays unknown, so the next load asks for it again.
        co_return;
    }
    // A rename from this panel meanwhile is newer than the list.
    if (!guard.alive() || generation != m_generation || m_nameKnown)
        co_return;
    for (const ChatThread &thread : std::as_const(threads)) {
        if (thread.rootId == rootId) {
            m_name = thread.name;
            // Set even when the thread has no name: that too is an answer, and it spares later
            // loads the request.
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
    // The root was replaced during the wait, so these replies belong to another thread.
    if (!guard.alive() || generation != m_generation)
        co_return;
    if (replies) {
        m_replies.show(*replies);
        m_loaded = true;
    } else {
        // Replies from an earlier successful load stay in the model.
        m_loadFailed = true;
    }
    changed();
}

void ThreadPanelState::reply()
{
    const QString text = m_replyText.trimmed();
    if (text.isEmpty() || m_sending || !repository() || !m_root || isClosed())
        return;
    // Set before the request starts, so a second Enter finds it and returns.
    m_sending = true;
    m_failure = ThreadTexts::NoFailure;
    changed();
    // The trimmed text goes to the service, while the untrimmed field is kept to recognise later
    // what part of the box was sent.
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
    if (!guard.alive())
        co_return;
    // Done before any generation check: the reply box outlives a change of root and must become
    // usable again.
    m_sending = false;
    if (!created) {
        // The text and the key stay: sending again lets the service drop a duplicate.
        m_failure = ThreadTexts::ReplyFailed;
        changed();
        co_return;
    }
    // Only what was sent leaves the field: text typed while the reply was on its way stays.
    if (m_replyText.startsWith(fieldText)) {
        // If "hi" was sent and the field now reads "hi  there", start moves from 2 past both
        // spaces to 4 and "there" remains. A field that no longer begins with the sent text is
        // left whole.
        qsizetype start = fieldText.size();
        while (start < m_replyText.size() && m_replyText.at(start).isSpace())
            ++start;
        m_replyText = m_replyText.mid(start);
    }
    // The sent key is used up; keeping it would make the next reply look like a repeat of this
    // one.
    m_replyKey = threads::freshReplyKey();
    // The new reply joins the list only if the same thread is still shown. The emptied field, the
    // new key and the replied signal apply either way.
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
    // A dismissed dialog gives undefined, which arrives as an invalid variant and changes nothing.
    if (!answer.isValid() || answer.isNull() || !repository() || !m_root || isClosed())
        return;
    const QString name = answer.toString().trimmed();
    if (name.isEmpty())
        return;
    // The name shown afterwards is the one in the service's answer, not the text that was typed.
    saveChange(repository()->renameThread(m_channelId, m_root->id, name),
        [](ThreadPanelState &self, const ChatThread &thread) {
            self.m_name = thread.name;
            self.m_nameKnown = true;
        });
}

// Shared end of renames and level changes. The task is taken by value so the coroutine owns it
// across the wait, and apply is a plain function that gets the panel as an argument, so it holds
// no pointer that could outlive it.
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
    // An answer for an earlier root is dropped whether it succeeded or failed, so its failure does
    // not appear under another thread.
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
    saveChange(repository()->setThreadNotification(m_channelId, m_root->id, levelOf(level)),
        [](ThreadPanelState &self, const ChatThread &thread) { self.m_level = thread.notificationLevel; });
}

// Thread lists

QHash<int, QByteArray> ThreadListModel::roleNames() const
{
    return {{RootIdRole, "rootId"}, {ChannelIdRole, "channelId"}, {NameRole, "name"}, {RootTextRole, "rootText"},
        {NumRepliesRole, "numReplies"}, {MutedRole, "muted"}};
}

QVariant ThreadListModel::roleData(const ThreadRow &row, int role) const
{
    switch (role) {
    case RootIdRole: return row.thread.rootId;
    case ChannelIdRole: return row.thread.channelId;
    case NameRole: return row.thread.name.value_or(QString());
    // An invalid variant marks a root that is not loaded, which differs from a loaded root with
    // empty text.
    case RootTextRole: return row.rootText ? QVariant(*row.rootText) : QVariant();
    case NumRepliesRole: return row.thread.numReplies;
    case MutedRole: return row.thread.notificationLevel == ThreadNotificationLevel::none;
    default: return {};
    }
}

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
    // A conversation's list needs a channel id; the followed list spans conversations and does
    // without one.
    if (!m_cubit || !m_cubit->remoteRepository() || isClosed() || (!m_followed && m_channelId.isEmpty()))
        return;
    m_loadFailed = false;
    emit stateChanged();
    fetch();
}

QCoro::Task<> ThreadListState::fetch()
{
    const LifetimeGuard guard(this);
    // Raised by each fetch, unlike the panel's counter, which follows roots: of two overlapping
    // loads, the one started last is applied, whichever answers first.
    const quint64 generation = ++m_generation;
    QPointer<RemoteChatRepository> remote = m_cubit->remoteRepository();
    std::optional<QList<ChatThread>> found;
    try {
        if (m_followed)
            found = co_await remote->subscribedThreads();
        else
            found = co_await remote->recentThreads(m_channelId);
    } catch (const ApiFailure &) {
        found.reset();
    }
    if (!guard.alive() || generation != m_generation)
        co_return;
    if (!found) {
        // Rows from an earlier load remain in the model.
        m_loadFailed = true;
        emit stateChanged();
        co_return;
    }
    QList<ThreadRow> rows;
    QSet<QString> seen;
    for (const ChatThread &thread : std::as_const(*found)) {
        // The pair matches ThreadListModel's row key, so the rows handed to the model have
        // distinct keys. The first of two equal threads is kept.
        if (seen.contains(thread.channelId + u'/' + thread.rootId))
            continue;
        seen.insert(thread.channelId + u'/' + thread.rootId);
        std::optional<QString> rootText;
        // Followed threads may belong to other conversations, whereas rootAmongLoaded searches
        // just the messages of m_channelId.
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
    std::optional<ChatMessage> root;
    // The scan runs to the end, so the latest entry with this id wins, as in threads::rootFor.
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

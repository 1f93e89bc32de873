// The chat state holder: construction, publication, loading, selection and closing.
#include "features/chat/application/chat_cubit.h"

#include "core/api/api_failure.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/send_queue.h"

#include <QTimer>
#include <algorithm>

namespace vesk {

namespace {

// Copies just these five fields into a fresh Person marked isMe, so anything else the record
// carries falls back to its default. A person already marked isMe is returned whole.
Person enTantQueMoi(Person person)
{
    if (person.isMe)
        return person;
    Person me;
    me.id = person.id;
    me.name = person.name;
    me.presence = person.presence;
    me.avatarUrl = person.avatarUrl;
    me.email = person.email;
    me.isMe = true;
    return me;
}

// Starts from what the shared store already holds, so a holder made later over the same store
// shows its conversations before any load.
ChatState initialState(const ChatStore &store)
{
    ChatState state;
    state.conversations = store.conversations();
    state.customTabs = store.customTabs();
    return state;
}

} // namespace

// The base is built before the members, so the first state reads ChatStore::instance() directly
// and not m_store. m_remote stays null when the repository is of another kind; the reads that need
// the service then return early.
ChatCubit::ChatCubit(std::optional<QString> myUserId, ChatRepository *repository, Options options, QObject *parent)
    : Cubit<ChatState>(initialState(*ChatStore::instance()), parent),
      m_store(ChatStore::instance()),
      m_repository(repository),
      m_remote(dynamic_cast<RemoteChatRepository *>(repository)),
      m_events(options.eventStream),
      m_sendQueue(options.sendQueue),
      m_watchPresence(std::move(options.watchPresence)),
      m_initialSelection(options.initialSelection)
{
    Person me;
    if (options.me)
        me = *options.me;
    me.presence = options.me ? options.me->presence : PresenceStatus::Offline;
    m_me = enTantQueMoi(me);
    // The explicit id wins over the one in options.me, while m_me takes it only when it has none.
    // With myUserId "a" and me.id "b", m_myUserId is "a" and m_me.id stays "b".
    m_myUserId = myUserId.value_or(options.me ? options.me->id : QString());
    if (m_me.id.isEmpty())
        m_me.id = m_myUserId;

    // Connected before the first selection so that its publications reach the list models; the
    // direct call fills them from the initial state, which was set before this connection existed.
    QObject::connect(this, &CubitBase::stateChanged, this, &ChatCubit::refreshModels);
    refreshModels();

    m_typingChannel = qobject_cast<StompVeskEventStream *>(options.eventStream);
    if (m_typingChannel)
        m_connections.append(QObject::connect(
            m_typingChannel, &StompVeskEventStream::saisies, this, [this](const QString &id) { quelquUnTape(id); }));
    // A selection the store does not know yet ends as no selection; load() tries it again once the
    // conversations are there.
    select(m_initialSelection);
    if (m_events) {
        m_connections.append(QObject::connect(
            m_events, &VeskEventStream::events, this, [this](const VeskEvent &event) { appliquerEvenement(event); }));
        m_connections.append(QObject::connect(m_events, &VeskEventStream::reprises, this, [this] { synchroniser(); }));
        // Called after the handlers are connected, so nothing emitted while connecting is missed.
        m_events->connect();
    }
    if (m_sendQueue)
        m_connections.append(QObject::connect(m_sendQueue, &SendQueue::outcomes, this,
            [this](const SendOutcome &outcome) { appliquerIssueEnvoi(outcome); }));
}

ChatCubit::~ChatCubit()
{
    // Closing has to happen here: once the base destructor runs, a virtual call no longer reaches
    // this class's close(), and its members are gone.
    if (!isClosed())
        close();
}

void ChatCubit::close()
{
    if (isClosed())
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    // Drafts still waiting for their timer are saved now rather than lost.
    const QStringList waiting = m_pendingDrafts.keys();
    // Goes through a copy of the keys, so saving a draft may change m_pendingDrafts without
    // upsetting the loop. It comes before the base close, while the holder is still open.
    for (const QString &conversationId : waiting)
        sauverBrouillon(conversationId);
    // qDeleteAll frees the timers but leaves their pointers in the hash, hence the clear that
    // follows.
    qDeleteAll(m_draftTimers);
    m_draftTimers.clear();
    qDeleteAll(m_typingTimers);
    m_typingTimers.clear();
    Cubit<ChatState>::close();
}

// Edits a copy of the state and emits it whole, so fields changed in one call reach listeners
// together. Do not publish from inside a change: the outer copy was taken earlier and would
// overwrite the inner result.
void ChatCubit::publish(const std::function<void(ChatState &)> &change)
{
    ChatState next = state();
    change(next);
    emitState(std::move(next));
}

// The state has its own lists and does not follow the store, so a store change shows only after
// this call or one like it.
void ChatCubit::emitThread(const QString &conversationId)
{
    publish([&](ChatState &s) {
        s.conversations = m_store->conversations();
        s.messages.insert(conversationId, m_store->messagesOf(conversationId));
    });
}

void ChatCubit::emitConversations()
{
    publish([&](ChatState &s) { s.conversations = m_store->conversations(); });
}

void ChatCubit::setFailure(ChatRequest request, const ApiFailure &failure)
{
    setFailure(request, failure.kind(), failure.message());
}

// Keeps the kind of request beside the failure, which lets settleFailure remove only a failure of
// that same kind.
void ChatCubit::setFailure(
    ChatRequest request, std::optional<ApiFailureKind> kind, const std::optional<QString> &message)
{
    publish([&](ChatState &s) {
        s.status = ChatStatus::Failed;
        s.failureMessage = message;
        s.failureKind = kind;
        s.failedRequest = request;
    });
}

void ChatCubit::settleFailure(ChatRequest request)
{
    // A thread that loads well must not hide a failed conversation list: with failedRequest at
    // Load, settling Messages does nothing.
    if (state().status != ChatStatus::Failed || state().failedRequest != request)
        return;
    publish([](ChatState &s) {
        s.status = ChatStatus::Ready;
        s.failureMessage.reset();
        s.failureKind.reset();
    });
}

void ChatCubit::refreshModels()
{
    const ChatState &s = state();
    QList<ConversationRow> rows;
    rows.reserve(s.conversations.size());
    // The model takes one flat list, so the order of these loops is the order of the sections and
    // each row carries its section's name.
    for (const Conversation &c : s.pinned())
        rows.append(ConversationRow{c, QStringLiteral("pinned")});
    for (const Conversation &c : s.recent())
        rows.append(ConversationRow{c, QStringLiteral("recent")});
    for (const Conversation &c : s.hidden())
        rows.append(ConversationRow{c, QStringLiteral("hidden")});
    m_conversationModel.apply(rows);
    // A live event changes a row or two of a long history: the pinned list is looked for again
    // only when a pinned message may have changed.
    if (m_messageModel.show(s.selectedMessages()))
        m_pinnedModel.show(MessageLog(s.selectedPinnedMessages()));
}

std::optional<ChatMessage> ChatCubit::findMessage(const QString &conversationId, const QString &messageId)
{
    return m_store->message(conversationId, messageId);
}

// No recorded cursor gives nullopt, which callers can tell apart from a cursor of 0.
std::optional<qint64> ChatCubit::resyncCursor(const QString &conversationId) const
{
    const auto it = m_resyncCursors.constFind(conversationId);
    return it == m_resyncCursors.cend() ? std::nullopt : std::optional<qint64>(*it);
}

// ---- Loading ----------------------------------------------------------------------------

QCoro::Task<> ChatCubit::load()
{
    if (!m_repository || isClosed())
        co_return;
    // The holder may end during any wait below, so the guard is asked before members are touched
    // again.
    const LifetimeGuard guard(this);
    publish([](ChatState &s) {
        s.status = ChatStatus::Loading;
        s.failureMessage.reset();
        s.failureKind.reset();
    });
    // A QCoro task starts running when called, so the saved messages are read alongside the
    // conversations and only collected further down. The reminders are not awaited at all and
    // publish on their own.
    QCoro::Task<std::optional<QList<SavedMessage>>> saved = enregistresDuService();
    releverLesRappels();
    QList<Conversation> fetched;
    std::optional<ApiFailure> failure;
    try {
        fetched = co_await m_repository->fetchConversations();
    } catch (const ApiFailure &error) {
        // Kept for later because C++ allows no co_await inside a handler, and the saved read still
        // has to be collected.
        failure = error;
    }
    const std::optional<QList<SavedMessage>> savedMessages = co_await std::move(saved);
    if (!guard.alive())
        co_return;
    // A failed list leaves the store as it was, and saved messages that did arrive are dropped
    // with it.
    if (failure) {
        setFailure(ChatRequest::Load, *failure);
        co_return;
    }
    m_store->replaceConversations(fetched);
    // nullopt means no answer, so the store keeps its saved messages; an empty list is an answer
    // and replaces them.
    if (savedMessages)
        m_store->replaceSaved(*savedMessages);
    publish([&](ChatState &s) {
        s.conversations = m_store->conversations();
        s.status = ChatStatus::Ready;
    });
    suivrePresences(fetched);
    // Second chance for the initial selection, unless a conversation was selected in the meantime.
    if (!state().selectedId && m_initialSelection && m_store->find(*m_initialSelection))
        select(m_initialSelection);
    if (const std::optional<QString> selected = state().selectedId)
        co_await loadThread(*selected);
}

// A failure here never reaches the state: it gives nullopt, just as a holder without a service
// repository does, and load() goes on.
QCoro::Task<std::optional<QList<SavedMessage>>> ChatCubit::enregistresDuService()
{
    if (!m_remote)
        co_return std::nullopt;
    try {
        co_return co_await m_remote->fetchSavedMessages();
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> ChatCubit::releverLesRappels()
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    QSet<QString> fetched;
    try {
        fetched = co_await m_remote->fetchUpcomingReminders();
    } catch (const ApiFailure &) {
    }
    if (!guard.alive())
        co_return;
    // Nothing before and nothing now: no state is emitted.
    if (fetched.isEmpty() && state().reminders.isEmpty())
        co_return;
    publish([&](ChatState &s) { s.reminders = fetched; });
}

void ChatCubit::suivrePresences(const QList<Conversation> &conversations)
{
    if (!m_watchPresence)
        return;
    QSet<QString> ids;
    for (const Conversation &conversation : conversations) {
        for (const Person &person : conversation.participants) {
            if (!person.id.isEmpty() && person.id != m_myUserId)
                ids.insert(person.id);
        }
    }
    if (!ids.isEmpty())
        m_watchPresence(QStringList(ids.cbegin(), ids.cend()));
}

// Callers that pass a plain string clear the selection with an empty one.
void ChatCubit::select(const QString &conversationId)
{
    select(conversationId.isEmpty() ? std::nullopt : std::optional<QString>(conversationId));
}

void ChatCubit::select(const std::optional<QString> &conversationId)
{
    if (isClosed())
        return;
    // What was typed in the conversation being left becomes its draft now, as typed (blank
    // included): the member may come back before the draft's timer, and coming back then must
    // neither ask the service for a draft being replaced nor show one the member erased.
    const std::optional<QString> left = state().selectedId;
    // Selecting the open conversation again does not count as leaving it, so its draft goes on
    // waiting for its timer.
    const std::optional<QString> leftDraft
        = left && left != conversationId ? garderBrouillon(*left) : std::optional<QString>();
    // Run inside the publication that moves the selection, so listeners never see the new
    // selection without the draft of the conversation just left.
    const auto keepLeftDraft = [&](ChatState &s) {
        if (leftDraft)
            s.drafts.insert(*left, *leftDraft);
    };
    // An id the store does not know is treated as no selection: the stream stops watching and
    // nothing is marked read.
    if (!conversationId || !m_store->find(*conversationId)) {
        if (m_events)
            m_events->watch(std::nullopt);
        publish([&](ChatState &s) {
            keepLeftDraft(s);
            s.selectedId.reset();
        });
        return;
    }
    const QString c = *conversationId;
    if (m_events)
        m_events->watch(c);
    // Typing marks belong to the conversation that was open. Their timers go with them, so none
    // fires later for a mark already removed.
    if (!state().typing.isEmpty()) {
        qDeleteAll(m_typingTimers);
        m_typingTimers.clear();
        publish([](ChatState &s) { s.typing.clear(); });
    }
    // Marked read in the store first, so that the list published below already shows it.
    if (std::optional<Conversation> conversation = m_store->find(c); conversation && conversation->unread) {
        conversation->unread = false;
        m_store->replace(*conversation);
    }
    // Shows the messages the store already holds; this method does not fetch the page, loadThread
    // does.
    publish([&](ChatState &s) {
        keepLeftDraft(s);
        s.conversations = m_store->conversations();
        s.messages.insert(c, m_store->messagesOf(c));
        s.selectedId = c;
    });
    pousserCurseur(c);
    chargerBrouillon(c);
    // The lobby and the members in one read each (the messages that follow need not ask again).
    releverLeLobbyEtLesMembres(c);
    // Consumed by the next loadThread of this conversation, which then skips these reads once.
    m_openingReads.insert(c);
}

QCoro::Task<> ChatCubit::loadThread(QString conversationId)
{
    if (!m_repository || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    // What the store holds as the page is asked for (a copy costs nothing): a message that comes
    // while the page is on its way may be missing from it, whichever answer comes first.
    const MessageLog heldBefore = m_store->messagesOf(conversationId);
    // With nothing to show yet, the conversation says that its messages are coming.
    if (heldBefore.isEmpty() && !state().firstPageLoading.contains(conversationId))
        publish([&](ChatState &s) { s.firstPageLoading.insert(conversationId); });
    // Both the failure and the success path end with this; it publishes only if the mark is still
    // set.
    const auto firstPageEnded = [this, conversationId] {
        if (state().firstPageLoading.contains(conversationId))
            publish([&](ChatState &s) { s.firstPageLoading.remove(conversationId); });
    };
    QList<ChatMessage> messages;
    try {
        messages = co_await m_repository->fetchMessages(conversationId);
    } catch (const ApiFailure &failure) {
        if (guard.alive()) {
            firstPageEnded();
            setFailure(ChatRequest::Messages, failure);
        }
        co_return;
    }
    if (!guard.alive())
        co_return;
    // Clears a failure left by an earlier thread load, and no other kind.
    settleFailure(ChatRequest::Messages);
    messages = co_await withLocalMarks(conversationId, messages);
    if (!guard.alive())
        co_return;
    // Read after the last wait, so it includes what arrived during both the page and its marks.
    // Nothing suspends between here and replaceMessages; a wait added in between could lose a
    // message.
    const MessageLog kept = m_store->messagesOf(conversationId);
    // Messages that came while the page was on its way (live, or a send's answer) stay after it.
    QSet<QString> heldIds;
    heldIds.reserve(heldBefore.size());
    for (const ChatMessage &held : heldBefore)
        heldIds.insert(held.id);
    // Only a sent message that is new since the request is added back. Held before 1 and 2, page 1
    // and 3, store now 1, 2 and 4: the result is 1, 3, 4. Message 2 was known and the page no
    // longer has it, so it goes.
    for (const ChatMessage &local : kept) {
        if (local.delivery == MessageDelivery::sent && !heldIds.contains(local.id)
            && std::none_of(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) { return m.id == local.id; }))
            messages.append(local);
    }
    // Sends still on their way stay after what the service has (their echo replaces them).
    for (const ChatMessage &local : kept) {
        if (local.delivery != MessageDelivery::sent
            && std::none_of(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) { return m.id == local.id; }))
            messages.append(local);
    }
    m_store->replaceMessages(conversationId, messages);
    m_reactionMarks.remove(conversationId);
    emitThread(conversationId);
    // Comes after the thread is published, so the conversation is never shown as both empty and
    // done loading.
    firstPageEnded();
    // Another conversation may have been opened during the waits; the read cursor moves only for
    // the one on screen.
    if (state().selectedId == conversationId)
        pousserCurseur(conversationId);
    // Opening a conversation asked for its draft, lobby and members already; a later reload asks
    // again.
    if (!m_openingReads.remove(conversationId)) {
        chargerBrouillon(conversationId);
        completerLesMembres(conversationId);
        releverLeLobby(conversationId);
    }
    prevoirLeBlocage(conversationId);
}

// Adds to a fetched page what it may lack: saved marks from the store, then reactions, then pins,
// each step handing its list to the next. The store only adds saved marks and never removes one.
// Arguments are taken by value because the caller's may be gone when the coroutine resumes.
QCoro::Task<QList<ChatMessage>> ChatCubit::withLocalMarks(QString conversationId, QList<ChatMessage> messages)
{
    const LifetimeGuard guard(this);
    for (ChatMessage &message : messages) {
        if (!message.saved && m_store->isSaved(message.id))
            message.saved = true;
    }
    messages = co_await avecReactions(conversationId, messages);
    if (!guard.alive())
        co_return messages;
    co_return co_await avecEpingles(conversationId, messages);
}

QCoro::Task<QList<ChatMessage>> ChatCubit::avecReactions(QString conversationId, QList<ChatMessage> messages)
{
    if (!m_remote)
        co_return messages;
    QStringList ids;
    for (const ChatMessage &message : std::as_const(messages)) {
        if (!message.id.isEmpty())
            ids.append(message.id);
    }
    // With no message that has an id, the service is not asked.
    if (ids.isEmpty())
        co_return messages;
    try {
        const QHash<QString, QList<Reaction>> reactions = co_await m_remote->fetchReactions(conversationId, ids);
        for (ChatMessage &message : messages) {
            // A message missing from the answer keeps the reactions it came with, and a failed
            // read leaves them all as they were.
            if (const auto it = reactions.constFind(message.id); it != reactions.cend())
                message.reactions = *it;
        }
    } catch (const ApiFailure &) {
    }
    co_return messages;
}

QCoro::Task<QList<ChatMessage>> ChatCubit::avecEpingles(QString conversationId, QList<ChatMessage> messages)
{
    if (!m_remote)
        co_return messages;
    try {
        const QStringList pinned = co_await m_remote->fetchPinnedMessageIds(conversationId);
        const QSet<QString> pinnedIds(pinned.cbegin(), pinned.cend());
        // Sets the mark both ways: a message outside the pinned list becomes unpinned. If the read
        // fails, the marks stay as the page gave them.
        for (ChatMessage &message : messages)
            message.pinned = pinnedIds.contains(message.id);
    } catch (const ApiFailure &) {
    }
    co_return messages;
}

void ChatCubit::pousserCurseur(const QString &conversationId)
{
    if (!m_repository)
        return;
    // The last message the service has: a copy still on its way has no place in the read cursor.
    const MessageLog messages = m_store->messagesOf(conversationId);
    // Walks back from the newest message to the last sent one. With 1 and 2 sent and 3 still on
    // its way, the cursor goes to 2. If that message has no id, nothing is sent and no older one
    // is tried.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const ChatMessage &message = messages.at(i);
        if (message.delivery != MessageDelivery::sent)
            continue;
        if (message.id.isEmpty())
            return;
        // The lambda captures nothing on purpose: it is destroyed at the end of this statement
        // while its coroutine may still be suspended, and only parameters are copied into the
        // coroutine's frame. It does not use the holder either, so no guard is needed; a failure
        // is dropped.
        [](ChatRepository *repository, QString c, QString id) -> QCoro::Task<> {
            try {
                co_await repository->markRead(c, id);
            } catch (const ApiFailure &) {
            }
        }(m_repository, conversationId, message.id);
        return;
    }
}

QCoro::Task<> ChatCubit::chargerBrouillon(QString conversationId)
{
    // A draft already in the state wins, even an empty one, since what counts is whether the
    // conversation has an entry.
    if (!m_remote || isClosed() || state().drafts.contains(conversationId))
        co_return;
    const LifetimeGuard guard(this);
    std::optional<QString> draft;
    try {
        draft = co_await m_remote->fetchDraft(conversationId);
    } catch (const ApiFailure &) {
    }
    // No draft, an empty one or a failed read all leave the state without an entry, so a later
    // opening asks again.
    if (!guard.alive() || !draft || draft->isEmpty())
        co_return;
    publish([&](ChatState &s) { s.drafts.insert(conversationId, *draft); });
}

QCoro::Task<> ChatCubit::completerLesMembres(QString conversationId)
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    QList<Person> members;
    try {
        members = co_await m_remote->fetchMembers(conversationId);
    } catch (const ApiFailure &) {
    }
    // After a failed read the list is empty, and prendreLesMembres ignores it because it is no
    // longer than the one held.
    if (guard.alive())
        prendreLesMembres(conversationId, members);
}

void ChatCubit::prendreLesMembres(const QString &conversationId, const QList<Person> &members)
{
    std::optional<Conversation> conversation = m_store->find(conversationId);
    // Only a longer list is taken: with 3 participants held, an answer of 3 changes nothing and an
    // answer of 4 replaces them.
    if (!conversation || members.size() <= conversation->participants.size())
        return;
    conversation->participants = othersFirst(members);
    m_store->replace(*conversation);
    emitConversations();
}

QList<Person> ChatCubit::othersFirst(QList<Person> members) const
{
    // Stable, so the others keep the service's order: me, A, B becomes A, B, me. Either the isMe
    // mark or a matching id is enough to count as me.
    std::stable_partition(members.begin(), members.end(),
        [this](const Person &person) { return !person.isMe && person.id != m_myUserId; });
    return members;
}

QCoro::Task<> ChatCubit::releverLeLobby(QString conversationId)
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    // Noted before the read starts, so prendreLeLobby can tell whether an admission happened
    // meanwhile. If it was 2 here and is 3 on return, the answer is dropped. A conversation
    // without admissions counts as 0.
    const quint64 writes = m_lobbyWrites.value(conversationId);
    QList<Person> waiting;
    try {
        waiting = co_await m_remote->fetchLobby(conversationId);
    } catch (const ApiFailure &) {
    }
    if (guard.alive())
        prendreLeLobby(conversationId, waiting, writes);
}

QCoro::Task<> ChatCubit::releverLeLobbyEtLesMembres(QString conversationId)
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    const quint64 writes = m_lobbyWrites.value(conversationId);
    LobbyAndMembers read;
    try {
        read = co_await m_remote->fetchLobbyAndMembers(conversationId);
    } catch (const ApiFailure &) {
    }
    if (!guard.alive())
        co_return;
    // The admission count guards the lobby alone; the members of the same answer are taken even
    // when the lobby is dropped.
    prendreLeLobby(conversationId, read.lobby, writes);
    prendreLesMembres(conversationId, read.members);
}

void ChatCubit::prendreLeLobby(const QString &conversationId, const QList<Person> &waiting, quint64 writesBefore)
{
    // An admission made here since the read started is newer than what the read found.
    if (m_lobbyWrites.value(conversationId) != writesBefore)
        return;
    // An empty lobby that stays empty is not published again.
    if (waiting.isEmpty() && state().lobby.value(conversationId).isEmpty())
        return;
    publish([&](ChatState &s) { s.lobby.insert(conversationId, waiting); });
}

QCoro::Task<> ChatCubit::prevoirLeBlocage(QString conversationId)
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    std::optional<bool> readOnly;
    try {
        readOnly = co_await lectureSeulePourMoi(*m_remote, conversationId);
    } catch (const ApiFailure &) {
    }
    // Without an answer, whatever block is shown stays.
    if (!guard.alive() || !readOnly)
        co_return;
    const auto block = state().writeBlocks.constFind(conversationId);
    const bool blocked = block != state().writeBlocks.cend() && *block == ChatWriteBlock::ReadOnly;
    if (*readOnly && !blocked)
        publish([&](ChatState &s) { s.writeBlocks.insert(conversationId, ChatWriteBlock::ReadOnly); });
    else if (!*readOnly && blocked)
        leverLeBlocage(conversationId);
}

// Removes the conversation's block whatever its kind, so the caller has to check the kind first,
// as prevoirLeBlocage does.
void ChatCubit::leverLeBlocage(const QString &conversationId)
{
    publish([&](ChatState &s) { s.writeBlocks.remove(conversationId); });
}

} // namespace vesk

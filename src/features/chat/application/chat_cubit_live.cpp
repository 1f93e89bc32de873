// The chat state holder's live side: events, typing, drafts and the catch-up after a break.
#include "core/api/api_failure.h"
#include "core/api/json_read.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QTimer>

namespace vesk {

// Brings the service's events into the store and publishes the result, and keeps the typing marks,
// the delayed draft saves and the catch-up after a break. Live events enter by appliquerEvenement,
// which checks their sequence numbers; the catch-up's events come from synchroniser through
// appliquerDelta. Both paths meet in appliquerContenu, so an event may arrive twice, and the
// announced ids and reaction marks keep it from counting twice. Live positions and catch-up
// cursors are kept apart. Coroutines that go on using the holder after a wait check a
// LifetimeGuard first.
QList<Reaction> reactionsApres(QList<Reaction> reactions, const QString &emoji, bool mine, bool adding);

namespace {

// A string is taken as it stands; another JSON value, including the undefined one of a missing
// key, goes through json::textForm. Callers treat an empty result as absent.
QString textOf(const std::optional<QJsonObject> &data, const char *key)
{
    if (!data)
        return {};
    const QJsonValue value = data->value(QLatin1String(key));
    return value.isString() ? value.toString() : json::textForm(value);
}

// Prefers messageId and falls back to id when the first is empty. Deletions use it; reactions and
// pins read messageId alone.
QString messageIdOf(const std::optional<QJsonObject> &data)
{
    const QString id = textOf(data, "messageId");
    return id.isEmpty() ? textOf(data, "id") : id;
}

constexpr qsizetype kAnnouncedLimit = 20000;

} // namespace

// Drops repeated live events and notices lost ones before anything is applied. Events without a
// positive sequence number, and types other than created messages and unknown ones, skip that
// check.
void ChatCubit::appliquerEvenement(const VeskEvent &event)
{
    if (isClosed())
        return;
    const QString &c = event.channelId;
    const bool known = m_store->find(c).has_value();
    // Unknown types take part in the numbering too: were number 8 ignored because its type is
    // unknown, message 9 after 7 would look like a gap.
    if ((event.type == VeskEventType::messageCreated || event.type == VeskEventType::unknown) && event.seq > 0) {
        const auto last = m_liveSequences.constFind(c);
        if (last != m_liveSequences.cend() && *last >= event.seq)
            return;
        // With 7 as the last number, 7 or less is dropped, 8 is applied and 10 is a gap. The first
        // number seen in a conversation has nothing before it and cannot be one.
        const bool gap = last != m_liveSequences.cend() && event.seq > *last + 1;
        m_liveSequences.insert(c, event.seq);
        if (gap) {
            // The reload takes the place of applying this event, since the ones lost before it are
            // needed as well. The position has already moved on, so the next number is accepted.
            if (known)
                loadThread(c);
            return;
        }
    }
    // For a conversation the store lacks, the creation event alone goes through, as it is the one
    // that brings the conversation in.
    if (known || event.type == VeskEventType::conversationCreated)
        appliquerContenu(c, event, false);
}

void ChatCubit::appliquerContenu(const QString &c, const VeskEvent &event, bool replay)
{
    switch (event.type) {
    case VeskEventType::messageCreated:
    case VeskEventType::messageEdited: appliquerMessage(c, event, replay); break;
    case VeskEventType::messageDeleted: appliquerEffacement(c, event); break;
    case VeskEventType::reactionAdded: appliquerReaction(c, event, true); break;
    case VeskEventType::reactionRemoved: appliquerReaction(c, event, false); break;
    case VeskEventType::conversationCreated:
        // Creating a conversation here may have put it in the store before its event arrives; the
        // list is then not fetched again.
        if (!m_store->find(c))
            rechargerLesConversations();
        break;
    case VeskEventType::conversationDeleted: retirerLocalement(c); break;
    case VeskEventType::conversationPreferencesUpdated: appliquerPreferences(c, event); break;
    case VeskEventType::messagePinned: appliquerEpingle(c, event, true); break;
    case VeskEventType::messageUnpinned: appliquerEpingle(c, event, false); break;
    case VeskEventType::conversationUpdated: appliquerReglage(c, event); break;
    case VeskEventType::participantJoined: appliquerParticipant(c, event, true); break;
    case VeskEventType::participantLeft: appliquerParticipant(c, event, false); break;
    default: break; // calls, lobby, scheduled failures: other parts of the client follow them
    }
}

// Merges a created or edited message into the thread. What the client knew under the service's id,
// or under the client id of its own send, is carried over before the store is updated.
void ChatCubit::appliquerMessage(const QString &c, const VeskEvent &event, bool replay)
{
    Q_UNUSED(replay)
    if (!event.data || !m_remote)
        return;
    const std::optional<ChatMessage> decoded = m_remote->decodeMessage(*event.data);
    // An event that cannot be decoded still says that something changed, so the thread is loaded
    // afresh.
    if (!decoded || decoded->id.isEmpty()) {
        loadThread(c);
        return;
    }
    // The second key is read when clientId is missing altogether; a clientId that is present but
    // empty does not lead to it.
    QString clientId = textOf(event.data, "clientId");
    if (!event.data->contains(QLatin1String("clientId")))
        clientId = textOf(event.data, "idempotencyKey");
    ChatMessage message = *decoded;
    const std::optional<ChatMessage> existing = findMessage(c, message.id);
    if (existing) {
        // What the event does not carry stays as the client knows it.
        if (message.reactions.isEmpty())
            message.reactions = existing->reactions;
        if (!message.replyTo)
            message.replyTo = existing->replyTo;
        message.saved = message.saved || existing->saved;
    } else if (!clientId.isEmpty()) {
        if (const std::optional<ChatMessage> local = findMessage(c, clientId)) {
            // My own send, still stored under its client id: the quote and the saved mark would be
            // lost if the service's form simply took its place.
            message.replyTo = message.replyTo ? message.replyTo : local->replyTo;
            message.saved = local->saved;
        }
    }
    message.saved = message.saved || m_store->isSaved(message.id);
    m_store->upsertMessage(c, message, clientId.isEmpty() ? std::nullopt : std::optional<QString>(clientId));
    const bool edit = event.type == VeskEventType::messageEdited;
    // A message announced once (live, or before a replay) moves the rail once; one the store
    // already held (a page, or the answer to my send) is no news either, when a catch-up replays it.
    if (edit || (!existing && !m_announced.contains(message.id))) {
        if (!edit) {
            // Keeps the set bounded. The check comes before the insert, so it can reach 20001 ids;
            // the next new message then empties it and leaves 1.
            if (m_announced.size() > kAnnouncedLimit)
                m_announced.clear();
            m_announced.insert(message.id);
        }
        // Runs after the store has the message, because the preview changes just when this message
        // is the thread's last.
        rafraichirApercu(c, message, edit);
    }
    emitThread(c);
}

// Updates the rail entry from the thread's last message. An edit changes the preview text alone; a
// new message also sets the time and the unread mark and moves the conversation to the top.
void ChatCubit::rafraichirApercu(const QString &c, const ChatMessage &message, bool edit)
{
    std::optional<Conversation> conversation = m_store->find(c);
    if (!conversation)
        return;
    const bool mine = message.author.isMe || (!m_myUserId.isEmpty() && message.author.id == m_myUserId);
    const QString preview = mine ? QStringLiteral("You: ") + message.text : message.text;
    // Only the last message is the preview: an edit of an older one, or my message confirmed while
    // a later one is still on its way, changes nothing here.
    const MessageLog messages = m_store->messagesOf(c);
    if (messages.isEmpty() || messages.last().id != message.id)
        return;
    conversation->preview = preview;
    if (!edit) {
        conversation->timeLabel = message.timeLabel;
        conversation->unread = !mine && state().selectedId != c;
    }
    m_store->replace(*conversation);
    if (!edit)
        m_store->moveToTop(c);
}

void ChatCubit::appliquerEffacement(const QString &c, const VeskEvent &event)
{
    const QString id = messageIdOf(event.data);
    if (id.isEmpty())
        return;
    m_store->removeMessage(c, id);
    emitThread(c);
}

// Counts one reaction more or less. Two checks come first: one for an event seen before, one for
// the echo of a change made in this client.
void ChatCubit::appliquerReaction(const QString &c, const VeskEvent &event, bool adding)
{
    const QString id = textOf(event.data, "messageId");
    const QJsonValue emojiValue = event.data ? event.data->value(QLatin1String("emoji")) : QJsonValue();
    if (id.isEmpty() || !emojiValue.isString() || emojiValue.toString().isEmpty())
        return;
    const QString emoji = emojiValue.toString();
    std::optional<ChatMessage> message = findMessage(c, id);
    if (!message)
        return;
    const QJsonValue user = event.data->value(QLatin1String("userId"));
    // Without a string user id neither check can be made; the event is then counted as somebody
    // else's.
    const QString userId = user.isString() ? user.toString() : QString();
    // The same reaction replayed by a catch-up is not counted again.
    if (!userId.isEmpty()) {
        QHash<QString, bool> &marks = m_reactionMarks[c];
        // The mark holds the last direction seen for this message, emoji and user. Added twice
        // counts once, while added, removed, added is applied three times, since each differs from
        // the one before.
        const QString key = id + QLatin1Char('\n') + emoji + QLatin1Char('\n') + userId;
        const auto mark = marks.constFind(key);
        if (mark != marks.cend() && *mark == adding)
            return;
        marks.insert(key, adding);
    }
    const bool mine = !userId.isEmpty() && userId == m_myUserId;
    if (mine) {
        // My own change, already shown when I made it here: its echo is not counted again.
        for (const Reaction &reaction : std::as_const(message->reactions)) {
            // If my removal took the last reaction of this emoji, no entry is left to match here,
            // and reactionsApres then leaves the list as it is.
            if (reaction.emoji == emoji && reaction.mine == adding)
                return;
        }
    }
    message->reactions = reactionsApres(message->reactions, emoji, mine, adding);
    m_store->replaceMessage(c, *message);
    emitThread(c);
}

void ChatCubit::appliquerEpingle(const QString &c, const VeskEvent &event, bool pinned)
{
    const QString id = textOf(event.data, "messageId");
    if (id.isEmpty())
        return;
    std::optional<ChatMessage> message = findMessage(c, id);
    // The echo of my own pin finds the mark already set and publishes nothing.
    if (!message || message->pinned == pinned)
        return;
    message->pinned = pinned;
    m_store->replaceMessage(c, *message);
    emitThread(c);
}

void ChatCubit::appliquerPreferences(const QString &c, const VeskEvent &event)
{
    std::optional<Conversation> conversation = m_store->find(c);
    if (!event.data || !conversation)
        return;
    const QJsonObject &data = *event.data;
    // An event may carry some of the preferences. Those it does not mention must keep their value,
    // so each flag is read when its keys are there.
    const bool favorite = data.contains(QLatin1String("favorite"));
    const bool mute = data.contains(QLatin1String("notificationMode")) || data.contains(QLatin1String("mutedUntil"));
    if (!favorite && !mute)
        return;
    if (favorite)
        conversation->pinned = chat::conversationEpinglee(data);
    if (mute)
        conversation->muted = chat::conversationCoupee(data);
    m_store->replace(*conversation);
    emitConversations();
}

void ChatCubit::appliquerReglage(const QString &c, const VeskEvent &event)
{
    const QString change = textOf(event.data, "change");
    if (change == QLatin1String("history_cleared")) {
        loadThread(c);
    } else if (change == QLatin1String("read_only")) {
        // The value asked for when there is no block is Muted, so that a missing entry does not
        // pass for a ReadOnly one. A block of another kind is left in place.
        if (m_remote)
            prevoirLeBlocage(c);
        else if (state().writeBlocks.value(c, ChatWriteBlock::Muted) == ChatWriteBlock::ReadOnly)
            leverLeBlocage(c);
    }
}

void ChatCubit::appliquerParticipant(const QString &c, const VeskEvent &event, bool joined)
{
    const QString userId = textOf(event.data, "userId");
    if (userId.isEmpty())
        return;
    // My own departure, perhaps from another device, takes the conversation out of the rail. For
    // anyone else the member list is fetched again, not patched from the event.
    if (!joined && userId == m_myUserId) {
        retirerLocalement(c);
        return;
    }
    rafraichirLesMembres(c);
}

QCoro::Task<> ChatCubit::rafraichirLesMembres(QString c)
{
    if (!m_remote || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    QList<Person> members;
    try {
        // A failure leaves the list empty, and an empty list is ignored below, so the participants
        // known so far stay.
        members = co_await m_remote->fetchMembers(c);
    } catch (const ApiFailure &) {
    }
    if (!guard.alive() || members.isEmpty())
        co_return;
    // Looked up after the wait, since the conversation may have changed or gone in the meantime.
    std::optional<Conversation> conversation = m_store->find(c);
    if (!conversation)
        co_return;
    conversation->participants = othersFirst(members);
    m_store->replace(*conversation);
    emitConversations();
}

QCoro::Task<> ChatCubit::rechargerLesConversations()
{
    if (!m_repository || isClosed())
        co_return;
    const LifetimeGuard guard(this);
    QList<Conversation> fetched;
    try {
        fetched = co_await m_repository->fetchConversations();
    } catch (const ApiFailure &) {
        // On failure the rail keeps the conversations it has.
        co_return;
    }
    if (!guard.alive())
        co_return;
    m_store->replaceConversations(fetched);
    emitConversations();
    suivrePresences(fetched);
}

// ---- Typing and drafts --------------------------------------------------------------------

void ChatCubit::quelquUnTape(const QString &userId)
{
    if (isClosed() || userId.isEmpty() || userId == m_myUserId)
        return;
    // A new signal restarts the time shown. For a user without a timer take gives null, and
    // deleting null does nothing.
    delete m_typingTimers.take(userId);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [this, userId, timer] {
        // The entry is removed if it is still this timer, so a newer timer for the same user is
        // not dropped from the map.
        if (m_typingTimers.value(userId) == timer)
            m_typingTimers.remove(userId);
        // The timer is emitting at this moment, so it must not be deleted on the spot.
        timer->deleteLater();
        if (!isClosed() && state().typing.contains(userId))
            publish([&](ChatState &s) { s.typing.remove(userId); });
    });
    m_typingTimers.insert(userId, timer);
    timer->start(m_timings.typingShown);
    // Signals that follow while the mark is shown just extend the timer and publish nothing.
    if (!state().typing.contains(userId))
        publish([&](ChatState &s) { s.typing.insert(userId); });
}

void ChatCubit::signalerSaisie(const QString &conversationId)
{
    if (!m_typingChannel || isClosed())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One stamp serves the whole holder. With a spacing of 3000 ms, calls at 0, 1000 and 3000 ms
    // send a signal at 0 and at 3000.
    if (m_lastTypingSignal && m_lastTypingSignal->msecsTo(now) < m_timings.typingSpacing.count())
        return;
    m_lastTypingSignal = now;
    m_typingChannel->signalerSaisie(conversationId);
}

// Saves a draft once typing pauses: each call replaces the pending text and starts the wait again,
// so a run of keystrokes makes one request with the last text.
void ChatCubit::noterBrouillon(const QString &conversationId, const QString &text)
{
    if (!m_remote || isClosed())
        return;
    m_pendingDrafts.insert(conversationId, text);
    delete m_draftTimers.take(conversationId);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // What is saved is the draft the holder knows from then on: a draft received earlier must not
    // come back over newer text when the conversation is opened again.
    QObject::connect(timer, &QTimer::timeout, this, [this, conversationId] {
        // Without pending text nothing is published, so the draft in the state stays.
        if (const std::optional<QString> saved = garderBrouillon(conversationId))
            publish([&](ChatState &s) { s.drafts.insert(conversationId, *saved); });
    });
    m_draftTimers.insert(conversationId, timer);
    timer->start(m_timings.draftSave);
}

void ChatCubit::sauverBrouillon(const QString &conversationId)
{
    // This can run from the timer's own timeout, through garderBrouillon, hence the deferred
    // deletion.
    if (QTimer *timer = m_draftTimers.take(conversationId))
        timer->deleteLater();
    const auto pending = m_pendingDrafts.constFind(conversationId);
    if (pending == m_pendingDrafts.cend() || !m_remote)
        return;
    // Copied before the entry is removed, which invalidates the iterator. Removing it keeps a
    // later call from sending the same draft again.
    const QString text = *pending;
    m_pendingDrafts.remove(conversationId);
    // Not awaited: the repository outlives the holder, and failures are ignored.
    [](RemoteChatRepository *remote, QString c, QString draft) -> QCoro::Task<> {
        // The lambda object is gone once the statement ends, while the coroutine may still be
        // waiting. All it needs therefore comes as parameters, which live in the coroutine's
        // frame, not as captures.
        try {
            if (draft.trimmed().isEmpty())
                co_await remote->deleteDraft(c);
            else
                co_await remote->saveDraft(c, draft);
        } catch (const ApiFailure &) {
        }
    }(m_remote, conversationId, text);
}

// Saves the pending draft and returns its text. nullopt means that nothing was pending, which
// differs from an empty text, a draft the member has cleared.
std::optional<QString> ChatCubit::garderBrouillon(const QString &conversationId)
{
    const auto pending = m_pendingDrafts.constFind(conversationId);
    if (pending == m_pendingDrafts.cend())
        return std::nullopt;
    const QString text = *pending;
    sauverBrouillon(conversationId);
    return text;
}

// ---- Catch-up after a break ------------------------------------------------------------

QCoro::Task<> ChatCubit::synchroniser()
{
    if (!m_remote || isClosed())
        co_return;
    if (m_resyncRunning) {
        // A break during a catch-up: run once more after it, from the cursors it leaves.
        m_resyncAgain = true;
        co_return;
    }
    const LifetimeGuard guard(this);
    if (state().status == ChatStatus::Failed) {
        // What failed may have failed for want of the service: now that the link is trying again,
        // load as the failure banner's Retry does, so the member need not press it.
        co_await load();
        // The running flag is not set while load is awaited, so another call may have begun a
        // catch-up by now; two must not run together.
        if (!guard.alive() || isClosed() || m_resyncRunning)
            co_return;
    }
    m_resyncRunning = true;
    do {
        // Cleared before the request, so that a break noted during this round leads to another
        // one.
        m_resyncAgain = false;
        // Every conversation, from where this holder stands; one it has no position for yet is
        // asked from the start, and the service says when that needs a fresh load instead.
        SyncCursors cursors;
        const QList<Conversation> conversations = m_store->conversations();
        for (const Conversation &conversation : conversations)
            cursors.append({conversation.id, m_resyncCursors.value(conversation.id, 0)});
        if (cursors.isEmpty())
            break;
        SyncDelta delta;
        try {
            delta = co_await m_remote->sync(cursors);
        } catch (const ApiFailure &) {
            if (!guard.alive())
                co_return;
            // In a do-while loop, continue goes to the condition: another round starts if a break
            // was noted meanwhile, otherwise the loop ends and the running flag is cleared.
            continue; // the next resume tries again
        }
        if (!guard.alive())
            co_return;
        for (const ChannelDelta &channel : std::as_const(delta.channels)) {
            co_await appliquerDelta(channel);
            if (!guard.alive())
                co_return;
        }
        emitConversations();
    } while (m_resyncAgain);
    m_resyncRunning = false;
}

// Applies one conversation's part of the catch-up and moves its cursor. Relies on m_remote being
// set, which synchroniser has checked.
QCoro::Task<> ChatCubit::appliquerDelta(ChannelDelta delta)
{
    const QString c = delta.channelId;
    const bool known = m_store->find(c).has_value();
    if (delta.needsSnapshot) {
        if (known)
            loadThread(c);
        const LifetimeGuard guard(this);
        try {
            // The events are too far behind to follow, so the thread is reloaded and the cursor is
            // taken from the service. A result of 0 or a failure leaves the old cursor, and the
            // next catch-up asks from there.
            const qint64 seeded = co_await m_remote->seedCursor(c);
            if (guard.alive() && seeded > 0)
                m_resyncCursors.insert(c, seeded);
        } catch (const ApiFailure &) {
        }
        co_return;
    }
    if (known) {
        for (const VeskEvent &event : std::as_const(delta.events))
            appliquerContenu(c, event, true);
    }
    if (!delta.events.isEmpty() && (state().messages.contains(c) || state().selectedId == c))
        emitThread(c);
    // Moved after the events are applied, and also for a conversation the store does not know.
    // Without a positive number the cursor stays where it was.
    if (delta.nextSeq > 0)
        m_resyncCursors.insert(c, delta.nextSeq);
    // More events remain than this answer held; the open conversation gets them by a reload,
    // without waiting for another catch-up.
    if (delta.hasMore && state().selectedId == c)
        loadThread(c);
}

} // namespace vesk

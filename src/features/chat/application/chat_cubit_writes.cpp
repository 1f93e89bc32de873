// The chat state holder's writes: sending, message operations and the conversation rail.
#include "core/api/api_failure.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/send_queue.h"
#include "features/chat/data/send_settlement.h"

#include <QTimer>

namespace vesk {

namespace {

// Shows the member's actions in the store and the state first, then tells the service. A sent
// message is appended as pending, queued by pousserAuService and settled by appliquerIssueEnvoi. A
// change to an existing message goes through changeMessage into ecrireAuService, which keeps it or
// undoes it by the service's answer; conversation flags and deletions call ecrireAuService
// directly. The undo steps look at what the store holds at that moment, so that newer live changes
// are respected. Polls, scheduled messages and other lookups are passed to m_remote and give an
// empty or false answer without it.
QString nowLabel()
{
    return chat::timeLabel(QDateTime::currentDateTime());
}

// Lets a caller start a request and drop the result: a QCoro task begins at once, and this frame
// owns the inner task until it ends. Failures other than ApiFailure are not caught.
QCoro::Task<> ignoreFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const ApiFailure &) {
    }
}

} // namespace

// The reactions after one more (or one fewer) of `emoji`; positions kept, a new emoji goes last.
QList<Reaction> reactionsApres(QList<Reaction> reactions, const QString &emoji, bool mine, bool adding)
{
    for (qsizetype i = 0; i < reactions.size(); ++i) {
        Reaction &reaction = reactions[i];
        if (reaction.emoji != emoji)
            continue;
        if (adding) {
            // Adding mine to a count of 2 gives 3 and marks it mine. Somebody else's addition
            // keeps a mark that is already there.
            ++reaction.count;
            reaction.mine = reaction.mine || mine;
        } else if (reaction.count > 1) {
            // Removing mine from 3 gives 2 and clears the mark; somebody else's removal lowers the
            // count and leaves my mark.
            --reaction.count;
            if (mine)
                reaction.mine = false;
        } else {
            // The last one takes the entry with it, so no reaction stays at 0. The reference above
            // is no longer valid after this, and the loop must not go on.
            reactions.removeAt(i);
        }
        return reactions;
    }
    // Removing an emoji that is not in the list changes nothing.
    if (adding)
        reactions.append(Reaction{emoji, 1, mine});
    return reactions;
}

// ---- Sending ----------------------------------------------------------------------------

QString ChatCubit::previewOf(const QString &text, const QList<MessageAttachment> &attachments) const
{
    // A message with attachments and no text shows the first attachment's name in the rail.
    if (text.isEmpty() && !attachments.isEmpty())
        return attachments.first().name;
    return text;
}

void ChatCubit::send(const QString &text, const QString &replyToId, int priority, const QStringList &mentions)
{
    std::optional<MessageQuote> quote;
    if (!replyToId.isEmpty() && state().selectedId) {
        // When the quoted message is no longer in the thread, the text is still sent, without a
        // quote.
        if (const std::optional<ChatMessage> target = findMessage(*state().selectedId, replyToId))
            quote = MessageQuote::of(*target);
    }
    // The number is brought into range before it becomes an enum value: 5 gives 2 and -1 gives 0.
    sendMessage(text, quote, {}, mentions, MessagePriority(std::clamp(priority, 0, 2)));
}

// Puts the message in the selected conversation at once under a client id, then hands it to the
// queue. Blank text without attachments, or no selected conversation, sends nothing.
void ChatCubit::sendMessage(const QString &rawText, const std::optional<MessageQuote> &replyTo,
    const QList<MessageAttachment> &attachments, const QStringList &mentions, MessagePriority priority)
{
    if (isClosed())
        return;
    const QString text = rawText.trimmed();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    const std::optional<Conversation> conversation = state().selected();
    if (!conversation)
        return;
    const QString c = conversation->id;
    ChatMessage message;
    message.id = nextClientId(c);
    message.author = m_me;
    message.text = text;
    message.timeLabel = nowLabel();
    message.replyTo = replyTo;
    message.attachments = attachments;
    // Without a repository no answer will ever come, so the message counts as sent from the start
    // instead of staying pending.
    message.delivery = m_repository ? MessageDelivery::pending : MessageDelivery::sent;
    message.priority = priority;
    // Must happen on sending: a draft timer still running would save the sent text as a draft
    // again.
    oublierBrouillon(c);
    m_store->append(c, message);
    if (std::optional<Conversation> updated = m_store->find(c)) {
        // The rail entry is updated here and not by the live event, which finds the message
        // already known and leaves the rail alone.
        updated->preview = QStringLiteral("You: ") + previewOf(text, attachments);
        updated->timeLabel = message.timeLabel;
        m_store->replace(*updated);
        m_store->moveToTop(c);
    }
    emitThread(c);
    // The people mentioned are not passed on: the service reads them from the text.
    Q_UNUSED(mentions);
    pousserAuService(c, message);
}

void ChatCubit::oublierBrouillon(const QString &conversationId)
{
    // The timer goes first, then the text it would have saved.
    delete m_draftTimers.take(conversationId);
    m_pendingDrafts.remove(conversationId);
    if (!m_remote)
        return;
    // Published just when the state holds a draft; the service is asked to delete its copy in
    // either case.
    if (state().drafts.contains(conversationId))
        publish([&](ChatState &s) { s.drafts.remove(conversationId); });
    ignoreFailure(m_remote->deleteDraft(conversationId));
}

// Queues a message under its client id, which the outcome later carries back. Does nothing without
// a queue.
void ChatCubit::pousserAuService(const QString &conversationId, const ChatMessage &message)
{
    if (!m_sendQueue)
        return;
    // Looked up by message id, so a forwarded copy that is sent again after a failure is queued as
    // a forward once more.
    const std::optional<QString> source = m_store->forwardSourceOf(message.id);
    // A forward may go without text or attachments, since its source is named. Any other message
    // needs one of the two.
    if (!source && !message.hasText() && message.attachments.isEmpty())
        return;
    m_sendQueue->enqueue(PendingSend{
        source, conversationId, message.id, message.text, message.replyTo, message.priority, message.attachments});
}

// Takes the queue's answer to one send: settles the message in the store, publishes the thread and
// sets or clears the send failure.
void ChatCubit::appliquerIssueEnvoi(const SendOutcome &outcome)
{
    if (isClosed())
        return;
    const QString &c = outcome.channelId;
    // The process's settlement may have put the outcome in the store already: this holder
    // publishes what the store holds either way.
    const bool held = SendSettlement::settle(*m_store, outcome);
    // A thread already in the state is published even if the store had nothing left to settle,
    // because another party may have settled it first.
    if (held || state().messages.contains(c))
        emitThread(c);
    if (outcome.state != SendState::failed) {
        settleFailure(ChatRequest::Send);
        return;
    }
    // Some failure codes mean that nobody may write here for now. They become a block on this
    // conversation; the others are shown as a failed send.
    if (const std::optional<ChatWriteBlock> block = writeBlockFromCode(outcome.failureCode))
        publish([&](ChatState &s) { s.writeBlocks.insert(c, *block); });
    else
        setFailure(ChatRequest::Send, outcome.failureKind, outcome.failureMessage);
}

void ChatCubit::resendMessage(const QString &messageId)
{
    const std::optional<QString> c = state().selectedId;
    if (!c || isClosed())
        return;
    std::optional<ChatMessage> message = findMessage(*c, messageId);
    // A pending message is still waiting for its answer and a sent one is done, so neither is
    // queued again.
    if (!message || message->delivery != MessageDelivery::failed)
        return;
    message->delivery = MessageDelivery::pending;
    m_store->replaceMessage(*c, *message);
    emitThread(*c);
    // The same send again: the same client id, so the service keeps one copy.
    pousserAuService(*c, *message);
}

QCoro::Task<bool> ChatCubit::scheduleMessage(QString text, QDateTime at)
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c)
        co_return false;
    // The chosen time is converted to UTC for the service.
    co_return co_await m_remote->scheduleMessage(*c, text, at.toUTC());
}

// Runs a command in the selected conversation. When the service answers with a rewrite, its text
// is sent as a normal message with the given quote; the outcome goes back to the caller either
// way.
QCoro::Task<std::optional<SlashCommandOutcome>> ChatCubit::runSlashCommand(
    QString input, std::optional<MessageQuote> replyTo)
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c)
        co_return std::nullopt;
    const LifetimeGuard guard(this);
    const std::optional<SlashCommandOutcome> outcome = co_await m_remote->executeSlashCommand(*c, input);
    if (guard.alive() && outcome && outcome->kind == SlashCommandKind::rewrite && outcome->body
        && !outcome->body->isEmpty())
        sendMessage(*outcome->body, replyTo);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> ChatCubit::createConversation(
    QList<Person> people, std::optional<QString> groupName)
{
    if (people.isEmpty() || isClosed())
        co_return std::nullopt;
    const LifetimeGuard guard(this);
    // One person makes a one-to-one conversation, two or more make a group.
    const ConversationKind kind = people.size() > 1 ? ConversationKind::Group : ConversationKind::OneToOne;
    QString name;
    if (kind == ConversationKind::OneToOne) {
        name = people.first().name;
    } else {
        name = groupName.value_or(QString()).trimmed();
        // A group without a name, or with a blank one, is called after its people, their names
        // joined by commas.
        if (name.isEmpty()) {
            QStringList names;
            for (const Person &person : std::as_const(people))
                names.append(person.name);
            name = names.join(QStringLiteral(", "));
        }
    }
    Conversation local;
    local.name = name;
    local.kind = kind;
    local.participants = people;
    // Without a service the conversation exists here alone, under an id made from the clock.
    if (!m_remote) {
        local.id = QStringLiteral("new-") + QString::number(clientStampMicros());
        local.timeLabel = nowLabel();
        m_store->add(local);
        emitConversations();
        co_return local.id;
    }
    QStringList ids;
    for (const Person &person : std::as_const(people))
        ids.append(person.id);
    // A one-to-one conversation is sent without a name; the person's name serves as its title
    // here.
    const std::optional<QString> sentName
        = kind == ConversationKind::Group ? std::optional<QString>(name) : std::nullopt;
    Conversation created;
    try {
        created = co_await m_remote->createChannel(kind, ids, sentName);
    } catch (const ApiFailure &failure) {
        // The request may end after the holder is gone, so the failure is recorded just while it
        // lives.
        if (guard.alive())
            setFailure(ChatRequest::Create, failure);
        co_return std::nullopt;
    }
    if (!guard.alive())
        co_return std::nullopt;
    settleFailure(ChatRequest::Create);
    // The service answers an existing one-to-one conversation with that person, and the live
    // event of a new one may come first: a second copy would repeat an id in the rail and drop
    // the messages stored for it.
    if (m_store->find(created.id))
        co_return created.id;
    local.id = created.id;
    // An empty name or a bare # from the service does not replace the one built above. The kind
    // and the time label are taken from the service, the participants stay those chosen.
    if (!created.name.isEmpty() && created.name != QLatin1String("#"))
        local.name = created.name;
    local.kind = created.kind;
    local.timeLabel = created.timeLabel;
    m_store->add(local);
    emitConversations();
    co_return local.id;
}

QCoro::Task<std::optional<QString>> ChatCubit::openNoteToSelf()
{
    if (!m_remote || isClosed())
        co_return std::nullopt;
    const LifetimeGuard guard(this);
    const std::optional<Conversation> note = co_await m_remote->noteToSelf();
    if (!guard.alive() || !note || note->id.isEmpty())
        co_return std::nullopt;
    // Asking again finds the conversation in the rail and just returns its id.
    if (!m_store->find(note->id)) {
        m_store->add(*note);
        emitConversations();
    }
    co_return note->id;
}

// ---- Optimistic message operations -------------------------------------------------------

QCoro::Task<> ChatCubit::ecrireAuService(
    std::function<QCoro::Task<>()> call, std::function<void()> rollback, QString conversationId, QSet<int> dejaFait)
{
    // Without a repository there is nobody to refuse, so the local change stands and the rollback
    // does not run.
    if (!m_repository)
        co_return;
    const LifetimeGuard guard(this);
    std::optional<ApiFailure> refused;
    try {
        // The callers' lambdas are coroutines that read their captures from the function object.
        // It is a parameter held in this frame, so the captures last until the call ends.
        co_await call();
    } catch (const ApiFailure &failure) {
        refused = failure;
    }
    if (!guard.alive())
        co_return;
    // A refusal of a kind listed in dejaFait means that the service already has the wished result,
    // and it counts as success.
    if (!refused || dejaFait.contains(int(refused->kind()))) {
        settleFailure(ChatRequest::Change);
        co_return;
    }
    // The rollback changes the store, so it has to come before the thread is published.
    rollback();
    emitThread(conversationId);
    setFailure(ChatRequest::Change, *refused);
}

// Shows the changed message, then asks the service. On refusal, undo receives the message as it is
// at that time and returns the form to store, or nullopt to leave it alone. A message deleted
// meanwhile stays deleted.
void ChatCubit::changeMessage(const QString &conversationId, const ChatMessage &next, MessageChange undo,
    std::function<QCoro::Task<>()> call, QSet<int> dejaFait)
{
    m_store->replaceMessage(conversationId, next);
    emitThread(conversationId);
    const QString messageId = next.id;
    // A refusal undoes this change on the message as it is then, so a newer live change stays.
    ecrireAuService(
        std::move(call),
        [this, conversationId, messageId, undo = std::move(undo)] {
            if (const std::optional<ChatMessage> current = findMessage(conversationId, messageId)) {
                if (const std::optional<ChatMessage> restored = undo(*current))
                    m_store->replaceMessage(conversationId, *restored);
            }
        },
        conversationId, std::move(dejaFait));
}

// Gives the selected conversation and the message in it. If the message is there, so is the
// conversation id, which is why callers check the message alone before using both.
ChatCubit::SelectedMessage ChatCubit::selectedMessage(const QString &messageId)
{
    const std::optional<QString> c = state().selectedId;
    if (!c || isClosed())
        return {};
    return {c, findMessage(*c, messageId)};
}

void ChatCubit::toggleSavedMessage(const QString &messageId)
{
    const auto [c, before] = selectedMessage(messageId);
    if (!before)
        return;
    ChatMessage next = *before;
    next.saved = !before->saved;
    // The store keeps saved messages apart from the thread as well, so this entry and the mark on
    // the message have to change together, here and in the undo.
    if (next.saved)
        m_store->addSaved(*c, next);
    else
        m_store->removeSaved(messageId);
    const bool saving = next.saved;
    const QString channel = *c;
    const ChatMessage previous = *before;
    // The call captures the repository pointer, not the holder, as it may still be running when
    // the holder has gone.
    RemoteChatRepository *remote = m_remote;
    std::function<QCoro::Task<>()> call = [remote, messageId, saving]() -> QCoro::Task<> {
        // Without the remote repository the call ends without an exception, which counts as
        // success and keeps the local change.
        if (!remote)
            co_return;
        if (saving)
            co_await remote->saveMessage(messageId);
        else
            co_await remote->unsaveMessage(messageId);
    };
    changeMessage(
        channel, next,
        [this, channel, saving, previous](const ChatMessage &current) -> std::optional<ChatMessage> {
            // Reverses the saved list first. In the message just the saved mark goes back, so an
            // edit or a reaction that came meanwhile is kept.
            if (saving)
                m_store->removeSaved(previous.id);
            else
                m_store->addSaved(channel, previous);
            ChatMessage restored = current;
            restored.saved = previous.saved;
            return restored;
        },
        call);
}

void ChatCubit::togglePinnedMessage(const QString &messageId)
{
    const auto [c, before] = selectedMessage(messageId);
    if (!before)
        return;
    ChatMessage next = *before;
    next.pinned = !before->pinned;
    // The direction is fixed at the time of the toggle. Both the request and the undo use it,
    // whatever the message shows by then.
    const bool pinning = next.pinned;
    RemoteChatRepository *remote = m_remote;
    changeMessage(
        *c, next,
        [pinning](const ChatMessage &current) -> std::optional<ChatMessage> {
            if (current.pinned != pinning)
                return std::nullopt; // a live change already settled it
            ChatMessage restored = current;
            restored.pinned = !pinning;
            return restored;
        },
        [remote, messageId, pinning]() -> QCoro::Task<> {
            if (!remote)
                co_return;
            if (pinning)
                co_await remote->pinMessage(messageId);
            else
                co_await remote->unpinMessage(messageId);
        });
}

void ChatCubit::deleteMessage(const QString &messageId)
{
    const std::optional<QString> c = state().selectedId;
    if (!c || isClosed())
        return;
    const std::optional<ChatMessage> before = findMessage(*c, messageId);
    if (!before) {
        publish([](ChatState &) {});
        return;
    }
    const QString channel = *c;
    // Gone from the view before the service answers; the full copy taken below is what a refusal
    // puts back.
    m_store->removeMessage(channel, messageId);
    emitThread(channel);
    ChatRepository *repository = m_repository;
    const ChatMessage previous = *before;
    // The pointer needs no check here, since ecrireAuService returns before the call when there is
    // no repository. notFound means that the message is already deleted, so it is not put back.
    ecrireAuService([repository, messageId]() -> QCoro::Task<> { co_await repository->deleteMessage(messageId); },
        [this, channel, previous] {
            // Back at the end of the list, unless a live change brought it back already.
            if (!findMessage(channel, previous.id))
                m_store->upsertMessage(channel, previous);
        },
        channel, {int(ApiFailureKind::notFound)});
}

void ChatCubit::editMessage(const QString &messageId, const QString &text)
{
    const std::optional<QString> c = state().selectedId;
    const QString trimmed = text.trimmed();
    if (!c || trimmed.isEmpty() || isClosed())
        return;
    const std::optional<ChatMessage> before = findMessage(*c, messageId);
    // Compared after trimming, so a change in outer spaces alone sends nothing and does not mark
    // the message as edited.
    if (!before || before->text == trimmed)
        return;
    ChatMessage next = *before;
    next.text = trimmed;
    next.edited = true;
    ChatRepository *repository = m_repository;
    const ChatMessage previous = *before;
    changeMessage(
        *c, next,
        [previous, trimmed](const ChatMessage &current) -> std::optional<ChatMessage> {
            if (current.text != trimmed)
                return std::nullopt; // edited again since: that text stays
            ChatMessage restored = current;
            restored.text = previous.text;
            // The mark goes back to what it was: a message edited once before stays marked after a
            // refused second edit.
            restored.edited = previous.edited;
            return restored;
        },
        [repository, messageId, trimmed]() -> QCoro::Task<> { co_await repository->editMessage(messageId, trimmed); });
}

// Works as a switch: a reaction of mine that is already there is taken away, otherwise it is
// added.
void ChatCubit::addReaction(const QString &messageId, const QString &emoji)
{
    const std::optional<QString> c = state().selectedId;
    if (!c || emoji.isEmpty() || isClosed())
        return;
    const std::optional<ChatMessage> before = findMessage(*c, messageId);
    if (!before)
        return;
    bool mineBefore = false;
    for (const Reaction &reaction : before->reactions) {
        if (reaction.emoji == emoji)
            mineBefore = reaction.mine;
    }
    ChatMessage next = *before;
    // The fourth argument says whether to add. With 3 reactions, one of them mine, this gives 2
    // without mine.
    next.reactions = reactionsApres(before->reactions, emoji, true, !mineBefore);
    ChatRepository *repository = m_repository;
    changeMessage(
        *c, next,
        [emoji, mineBefore](const ChatMessage &current) -> std::optional<ChatMessage> {
            ChatMessage restored = current;
            // The opposite step, made on the reactions of that moment: if somebody else has added
            // one since, 3 goes back to 4 with mine, not to the old list.
            restored.reactions = reactionsApres(current.reactions, emoji, true, mineBefore);
            return restored;
        },
        [repository, messageId, emoji, mineBefore]() -> QCoro::Task<> {
            if (mineBefore)
                co_await repository->removeReaction(messageId, emoji);
            else
                co_await repository->addReaction(messageId, emoji);
        });
}

QCoro::Task<bool> ChatCubit::setReminder(QString messageId, QDateTime at)
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c || isClosed())
        co_return false;
    const LifetimeGuard guard(this);
    const QSet<QString> before = state().reminders;
    // The reminder shows before the service answers. The answer is a bool, and false takes the
    // mark back.
    publish([&](ChatState &s) { s.reminders.insert(messageId); });
    const bool done = co_await m_remote->setReminder(*c, messageId, at.toUTC());
    if (guard.alive() && !done)
        publish([&](ChatState &s) { s.reminders = before; });
    co_return done;
}

QCoro::Task<bool> ChatCubit::clearReminder(QString messageId)
{
    const std::optional<QString> c = state().selectedId;
    // A message without a known reminder is answered with false, and no request is made.
    if (!m_remote || !c || !state().reminders.contains(messageId) || isClosed())
        co_return false;
    const LifetimeGuard guard(this);
    const QSet<QString> before = state().reminders;
    publish([&](ChatState &s) { s.reminders.remove(messageId); });
    const bool done = co_await m_remote->clearReminder(*c, messageId);
    if (guard.alive() && !done)
        publish([&](ChatState &s) { s.reminders = before; });
    co_return done;
}

// Hides a pin for this member: the message shows as unpinned at once. The service answers with a
// bool, not an exception, so the way back is written here and not left to ecrireAuService.
QCoro::Task<bool> ChatCubit::hidePinForSelf(QString messageId)
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c || isClosed())
        co_return false;
    const std::optional<ChatMessage> before = findMessage(*c, messageId);
    if (!before)
        co_return false;
    const LifetimeGuard guard(this);
    const QString channel = *c;
    ChatMessage next = *before;
    next.pinned = false;
    m_store->replaceMessage(channel, next);
    emitThread(channel);
    const bool done = co_await m_remote->hidePinForSelf(messageId);
    if (guard.alive() && !done) {
        // Goes back just if the message is still there and unpinned; when a live event has pinned
        // it again, nothing needs restoring.
        if (std::optional<ChatMessage> current = findMessage(channel, messageId); current && !current->pinned) {
            current->pinned = before->pinned;
            m_store->replaceMessage(channel, *current);
        }
        emitThread(channel);
    }
    co_return done;
}

// ---- Relays --------------------------------------------------------------------------------

QCoro::Task<std::optional<ReadReceipts>> ChatCubit::readBy(QString messageId)
{
    // nullopt says that no answer could be had, which the caller can tell from receipts that list
    // nobody.
    if (!m_remote)
        co_return std::nullopt;
    co_return co_await m_remote->fetchReadBy(messageId);
}

QCoro::Task<std::optional<QList<Poll>>> ChatCubit::polls(QString conversationId)
{
    if (!m_remote)
        co_return std::nullopt;
    co_return co_await m_remote->fetchPolls(conversationId);
}

QCoro::Task<bool> ChatCubit::createPoll(QString conversationId, QString question, QStringList options)
{
    if (!m_remote)
        co_return false;
    co_return co_await m_remote->createPoll(conversationId, question, options);
}

QCoro::Task<bool> ChatCubit::votePoll(QString pollId, QStringList optionIds)
{
    if (!m_remote)
        co_return false;
    co_return co_await m_remote->votePoll(pollId, optionIds);
}

QCoro::Task<bool> ChatCubit::unvotePoll(QString pollId)
{
    if (!m_remote)
        co_return false;
    co_return co_await m_remote->unvotePoll(pollId);
}

QCoro::Task<bool> ChatCubit::closePoll(QString pollId)
{
    if (!m_remote)
        co_return false;
    // The service returns the closed poll; here it matters only whether there is one.
    const std::optional<Poll> closed = co_await m_remote->closePoll(pollId);
    co_return closed.has_value();
}

QCoro::Task<bool> ChatCubit::deletePoll(QString pollId)
{
    if (!m_remote)
        co_return false;
    co_return co_await m_remote->deletePoll(pollId);
}

QCoro::Task<QList<ScheduledMessage>> ChatCubit::scheduledMessages()
{
    // Here an empty list stands both for no service and for nothing scheduled.
    if (!m_remote)
        co_return QList<ScheduledMessage>();
    co_return co_await m_remote->fetchScheduledMessages();
}

QCoro::Task<bool> ChatCubit::cancelScheduledMessage(QString scheduledId)
{
    if (!m_remote)
        co_return false;
    co_return co_await m_remote->cancelScheduledMessage(scheduledId);
}

QCoro::Task<bool> ChatCubit::updateScheduledMessage(QString scheduledId, QString body)
{
    if (!m_remote)
        co_return false;
    // Nothing is kept in the state for scheduled messages, so the caller has to refresh its own
    // list after a change.
    co_return co_await m_remote->editScheduledMessage(scheduledId, body);
}

QCoro::Task<QList<SlashCommand>> ChatCubit::slashCommands()
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c)
        co_return QList<SlashCommand>();
    co_return co_await m_remote->slashCommands(*c);
}

QCoro::Task<std::optional<QList<SharedItem>>> ChatCubit::sharedItems(QString conversationId)
{
    if (!m_remote)
        co_return std::nullopt;
    co_return co_await m_remote->fetchSharedItems(conversationId);
}

// ---- Conversation rail ----------------------------------------------------------------------

void ChatCubit::setScope(int scope)
{
    // An index outside the filters goes to the nearest one: 7 gives 3 and -1 gives 0.
    publish([&](ChatState &s) { s.scope = ChatFilterScope(std::clamp(scope, 0, 3)); });
}

void ChatCubit::search(const QString &text)
{
    publish([&](ChatState &s) { s.query = text; });
}

void ChatCubit::toggleUnreadOnly()
{
    // Like the query, the scope and the section switches, this lives in the published state;
    // neither the store nor the service is told.
    publish([](ChatState &s) { s.unreadOnly = !s.unreadOnly; });
}

void ChatCubit::togglePinnedSection()
{
    publish([](ChatState &s) { s.pinnedExpanded = !s.pinnedExpanded; });
}

void ChatCubit::toggleRecentSection()
{
    publish([](ChatState &s) { s.recentExpanded = !s.recentExpanded; });
}

void ChatCubit::toggleHiddenSection()
{
    publish([](ChatState &s) { s.hiddenExpanded = !s.hiddenExpanded; });
}

// One body for the pinned and muted flags: the member pointer names the field to turn over, the
// method pointer the request that reports it. The change shows at once and is undone on refusal.
void ChatCubit::toggleConversationFlag(
    const QString &conversationId, bool Conversation::*flag, QCoro::Task<> (RemoteChatRepository::*call)(QString, bool))
{
    std::optional<Conversation> changed = m_store->find(conversationId);
    if (!changed || isClosed())
        return;
    const bool next = !((*changed).*flag);
    (*changed).*flag = next;
    m_store->replace(*changed);
    emitConversations();
    RemoteChatRepository *remote = m_remote;
    ecrireAuService(
        [remote, conversationId, call, next]() -> QCoro::Task<> {
            if (remote)
                co_await (remote->*call)(conversationId, next);
        },
        [this, conversationId, flag, next] {
            // Undone only while nothing newer (a live preferences event) has set it since.
            std::optional<Conversation> current = m_store->find(conversationId);
            // If pinned was set to true and refused, it returns to false; if an event has already
            // made it false, this leaves it.
            if (current && (*current).*flag == next) {
                (*current).*flag = !next;
                m_store->replace(*current);
            }
        },
        conversationId);
}

void ChatCubit::togglePinned(const QString &conversationId)
{
    toggleConversationFlag(conversationId, &Conversation::pinned, &RemoteChatRepository::setConversationFavorite);
}

void ChatCubit::toggleMuted(const QString &conversationId)
{
    toggleConversationFlag(conversationId, &Conversation::muted, &RemoteChatRepository::setConversationMuted);
}

// Turning the mark off moves the read cursor. Turning it on needs the id of a message the service
// knows, which may have to be fetched first.
void ChatCubit::toggleUnread(const QString &conversationId)
{
    std::optional<Conversation> conversation = m_store->find(conversationId);
    if (!conversation || isClosed())
        return;
    const bool before = conversation->unread;
    conversation->unread = !before;
    m_store->replace(*conversation);
    emitConversations();
    if (!m_repository)
        return;
    if (!conversation->unread) {
        pousserCurseur(conversationId);
        return;
    }
    [](ChatCubit *self, QString c, bool previous) -> QCoro::Task<> {
        // The lambda has no captures, because it is gone before the coroutine ends; the holder,
        // the id and the old value are parameters kept in the frame.
        const LifetimeGuard guard(self);
        QList<ChatMessage> messages = self->m_store->messagesOf(c).toList();
        // A conversation that has not been opened yet may have no messages in the store, so a page
        // is fetched to find one.
        if (messages.isEmpty()) {
            try {
                messages = co_await self->m_repository->fetchMessages(c);
            } catch (...) {
                // A failed fetch is treated as an empty conversation and ends in the restore
                // below.
                messages.clear();
            }
            if (!guard.alive())
                co_return;
        }
        QString lastId;
        // Searched from the newest back. Pending and failed messages are passed over, since they
        // carry a client id that the service cannot mark.
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if (it->delivery == MessageDelivery::sent) {
                lastId = it->id;
                break;
            }
        }
        if (!lastId.isEmpty() && self->m_remote) {
            const bool marked = co_await self->m_remote->markUnread(c, lastId);
            if (marked)
                co_return;
        }
        if (!guard.alive())
            co_return;
        // Reached when no sent message was found, there is no remote repository, or the service
        // refused. The mark goes back to its old value on the entry as it is now.
        if (std::optional<Conversation> current = self->m_store->find(c)) {
            current->unread = previous;
            self->m_store->replace(*current);
            self->emitConversations();
        }
    }(this, conversationId, before);
}

void ChatCubit::hide(const QString &conversationId)
{
    std::optional<Conversation> conversation = m_store->find(conversationId);
    if (!conversation || conversation->hidden || isClosed())
        return;
    conversation->hidden = true;
    m_store->replace(*conversation);
    // Leaving the selection goes out in the same publish as the new list, so no state shows a
    // hidden conversation as the selected one.
    publish([&](ChatState &s) {
        s.conversations = m_store->conversations();
        if (s.selectedId == conversationId)
            s.selectedId.reset();
    });
}

void ChatCubit::unhide(const QString &conversationId)
{
    std::optional<Conversation> conversation = m_store->find(conversationId);
    if (!conversation || isClosed())
        return;
    if (conversation->hidden) {
        conversation->hidden = false;
        m_store->replace(*conversation);
    }
    // Also when another holder (or the undo of a page gone since) showed it in the store.
    emitConversations();
}

// Leaves a group; other kinds are ignored. Unlike the flags, nothing changes in the rail until the
// service has agreed.
QCoro::Task<> ChatCubit::leave(QString conversationId)
{
    const std::optional<Conversation> conversation = m_store->find(conversationId);
    if (!conversation || conversation->kind != ConversationKind::Group || isClosed())
        co_return;
    if (!m_remote) {
        retirerLocalement(conversationId);
        co_return;
    }
    const LifetimeGuard guard(this);
    std::optional<ApiFailure> refused;
    try {
        co_await m_remote->leaveConversation(conversationId);
    } catch (const ApiFailure &failure) {
        refused = failure;
    }
    if (!guard.alive())
        co_return;
    // notFound means that there is nothing left to leave, so the conversation is removed as after
    // a success.
    if (refused && refused->kind() != ApiFailureKind::notFound) {
        setFailure(ChatRequest::Leave, *refused);
        co_return;
    }
    settleFailure(ChatRequest::Leave);
    retirerLocalement(conversationId);
}

// Takes a conversation out of this client without telling the service. Leaving, my departure seen
// in an event, and a deletion all end here.
void ChatCubit::retirerLocalement(const QString &conversationId)
{
    const bool selected = state().selectedId == conversationId;
    m_store->remove(conversationId);
    publish([&](ChatState &s) {
        s.conversations = m_store->conversations();
        // The tabs are read again together with the list, after the store has removed the
        // conversation, so both show the same state.
        s.customTabs = m_store->customTabs();
        s.messages.remove(conversationId);
        if (selected)
            s.selectedId.reset();
    });
}

QCoro::Task<bool> ChatCubit::admettre(QString userId)
{
    const std::optional<QString> c = state().selectedId;
    if (!m_remote || !c || isClosed())
        co_return false;
    const QList<Person> before = state().lobby.value(*c);
    // Someone no longer waiting is not admitted again. As the list shrinks before the service
    // answers, a second press ends here.
    if (std::none_of(before.cbegin(), before.cend(), [&](const Person &p) { return p.id == userId; }))
        co_return false;
    const LifetimeGuard guard(this);
    const QString channel = *c;
    QList<Person> after = before;
    after.removeIf([&](const Person &p) { return p.id == userId; });
    ++m_lobbyWrites[channel];
    publish([&](ChatState &s) { s.lobby.insert(channel, after); });
    const bool admitted = co_await m_remote->admitFromLobby(channel, userId);
    // If the service does not admit the person, the list from before the press returns, with its
    // order.
    if (guard.alive() && !admitted)
        publish([&](ChatState &s) { s.lobby.insert(channel, before); });
    co_return admitted;
}

} // namespace vesk

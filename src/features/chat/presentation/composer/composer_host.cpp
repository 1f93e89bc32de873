/*
 * Turns composer events into chat work: submitted text goes out as a slash command or a message,
 * and typed text is recorded as the draft of the open conversation. State changes of the chat
 * holder drive the field through followConversation(), which empties it on a switch and then
 * offers the stored draft. Work that waits on an answer runs in small coroutines that test a
 * LifetimeGuard after the wait, before touching the host, and report through signals. Answers that
 * may arrive late are matched against what was last asked: a conversation for commands, a counter
 * for scheduled messages.
 */
#include "features/chat/presentation/composer/composer_host.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/application/chat_state.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/files_repository.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QCoro/QCoroTask>
#include <QScopedValueRollback>
#include <algorithm>

namespace vesk {

namespace {

constexpr int kLocalMentionRows = 4;
constexpr int kRemoteMentionLimit = 8;

// Gives no quote when the identifier is missing or empty, which also covers a null value, since
// that converts to an empty map.
std::optional<MessageQuote> quoteFrom(const QVariant &value)
{
    // The exact type is tested first because a QuotedMessage can hand over its quote directly;
    // other values are read as a map by key.
    if (value.metaType() == QMetaType::fromType<QuotedMessage>())
        return value.value<QuotedMessage>().quote();
    const QVariantMap map = value.toMap();
    const QString id = map.value(QStringLiteral("messageId")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return MessageQuote{id, map.value(QStringLiteral("authorName")).toString(),
        map.value(QStringLiteral("timeLabel")).toString(), map.value(QStringLiteral("text")).toString()};
}

} // namespace

// The files pointer starts at a shared instance rather than null, so loadRecentFiles() can use it
// unchecked. It is a plain pointer the host does not own: a repository set later must outlive the
// reads started on it.
ComposerHost::ComposerHost(QObject *parent) : QObject(parent), m_files(&AucunFichier::instance()) { }

void ComposerHost::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    // Without this the previous holder's state changes would go on driving the field.
    // Disconnecting a connection that was never made does nothing.
    disconnect(m_selection);
    m_cubit = cubit;
    // Forgetting which conversation the commands belong to makes ensureCommands() ask the new
    // holder, even if the same conversation is open there.
    m_commandsFor.reset();
    m_commands.clear();
    if (cubit) {
        m_selection = connect(cubit, &ChatCubit::stateChanged, this, [this] {
            // Another conversation has its own commands.
            if (m_cubit && m_cubit->state().selectedId != m_commandsFor && !m_commandText.isEmpty())
                ensureCommands();
            followConversation();
        });
    }
    // Runs before cubitChanged, so the field already follows the new holder's conversation when
    // listeners react.
    followConversation();
    emit cubitChanged();
    emit suggestionsChanged();
}

void ComposerHost::followConversation()
{
    // No holder and no selection both become an empty identifier, which edited() takes as having
    // nowhere to keep a draft.
    const QString open = m_cubit ? m_cubit->state().selectedId.value_or(QString()) : QString();
    if (open != m_conversationId) {
        // What the field held was the previous conversation's (the holder keeps it as its draft).
        m_conversationId = open;
        // The remembered draft is cleared on a switch so that returning to a conversation, or
        // opening one with the same draft text, can fill the field again.
        m_restoredDraft.clear();
        replaceText(QString());
    }
    restoreDraft();
}

void ComposerHost::restoreDraft()
{
    // A draft equal to the one last restored is skipped. Otherwise each later state change would
    // put it back after the member had emptied the field.
    const QString draft = m_cubit ? m_cubit->state().selectedDraft() : QString();
    if (draft.isEmpty() || draft == m_restoredDraft)
        return;
    m_restoredDraft = draft;
    // Once the field has taken in the change of conversation; never over what the member wrote.
    QMetaObject::invokeMethod(
        this,
        [this, draft, conversationId = m_conversationId] {
            // The state may have moved on before this queued call runs, so everything is tested
            // again: the field is still empty, the same conversation is open and its draft is
            // unchanged.
            if (m_commandText.isEmpty() && m_conversationId == conversationId && m_cubit
                && m_cubit->state().selectedDraft() == draft)
                replaceText(draft);
        },
        Qt::QueuedConnection);
}

void ComposerHost::replaceText(const QString &text)
{
    // Handlers connected directly run during the emit, and the flag makes edited() ignore the
    // change they cause. Without it, emptying the field on a switch would record an empty draft
    // for the conversation just opened. The rollback restores the former value on leaving.
    const QScopedValueRollback replacing(m_replacing, true);
    emit textReplaced(text);
}

void ComposerHost::edited(const QString &text)
{
    if (m_replacing || !m_cubit || m_conversationId.isEmpty())
        return;
    m_cubit->noterBrouillon(m_conversationId, text);
    m_cubit->signalerSaisie(m_conversationId);
}

bool ComposerHost::connected() const
{
    return m_cubit && m_cubit->remoteRepository();
}

void ComposerHost::setCommandText(const QString &text)
{
    if (text == m_commandText)
        return;
    m_commandText = text;
    ensureCommands();
    emit suggestionsChanged();
}

void ComposerHost::ensureCommands()
{
    // Commands are needed only while the name itself is being typed: "/re" asks for them, "/remind
    // me" does not because of the space.
    if (!connected() || !m_commandText.startsWith(QLatin1Char('/')) || m_commandText.contains(QLatin1Char(' ')))
        return;
    const std::optional<QString> selected = m_cubit->state().selectedId;
    if (!selected || selected == m_commandsFor)
        return;
    // Set before the wait, so further keystrokes in the same conversation do not start a second
    // request.
    m_commandsFor = selected;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine and survive its suspension, while captures would vanish with the
    // temporary lambda.
    [](ComposerHost *self, QPointer<ChatCubit> cubit, QString conversationId) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<SlashCommand> commands = co_await cubit->slashCommands();
        // Kept only while the same conversation is still the one asked for.
        if (!guard.alive() || self->m_commandsFor != conversationId)
            co_return;
        self->m_commands = commands;
        emit self->suggestionsChanged();
    }(this, m_cubit, *selected);
}

QList<CommandSuggestion> ComposerHost::suggestions() const
{
    QList<CommandSuggestion> rows;
    if (!connected() || !m_commandText.startsWith(QLatin1Char('/')) || m_commandText.contains(QLatin1Char(' ')))
        return rows;
    // The typed name is lowercased, so "/RE" looks for names starting with "re". A lone "/" leaves
    // an empty prefix, which matches every loaded command.
    const QString prefix = m_commandText.mid(1).toLower();
    for (const SlashCommand &command : m_commands) {
        if (command.name.startsWith(prefix))
            rows.append(CommandSuggestion{command.name, command.help});
    }
    return rows;
}

bool ComposerHost::submit(
    const ComposerSubmission &submission, const std::optional<MessageQuote> &replyTo, MessagePriority priority)
{
    if (!m_cubit)
        return false;
    // A reply goes only to a message of the conversation the text is sent in: a quote left from
    // another conversation is dropped rather than sent to point elsewhere.
    const std::optional<MessageQuote> quote = replyTo && quotesOpenConversation(*replyTo) ? replyTo : std::nullopt;
    // Attachments or a missing service rule out the command route; the same text then goes out as
    // an ordinary message.
    if (submission.attachments.isEmpty() && connected() && looksLikeSlashCommand(submission.text)) {
        [](ComposerHost *self, QPointer<ChatCubit> cubit, QString text,
            std::optional<MessageQuote> replyTo) -> QCoro::Task<> {
            const LifetimeGuard guard(self);
            const std::optional<SlashCommandOutcome> outcome = co_await cubit->runSlashCommand(text, replyTo);
            if (!guard.alive())
                co_return;
            // No outcome counts as failure and carries the submitted text back. A rewrite is
            // announced without its message; other kinds are announced only when they have
            // something to say.
            if (!outcome)
                emit self->commandFailed(text);
            else if (outcome->kind == SlashCommandKind::rewrite)
                emit self->commandRewritten();
            else if (outcome->message && !outcome->message->isEmpty())
                emit self->commandMessage(*outcome->message);
        }(this, m_cubit, submission.text, quote);
        return true;
    }
    m_cubit->sendMessage(submission.text, quote, submission.attachments, submission.mentionIds(), priority);
    return false;
}

// The caller must have checked the holder, which is used here without a test. With no open
// conversation the answer is false, so the quote is dropped.
bool ComposerHost::quotesOpenConversation(const MessageQuote &quote) const
{
    const std::optional<QString> open = m_cubit->state().selectedId;
    if (!open)
        return false;
    const MessageLog messages = m_cubit->store()->messagesOf(*open);
    return std::any_of(
        messages.begin(), messages.end(), [&](const ChatMessage &message) { return message.id == quote.messageId; });
}

bool ComposerHost::submit(const ComposerSubmission &submission, const QVariant &replyQuote, int priority)
{
    // Out-of-range priorities are pulled to the nearest end before the cast: -1 becomes 0 and 7
    // becomes 2.
    return submit(submission, quoteFrom(replyQuote), MessagePriority(std::clamp(priority, 0, 2)));
}

void ComposerHost::searchMentions(const QString &conversationId, const QString &query)
{
    RemoteChatRepository *remote = m_cubit ? m_cubit->remoteRepository() : nullptr;
    if (!remote || conversationId.isEmpty())
        return;
    [](ComposerHost *self, QPointer<RemoteChatRepository> remote, QString conversationId,
        QString query) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<MentionSuggestion> found
            = co_await remote->fetchMentionCandidates(conversationId, kRemoteMentionLimit, query.trimmed());
        // Unlike the scheduled list, answers are not filtered by age. The query goes back exactly
        // as received, though trimmed for the service, so a listener can tell which search is
        // answered.
        if (!guard.alive())
            co_return;
        QVariantList rows;
        for (const MentionSuggestion &suggestion : found) {
            rows.append(QVariantMap{{QStringLiteral("token"), suggestion.token},
                {QStringLiteral("label"), suggestion.label}, {QStringLiteral("id"), suggestion.id.value_or(QString())},
                {QStringLiteral("isGroup"), suggestion.isGroup}});
        }
        emit self->mentionsFound(query, rows);
    }(this, remote, conversationId, query);
}

QVariantList ComposerHost::localMentions(const QVariantList &participants, const QString &query) const
{
    const QString folded = sansAccent(query.trimmed());
    const QString myId = m_cubit ? m_cubit->myUserId() : QString();
    QStringList kept;
    QVariantList rows;
    for (const QVariant &value : participants) {
        if (rows.size() >= kLocalMentionRows)
            break;
        const Person person = value.value<Person>();
        // Skips the member, recognised by the flag or by identifier when one is known, and people
        // already kept.
        if (person.isMe || (!myId.isEmpty() && person.id == myId) || kept.contains(person.id))
            continue;
        // Both sides go through the same folding, so the match does not depend on accents. An
        // empty query accepts everyone, up to the row limit.
        if (!folded.isEmpty() && !sansAccent(person.name).contains(folded))
            continue;
        kept.append(person.id);
        rows.append(QVariant::fromValue(person));
    }
    return rows;
}

Person ComposerHost::suggestionPerson(const QVariantMap &suggestion) const
{
    Person person;
    person.id = suggestion.value(QStringLiteral("id")).toString();
    // The name is the token, not the label, so ComposerModel::submission() will look for "@"
    // followed by that token in the text.
    person.name = suggestion.value(QStringLiteral("token")).toString();
    return person;
}

void ComposerHost::loadScheduled()
{
    // Each read takes a new number. If reads 1 and 2 overlap and 1 answers last, the counter is
    // already 2 and its list is discarded.
    const quint64 read = ++m_scheduledRead;
    if (!m_cubit) {
        // Without a holder the list counts as loaded and empty, not as still waiting.
        setScheduled({});
        return;
    }
    [](ComposerHost *self, QPointer<ChatCubit> cubit, quint64 read) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<ScheduledMessage> messages = co_await cubit->scheduledMessages();
        if (guard.alive() && self->m_scheduledRead == read)
            self->setScheduled(messages);
    }(this, m_cubit, read);
}

void ComposerHost::forgetScheduled()
{
    // Advancing the counter also voids a read still under way, whose answer would otherwise fill
    // the list just forgotten.
    ++m_scheduledRead;
    m_scheduled.reset();
    emit scheduledChanged();
}

void ComposerHost::setScheduled(const QList<ScheduledMessage> &messages)
{
    QList<ScheduledEntry> rows;
    for (const ScheduledMessage &message : messages)
        rows.append(
            ScheduledEntry{message.id, message.body, message.scheduledFor, message.lastError.value_or(QString())});
    m_scheduled = rows;
    emit scheduledChanged();
}

void ComposerHost::cancelScheduled(const QString &id)
{
    if (!m_cubit)
        return;
    [](ComposerHost *self, QPointer<ChatCubit> cubit, QString id) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        co_await cubit->cancelScheduledMessage(id);
        // Reading again shows the service's own list instead of removing the row locally, and the
        // new number outdates earlier reads.
        if (guard.alive())
            self->loadScheduled();
    }(this, m_cubit, id);
}

void ComposerHost::editScheduled(const QString &id, const QString &current, const QString &answer)
{
    if (!m_cubit || answer.trimmed().isEmpty() || answer == current)
        return;
    [](ComposerHost *self, QPointer<ChatCubit> cubit, QString id, QString text) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        co_await cubit->updateScheduledMessage(id, text);
        if (guard.alive())
            self->loadScheduled();
    }(this, m_cubit, id, answer.trimmed());
}

} // namespace vesk

namespace vesk {

void ComposerHost::loadRecentFiles()
{
    [](ComposerHost *self, FilesRepository *files) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        std::optional<QList<FileItem>> read;
        try {
            read = co_await files->fetchRecentFiles();
        } catch (const ApiFailure &) {
            read.reset();
        }
        if (!guard.alive())
            co_return;
        if (!read) {
            // Only a failed read ends here; an empty list is a success and is reported with no
            // rows.
            emit self->recentFilesFailed();
            co_return;
        }
        QVariantList rows;
        for (const FileItem &file : std::as_const(*read)) {
            QVariantMap row{{QStringLiteral("fileRef"), file.id}, {QStringLiteral("name"), file.name},
                {QStringLiteral("location"), file.location}, {QStringLiteral("image"), file.kind == FileKind::image},
                {QStringLiteral("mime"), file.location}};
            // An unknown size leaves the key out, so ComposerModel::addAttachmentRow() leaves the
            // attachment's size unset rather than zero.
            if (file.size)
                row.insert(QStringLiteral("size"), *file.size);
            rows.append(row);
        }
        emit self->recentFilesRead(rows);
    }(this, m_files);
}

} // namespace vesk

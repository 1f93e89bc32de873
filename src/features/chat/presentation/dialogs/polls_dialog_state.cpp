/*
 * Runs the polls dialog: it reads a conversation's polls, sends votes, closings and deletions, and
 * holds the form for a new poll. Accepted changes are not applied locally; they trigger a fresh
 * read, whose answer replaces the list. Coroutines remember the session they started in, and open
 * and close both raise it, so answers for an earlier dialog are ignored. Reads carry a second
 * number as well, because several can overlap within one session.
 */
#include "features/chat/presentation/dialogs/polls_dialog_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"

namespace vesk {

// Clicking an option already voted for takes it back. With votes [a], clicking b gives [a, b] in a
// multiple-choice poll and [b] otherwise; clicking a gives an empty list, which voter turns into a
// withdrawal.
QStringList pollChoiceAfterClick(const Poll &poll, const QString &optionId)
{
    if (poll.myVotes.contains(optionId)) {
        QStringList rest = poll.myVotes;
        rest.removeAll(optionId);
        return rest;
    }
    if (poll.multiChoice)
        return poll.myVotes + QStringList{optionId};
    return {optionId};
}

PollsDialogState::PollsDialogState(QObject *parent) : QObject(parent), m_options(2) { }

PollsDialogState::~PollsDialogState() = default;

void PollsDialogState::setCubit(ChatCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void PollsDialogState::setQuestion(const QString &question)
{
    if (m_question == question)
        return;
    m_question = question;
    emit formChanged();
}

void PollsDialogState::open()
{
    ++m_session;
    m_question.clear();
    // Two empty strings, the fewest options that create() accepts.
    m_options = QStringList(2);
    m_creating = false;
    m_errorText.clear();
    m_polls.apply({});
    emit formChanged();
    // formChanged also follows ordinary edits; this signal marks only the moments when the form
    // was emptied.
    emit formCleared();
    // relever emits changed() before it first suspends, which also announces the reset error text
    // and creating flag.
    relever();
}

void PollsDialogState::close()
{
    ++m_session;
}

void PollsDialogState::reload()
{
    relever();
}

std::optional<Poll> PollsDialogState::pollOf(const QString &pollId) const
{
    for (const Poll &poll : m_polls.rows()) {
        if (poll.id == pollId)
            return poll;
    }
    return std::nullopt;
}

QCoro::Task<> PollsDialogState::relever()
{
    // If reload is called during read 1, read 2 begins and the answer to read 1 is dropped,
    // whichever arrives first.
    const quint64 read = ++m_read;
    const quint64 session = m_session;
    m_loading = true;
    m_loadFailed = false;
    emit changed();
    std::optional<QList<Poll>> answer;
    // Without a cubit or a conversation nothing is awaited: the answer stays unset and the load
    // ends at once as failed.
    if (m_cubit && !m_conversationId.isEmpty()) {
        const LifetimeGuard guard(this);
        answer = co_await m_cubit->polls(m_conversationId);
        // Only the latest read of the dialog still shown counts.
        if (!guard.alive() || m_session != session || m_read != read)
            co_return;
    }
    m_loading = false;
    m_loadFailed = !answer.has_value();
    // A failed read empties the list; m_loadFailed tells it apart from a conversation without
    // polls.
    m_polls.apply(answer.value_or(QList<Poll>()));
    emit changed();
}

void PollsDialogState::choose(const QString &pollId, const QString &optionId)
{
    // The choice is built from the votes of the last read, so the poll must still be in the list.
    const std::optional<Poll> poll = pollOf(pollId);
    if (!poll || poll->closed || !m_cubit)
        return;
    voter(pollId, pollChoiceAfterClick(*poll, optionId));
}

QCoro::Task<> PollsDialogState::voter(QString pollId, QStringList choice)
{
    const LifetimeGuard guard(this);
    const quint64 session = m_session;
    bool accepted = false;
    // An empty choice withdraws the vote rather than sending an empty one.
    if (choice.isEmpty())
        accepted = co_await m_cubit->unvotePoll(pollId);
    else
        accepted = co_await m_cubit->votePoll(pollId, choice);
    // A refused vote leaves the list as it was, without an error text.
    if (!guard.alive() || m_session != session || !accepted)
        co_return;
    relever();
}

void PollsDialogState::closePoll(const QString &pollId)
{
    if (m_cubit)
        modifier(pollId, false);
}

void PollsDialogState::deletePoll(const QString &pollId)
{
    // modifier uses the cubit without testing it, so its callers do that first.
    if (m_cubit)
        modifier(pollId, true);
}

QCoro::Task<> PollsDialogState::modifier(QString pollId, bool deleting)
{
    const LifetimeGuard guard(this);
    const quint64 session = m_session;
    bool done = false;
    if (deleting)
        done = co_await m_cubit->deletePoll(pollId);
    else
        done = co_await m_cubit->closePoll(pollId);
    if (!guard.alive() || m_session != session)
        co_return;
    if (!done) {
        m_errorText = m_french ? QStringLiteral("Le sondage n'a pas pu être modifié.")
                               : QStringLiteral("The poll couldn't be changed.");
        emit changed();
        co_return;
    }
    // A success removes the message left by an earlier failure.
    m_errorText.clear();
    emit changed();
    relever();
}

void PollsDialogState::startCreating()
{
    if (m_creating)
        return;
    m_creating = true;
    emit changed();
}

void PollsDialogState::addOption()
{
    if (!canAddOption())
        return;
    m_options.append(QString());
    emit formChanged();
}

void PollsDialogState::setOption(int index, const QString &text)
{
    // Ignores unknown positions, and also unchanged text, so a field writing its own value back
    // causes no further signal.
    if (index < 0 || index >= m_options.size() || m_options.at(index) == text)
        return;
    m_options[index] = text;
    emit formChanged();
}

void PollsDialogState::create()
{
    const QString question = m_question.trimmed();
    QStringList options;
    // Blank fields are skipped rather than refused: "Yes", " " and "No " give the two options
    // "Yes" and "No".
    for (const QString &option : std::as_const(m_options)) {
        if (!option.trimmed().isEmpty())
            options.append(option.trimmed());
    }
    if (question.isEmpty() || options.size() < 2 || !m_cubit || m_conversationId.isEmpty())
        return;
    creer(question, options);
}

QCoro::Task<> PollsDialogState::creer(QString question, QStringList options)
{
    const LifetimeGuard guard(this);
    const quint64 session = m_session;
    const bool created = co_await m_cubit->createPoll(m_conversationId, question, options);
    // A refusal keeps the form as filled.
    if (!guard.alive() || m_session != session || !created)
        co_return;
    m_question.clear();
    // Keeps the number of fields the member had added, whereas open() goes back to two.
    m_options = QStringList(m_options.size());
    m_creating = false;
    emit formChanged();
    emit formCleared();
    emit changed();
    relever();
}

} // namespace vesk

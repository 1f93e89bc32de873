/*
 * Drives one forwarding of a message, from picking conversations to the sentence that reports the
 * result. Opening takes a snapshot of the candidates and of the message's author and text, so
 * later changes in the cubit's state don't alter the dialog. forward() then starts a coroutine
 * that awaits the report and turns it into flags and text. A session number, raised by both open
 * and close, keeps an old answer from touching a newer dialog.
 */
#include "features/chat/presentation/dialogs/forward_dialog_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/page/chat_texts.h"

namespace vesk {

QStringList forwardSuggestions(const QList<std::pair<QString, QString>> &candidates, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    QStringList ids;
    for (const auto &[id, title] : candidates) {
        if (wanted.isEmpty() || title.toLower().contains(wanted))
            ids.append(id);
    }
    return ids;
}

QString forwardReportText(bool french, const ForwardReport &report)
{
    if (report.notYetSent) {
        return french ? QStringLiteral("Ce message n'a pas encore été envoyé : il ne peut pas être transféré.")
                      : QStringLiteral("This message hasn't been sent yet, so it can't be forwarded.");
    }
    // Tested before the partial case, which would otherwise say "Forwarded to 0 of 3
    // conversations".
    if (report.reached == 0)
        return french ? QStringLiteral("Le message n'a pas pu être transféré.")
                      : QStringLiteral("The message couldn't be forwarded.");
    const QString reached = QString::number(report.reached);
    // With 2 reached out of 3 attempted, the text gives both numbers and says that the others
    // refused.
    if (report.reached < report.attempted) {
        const QString attempted = QString::number(report.attempted);
        return french
            ? QStringLiteral("Transféré dans %1 des %2 conversations ; les autres l'ont refusé.")
                  .arg(reached, attempted)
            : QStringLiteral("Forwarded to %1 of %2 conversations; the others refused it.").arg(reached, attempted);
    }
    if (report.reached == 1)
        return french ? QStringLiteral("Transféré dans 1 conversation.")
                      : QStringLiteral("Forwarded to 1 conversation.");
    return french ? QStringLiteral("Transféré dans %1 conversations.").arg(reached)
                  : QStringLiteral("Forwarded to %1 conversations.").arg(reached);
}

ForwardDialogState::ForwardDialogState(QObject *parent) : QObject(parent) { }

ForwardDialogState::~ForwardDialogState() = default;

void ForwardDialogState::setCubit(ChatCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit changed();
}

void ForwardDialogState::setChosen(const QStringList &chosen)
{
    // The choice is settled once it is on its way.
    if (m_busy || m_done)
        return;
    // Each conversation once, in the order chosen.
    QStringList unique;
    for (const QString &id : chosen) {
        if (!unique.contains(id))
            unique.append(id);
    }
    // Compared after duplicates are dropped, so choosing a, b, a while a, b is held signals
    // nothing.
    if (unique == m_chosen)
        return;
    m_chosen = unique;
    emit changed();
}

void ForwardDialogState::open(const QString &messageId)
{
    // Makes any answer still awaited by an earlier dialog stale before the fields are reset.
    ++m_session;
    m_messageId = messageId;
    m_authorName.clear();
    m_messageText.clear();
    m_candidates.clear();
    m_chosen.clear();
    m_comment.clear();
    m_busy = false;
    m_done = false;
    m_reportText.clear();
    m_reportIsFailure = false;
    if (m_cubit) {
        const ChatState &state = m_cubit->state();
        for (const Conversation &conversation : state.conversations) {
            if (conversation.id != state.selectedId)
                m_candidates.append(conversation);
        }
        for (const ChatMessage &message : state.selectedMessages()) {
            // Only the messages of the selected conversation are searched; if the id isn't there,
            // the text stays empty and the author falls back to the unknown user label.
            if (message.id != messageId)
                continue;
            m_authorName = message.author.name;
            m_messageText = message.text;
            break;
        }
    }
    if (m_authorName.trimmed().isEmpty())
        m_authorName = m_french ? QStringLiteral("Utilisateur inconnu") : QStringLiteral("Unknown user");
    emit changed();
}

void ForwardDialogState::close()
{
    ++m_session;
    // The abandoned coroutine returns before it would lower this flag, so it has to be done here.
    if (m_busy) {
        m_busy = false;
        emit changed();
    }
}

QStringList ForwardDialogState::suggestions(const QString &query) const
{
    QList<std::pair<QString, QString>> candidates;
    candidates.reserve(m_candidates.size());
    // The search runs on the titles as displayed, in the dialog's language, not on stored names.
    for (const Conversation &conversation : m_candidates)
        candidates.append({conversation.id, titleOf(conversation.id)});
    return forwardSuggestions(candidates, query);
}

QString ForwardDialogState::titleOf(const QString &conversationId) const
{
    const Conversation conversation = conversationOf(conversationId);
    return ChatTexts().conversationTitle(m_french, conversation);
}

Conversation ForwardDialogState::conversationOf(const QString &conversationId) const
{
    for (const Conversation &conversation : m_candidates) {
        if (conversation.id == conversationId)
            return conversation;
    }
    // An id outside the snapshot, such as the open conversation, gives an empty record.
    return {};
}

void ForwardDialogState::forward()
{
    // canForward refuses an empty choice, a forward under way and one already done, so a double
    // click sends once.
    if (!canForward() || !m_cubit)
        return;
    m_busy = true;
    m_reportText.clear();
    m_reportIsFailure = false;
    emit changed();
    transferer(m_cubit, m_messageId, m_comment, m_chosen);
}

QCoro::Task<> ForwardDialogState::transferer(
    QPointer<ChatCubit> cubit, QString messageId, QString comment, QStringList targets)
{
    const LifetimeGuard guard(this);
    // A QCoro task runs at once up to its first suspension, so this is the session in which
    // forward() was called.
    const quint64 session = m_session;
    const ForwardReport report = co_await cubit->forwardAndReport(messageId, comment, targets);
    if (!guard.alive() || m_session != session)
        co_return;
    m_busy = false;
    // One copy delivered is enough to settle the dialog: with 2 of 3 reached, both done and
    // failure are true and forward() is blocked. With 0 reached, done stays false and the member
    // can try again.
    m_done = report.reached > 0;
    // The test for zero is needed as well, since 0 reached of 0 attempted is not a shortfall.
    m_reportIsFailure = report.reached < report.attempted || report.reached == 0;
    m_reportText = forwardReportText(m_french, report);
    emit changed();
}

} // namespace vesk

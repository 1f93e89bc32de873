/*
 * Keeps the quote being replied to and the id of the highlighted message, and passes reader and
 * reminder requests to the cubit. Replies and jumps look the message up in the thread, and change
 * nothing when it is not found there. The thread and the cubit are held by guarded pointers, so
 * each use checks for null first.
 */
#include "features/chat/presentation/conversation/chat_thread_host.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"

namespace vesk {

ChatThreadHost::ChatThreadHost(QObject *parent) : QObject(parent)
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(1600);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlightedId.clear();
        emit highlightedIdChanged();
    });
}

void ChatThreadHost::startReply(const QString &messageId)
{
    const std::optional<ChatMessage> message = m_thread ? m_thread->message(messageId) : std::nullopt;
    if (!message)
        return;
    m_replyQuote = MessageQuote::of(*message);
    emit replyQuoteChanged();
}

void ChatThreadHost::cancelReply()
{
    if (!m_replyQuote)
        return;
    m_replyQuote.reset();
    emit replyQuoteChanged();
}

bool ChatThreadHost::goToMessage(const QString &messageId)
{
    const int row = m_thread ? m_thread->rowOf(messageId) : -1;
    if (row < 0)
        return false;
    emit scrollRequested(row);
    // Going to the same message again restarts the timer for a full 1600 ms, but the id has not
    // changed, so only the scroll is signalled.
    const bool changed = m_highlightedId != messageId;
    m_highlightedId = messageId;
    m_highlightTimer.start();
    if (changed)
        emit highlightedIdChanged();
    return true;
}

void ChatThreadHost::requestReadBy(const QString &messageId)
{
    // The task is not awaited: the coroutine runs on by itself and answers through `readByReady`.
    askReadBy(messageId);
}

// The id is taken by value because the coroutine still needs it after the caller's reference may
// have ended.
QCoro::Task<> ChatThreadHost::askReadBy(QString messageId)
{
    const LifetimeGuard guard(this);
    ChatCubit *cubit = m_cubit;
    if (!cubit)
        co_return;
    const LifetimeGuard holder(cubit);
    // Remembered before the wait, to be compared with the selected conversation afterwards.
    const std::optional<QString> conversation = cubit->state().selectedId;
    std::optional<ReadReceipts> receipts;
    try {
        receipts = co_await cubit->readBy(messageId);
    } catch (const ApiFailure &) {
        receipts.reset();
    }
    // The conversation may have been closed meanwhile: then nobody is waiting for the answer.
    if (!guard.alive() || !holder.alive() || cubit->state().selectedId != conversation)
        co_return;
    QVariantList readers;
    // A failed request leaves `receipts` empty, so this value stands. Otherwise disabled receipts
    // take precedence over an empty reader list, and the readers are sent only with `Liste`.
    ReadByBody body = Panne;
    if (receipts) {
        for (const Person &reader : std::as_const(receipts->readers))
            readers.append(QVariant::fromValue(reader));
        body = receipts->disabled ? Desactive : readers.isEmpty() ? Personne : Liste;
    }
    emit readByReady(messageId, body, body == Liste ? readers : QVariantList());
}

void ChatThreadHost::remind(const QString &messageId, int seconds)
{
    if (!m_cubit)
        return;
    if (seconds <= 0)
        m_cubit->clearReminder(messageId);
    else
        m_cubit->setReminder(messageId, QDateTime::currentDateTime().addSecs(seconds));
}

} // namespace vesk

/*
 * Sends chat messages one at a time per channel, while different channels proceed independently.
 * enqueue appends to the channel's list and starts a drain if none is running; drain takes sends
 * in order, lets attempt deliver or give up on each, and emits the outcome. cancelAll invalidates
 * running coroutines by raising m_generation, which they compare after each await, once the
 * LifetimeGuard has shown that the queue still exists.
 */
#include "features/chat/data/send_queue.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/chat_repository.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <exception>

namespace vesk {

namespace {

// Failures that may clear up by themselves and so justify another try; any other kind ends the
// send at once.
bool passing(ApiFailureKind kind)
{
    return kind == ApiFailureKind::network || kind == ApiFailureKind::timeout || kind == ApiFailureKind::server
        || kind == ApiFailureKind::rateLimited;
}

QCoro::Task<> timerWait(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
}

} // namespace

// Reserves count consecutive stamps and returns the first. Stamps strictly increase within the
// process even if the clock stands still or steps back: with last at 1000, a clock reading of 998
// and count 3, it returns 1001 and sets last to 1003. A count below 1 reserves one. The static is
// unlocked, so calls must come from one thread.
qint64 clientStampMicros(int count)
{
    static qint64 last = 0;
    qint64 stamp = QDateTime::currentMSecsSinceEpoch() * 1000;
    // Sub-millisecond precision where the clock has it.
    stamp += (std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count()
        % 1000);
    if (stamp <= last)
        stamp = last + 1;
    last = stamp + std::max(1, count) - 1;
    return stamp;
}

QString nextClientId(const QString &channelId)
{
    return channelId + QLatin1Char('-') + QString::number(clientStampMicros());
}

SendQueue::SendQueue(ChatRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository), m_wait(timerWait)
{
}

SendQueue::~SendQueue() = default;

void SendQueue::setWait(Wait wait)
{
    // An empty function restores the real timer, so m_wait is always callable.
    m_wait = wait ? std::move(wait) : Wait(timerWait);
}

int SendQueue::inFlight() const
{
    // A send waiting between retries still counts as on the wire, since drain lowers m_onWire only
    // after attempt returns.
    int total = m_onWire;
    for (const QList<PendingSend> &list : m_pending)
        total += int(list.size());
    return total;
}

void SendQueue::enqueue(PendingSend send)
{
    // Copied first, because send is moved from on the next line.
    const QString channelId = send.channelId;
    m_pending[channelId].append(std::move(send));
    if (m_draining.contains(channelId))
        return; // the running drain reaches it
    const quint64 drainId = ++m_nextDrain;
    // Marked before drain is called: a QCoro task starts running immediately, and a drain that
    // finished at once would otherwise leave a stale mark behind.
    m_draining.insert(channelId, drainId);
    drain(channelId, drainId);
}

void SendQueue::cancelAll()
{
    // Requests already sent are not aborted; their drains find an old generation on resuming and
    // drop the result. Clearing m_draining lets a later enqueue start a fresh drain.
    ++m_generation;
    m_pending.clear();
    m_draining.clear();
    m_onWire = 0;
}

QCoro::Task<> SendQueue::drain(QString channelId, quint64 drainId)
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    while (current(generation)) {
        // Looked up anew on each round, since the map may have changed during the await.
        auto it = m_pending.find(channelId);
        if (it == m_pending.end() || it->isEmpty())
            break;
        PendingSend next = it->takeFirst();
        ++m_onWire;
        const std::optional<SendOutcome> outcome = co_await attempt(std::move(next), generation);
        // Must come before the decrement: cancelAll has already zeroed m_onWire, and lowering it
        // again would make it negative.
        if (!guard.alive() || !current(generation))
            co_return; // cancelled (or the queue is gone): nothing more of this drain
        --m_onWire;
        if (outcome)
            emit outcomes(*outcome);
    }
    // The id check keeps a drain from removing a mark that belongs to a newer one for the same
    // channel.
    if (current(generation) && m_draining.value(channelId) == drainId)
        m_draining.remove(channelId);
}

QCoro::Task<std::optional<SendOutcome>> SendQueue::attempt(PendingSend send, quint64 generation)
{
    const LifetimeGuard guard(this);
    SendOutcome outcome{send.channelId, send.clientId, SendState::failed, std::nullopt, std::nullopt, std::nullopt};
    std::chrono::milliseconds backoff = kFirstBackoff;
    for (int attempt = 1;; ++attempt) {
        // Doubles as the retry decision: empty after the handlers means final. The wait happens
        // below because co_await is not allowed inside a catch block.
        std::optional<std::chrono::milliseconds> retryIn;
        try {
            ChatMessage message;
            if (send.forwardSourceId)
                message = co_await m_repository->forwardMessage(*send.forwardSourceId, send.channelId, send.text);
            else
                message = co_await m_repository->sendMessage(
                    send.channelId, send.clientId, send.replyTo, send.text, send.attachments, send.priority);
            if (!guard.alive() || !current(generation))
                co_return std::nullopt;
            outcome.state = SendState::sent;
            outcome.message = std::move(message);
            co_return outcome;
        } catch (const ApiFailure &failure) {
            outcome.failureMessage = failure.message();
            outcome.failureCode = failure.code();
            outcome.failureKind = failure.kind();
            // Forwards are never retried; their call carries no clientId, whereas each retry of a
            // normal send repeats the same one.
            if (!send.forwardSourceId && passing(failure.kind()) && attempt < kAttempts) {
                if (const auto after = failure.retryAfter())
                    retryIn = std::min<std::chrono::milliseconds>(*after, kRetryAfterCap);
                else
                    retryIn = backoff;
            }
        } catch (const std::exception &error) {
            // Not the service's answer: end this send, keep the conversation's queue going.
            qWarning().noquote()
                << QStringLiteral("[CHAT] send %1 ended: %2").arg(send.clientId, QString::fromUtf8(error.what()));
            outcome.failureMessage = QString::fromUtf8(error.what());
            // Clears what an earlier failed attempt may have stored, so the outcome describes this
            // last error only.
            outcome.failureCode = std::nullopt;
            outcome.failureKind = std::nullopt;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("[CHAT] send %1 ended by an unknown error").arg(send.clientId);
            outcome.failureMessage = std::nullopt;
            outcome.failureCode = std::nullopt;
            outcome.failureKind = std::nullopt;
        }
        if (!guard.alive() || !current(generation))
            co_return std::nullopt;
        if (!retryIn)
            co_return outcome;
        co_await m_wait(*retryIn);
        if (!guard.alive() || !current(generation))
            co_return std::nullopt;
        // Doubles even after a service-supplied delay: if the first wait used retryAfter, the next
        // default wait is twice kFirstBackoff.
        backoff *= 2;
    }
}

} // namespace vesk

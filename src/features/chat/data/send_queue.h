#pragma once

#include "core/api/api_failure.h"
#include "core/models/chat_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace vesk {

class ChatRepository;

// One message waiting to go out.
struct PendingSend {
    std::optional<QString> forwardSourceId; // set for a forward, sent once
    QString channelId;
    QString clientId; // the optimistic copy's id and the request's idempotency key
    QString text;
    std::optional<MessageQuote> replyTo;
    MessagePriority priority = MessagePriority::standard;
    QList<MessageAttachment> attachments;

    friend bool operator==(const PendingSend &, const PendingSend &) = default;
};

enum class SendState { sent, failed };

// What became of one send; listeners match it to their message by channel and client id.
struct SendOutcome {
    QString channelId;
    QString clientId;
    SendState state = SendState::failed;
    std::optional<ChatMessage> message; // the service's copy, when sent
    std::optional<QString> failureMessage;
    std::optional<QString> failureCode;
    std::optional<ApiFailureKind> failureKind; // when the service's answer ended it

    friend bool operator==(const SendOutcome &, const SendOutcome &) = default;
};

// Carries the messages written here to the service: one send at a time per conversation, in the
// order they were queued; conversations drain independently. Passing failures (network, time-out,
// server, rate limit) of ordinary sends are tried again, up to 4 attempts, waiting the answer's
// Retry-After (at most 60 s) or 1 s doubling. Every send ends in exactly one outcome, whatever
// went wrong, and the conversation's queue goes on. Shared by every chat holder; never touches
// the chat store.
class SendQueue : public QObject {
    Q_OBJECT
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int kAttempts = 4;
    static constexpr std::chrono::seconds kFirstBackoff{1};
    static constexpr std::chrono::seconds kRetryAfterCap{60};

    explicit SendQueue(ChatRepository *repository, QObject *parent = nullptr);
    ~SendQueue() override;

    // Queues `send` behind the others of its conversation and starts draining it. Returns at once.
    void enqueue(PendingSend send);
    // Sign-out: forgets every queued send, and sends on the wire are neither retried nor
    // reported, so nothing of one member goes out with another member's token.
    void cancelAll();
    // What the queue waits between attempts (a timer by default); tests pass a fake clock.
    void setWait(Wait wait);

    // Sends queued or on the wire.
    int inFlight() const;

signals:
    void outcomes(const vesk::SendOutcome &outcome);

private:
    QCoro::Task<> drain(QString channelId, quint64 drainId);
    QCoro::Task<std::optional<SendOutcome>> attempt(PendingSend send, quint64 generation);
    bool current(quint64 generation) const { return generation == m_generation; }

    ChatRepository *m_repository;
    Wait m_wait;
    QHash<QString, QList<PendingSend>> m_pending;
    QHash<QString, quint64> m_draining; // channel -> the drain that owns it
    quint64 m_nextDrain = 0;
    quint64 m_generation = 0;
    int m_onWire = 0;
};

// The time stamp of client identifiers: the current time in microseconds since the epoch, moved
// on past every stamp given out before, so two messages made in the same microsecond never share
// an identifier (nor an idempotency key). `count` reserves that many consecutive stamps and
// answers the first.
qint64 clientStampMicros(int count = 1);
// A composed message's identifier: the conversation id, "-" and a fresh stamp.
QString nextClientId(const QString &channelId);

} // namespace vesk

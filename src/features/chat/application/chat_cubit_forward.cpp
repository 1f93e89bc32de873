// The chat state holder's forwarding: copies placed at once in the chosen conversations, and
// for the forward dialog, the service's answer to each copy.
#include "core/async/completion.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/send_queue.h"

namespace vesk {

// Copies one message of the selected conversation into the chosen conversations. Both entry points
// end in placeForwardCopies, which writes the copies to the store, hands them to the send queue
// when there is one, publishes once and returns each copy's client id with its target.
// forwardMessage answers with the number of copies placed. forwardAndReport listens to the queue
// before placing, matches outcomes to those ids and waits until each copy is answered or the
// patience runs out.
int ChatCubit::forwardMessage(const QString &messageId, const QString &comment, const QStringList &targets)
{
    const std::optional<QString> selected = state().selectedId;
    if (!selected || targets.isEmpty() || isClosed())
        return 0;
    const std::optional<ChatMessage> source = findMessage(*selected, messageId);
    // With a queue the copy is sent by naming its source's id, so the source must be one the
    // service has accepted. Without a queue any source will do.
    if (!source || (m_sendQueue && source->delivery != MessageDelivery::sent))
        return 0;
    return int(placeForwardCopies(*source, comment, targets).size());
}

QHash<QString, QString> ChatCubit::placeForwardCopies(
    const ChatMessage &source, const QString &comment, const QStringList &targets)
{
    const qint64 micros = clientStampMicros(int(targets.size()));
    const QString label = chat::timeLabel(QDateTime::currentDateTime());
    const QString note = comment.trimmed();
    const MessageDelivery delivery = m_sendQueue ? MessageDelivery::pending : MessageDelivery::sent;
    QHash<QString, QString> copies;
    QStringList known;
    for (const QString &target : targets) {
        std::optional<Conversation> conversation = m_store->find(target);
        if (!conversation || known.contains(target))
            continue;
        ChatMessage copy;
        // The number grows with the copies placed, not with the targets given: from 5000, targets
        // a, an unknown one and b give a-fwd-5000 and b-fwd-5001.
        copy.id = target + QStringLiteral("-fwd-") + QString::number(micros + known.size());
        copy.author = m_me;
        copy.text = source.text;
        copy.timeLabel = label;
        copy.forwardedFrom = source.author.name;
        copy.attachments = source.attachments;
        copy.delivery = delivery;
        m_store->append(target, copy);
        if (m_sendQueue) {
            // Must come before pousserAuService, which looks the source up by the copy's id to
            // queue it as a forward.
            m_store->rememberForwardSource(copy.id, source.id);
            pousserAuService(target, copy);
        }
        // The note follows as a message of its own. It has no recorded source, so it goes as plain
        // text, and its id is not in the returned map, so its answer is not counted.
        if (!note.isEmpty()) {
            ChatMessage extra = copy;
            extra.id = copy.id + QStringLiteral("-note");
            extra.text = note;
            extra.attachments.clear();
            extra.forwardedFrom.reset();
            m_store->append(target, extra);
            pousserAuService(target, extra);
        }
        conversation->preview = QStringLiteral("You: ") + (note.isEmpty() ? source.text : note);
        conversation->timeLabel = label;
        m_store->replace(*conversation);
        m_store->moveToTop(target);
        known.append(target);
        copies.insert(copy.id, target);
    }
    if (copies.isEmpty())
        return copies;
    publish([&](ChatState &s) {
        s.conversations = m_store->conversations();
        for (const QString &target : std::as_const(known))
            s.messages.insert(target, m_store->messagesOf(target));
    });
    return copies;
}

QCoro::Task<ForwardReport> ChatCubit::forwardAndReport(
    QString messageId, QString comment, QStringList targets, std::chrono::milliseconds patience)
{
    ForwardReport report;
    const std::optional<QString> selected = state().selectedId;
    if (!selected || targets.isEmpty() || isClosed())
        co_return report;
    const std::optional<ChatMessage> source = findMessage(*selected, messageId);
    if (!source)
        co_return report;
    if (m_sendQueue && source->delivery != MessageDelivery::sent) {
        report.notYetSent = true;
        co_return report;
    }

    // The copies' answers, gathered from the queue's outcomes as they come. Outcomes that come
    // while the copies are being placed are kept until their ids are known.
    struct Answers {
        bool placed = false;
        QList<SendOutcome> early;
        QHash<QString, QString> waiting; // client id -> target
        int reached = 0;
        // The first failure's message; an empty string still means that a copy failed.
        std::optional<QString> failure;
        Completion<> done;

        void take(const SendOutcome &outcome)
        {
            // Outcomes of other sends, of notes, or repeated for the same copy find no entry here,
            // so a copy counts once.
            if (!waiting.remove(outcome.clientId))
                return;
            if (outcome.state == SendState::sent)
                ++reached;
            else if (!failure)
                failure = outcome.failureMessage.value_or(QString());
            if (waiting.isEmpty())
                done.complete();
        }
    };
    const auto answers = std::make_shared<Answers>();
    QMetaObject::Connection listening;
    if (m_sendQueue) {
        // Connected before the copies are placed, since an outcome that came during placing would
        // otherwise be lost.
        listening = connect(m_sendQueue, &SendQueue::outcomes, this, [answers](const SendOutcome &outcome) {
            if (answers->placed)
                answers->take(outcome);
            else
                answers->early.append(outcome);
        });
    }
    const QHash<QString, QString> copies = placeForwardCopies(*source, comment, targets);
    report.attempted = int(copies.size());
    if (!m_sendQueue || copies.isEmpty()) {
        disconnect(listening);
        report.reached = report.attempted;
        co_return report;
    }
    answers->waiting = copies;
    answers->placed = true;
    for (const SendOutcome &outcome : std::exchange(answers->early, {}))
        answers->take(outcome);

    const LifetimeGuard guard(this);
    co_await answers->done.wait(patience);
    // The static form needs no living holder, so it can run ahead of the guard check.
    QObject::disconnect(listening);
    if (!guard.alive())
        co_return report;
    // After a timeout this holds what came in time: of 3 copies with 2 sent and 1 silent,
    // attempted is 3, reached 2, and there is no failure.
    report.reached = answers->reached;
    report.failure = answers->failure;
    co_return report;
}

} // namespace vesk

// The meeting's chat: the channel's conversation, its live events and the member's messages.
#include "core/api/json_read.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/send_queue.h"
#include "meeting_cubit.h"

#include <QLocale>

namespace vesk::meeting {

namespace {

// Builds the row shown before any answer comes back. The caller's own id stands in for the message
// id, so a later outcome or echo that carries the same id can find the row.
ChatMessage optimistic(const QString &id, const Person &me, const QString &text, MessageDelivery delivery)
{
    ChatMessage message;
    message.id = id;
    message.author = me;
    message.text = text;
    message.timeLabel = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    message.delivery = delivery;
    return message;
}

} // namespace

// Can run again for the same holder: both connections are dropped before being made anew, so an
// outcome or event is not handled twice. The channel id is taken by value because the coroutine
// and its lambdas need it after the caller has gone on.
QCoro::Task<> MeetingCubit::ouvrirLaConversation(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!m_options.chatRepository || !guard.alive())
        co_return;
    QObject::disconnect(m_sendConnection);
    if (m_options.sendQueue) {
        m_sendConnection = QObject::connect(
            m_options.sendQueue, &SendQueue::outcomes, this, [this, channelId](const SendOutcome &outcome) {
                // The queue can report on other conversations too; only this channel's outcomes
                // touch the meeting's rows.
                if (outcome.channelId == channelId)
                    appliquerIssueEnvoi(outcome);
            });
    }
    // The channel is followed before its history is read: a message written between the two
    // comes through the link and is kept beside the history, instead of falling between them.
    m_chatArrivals.emplace();
    if (m_options.events) {
        // The link watches one channel: remember the chat page's, to give it back at the end.
        if (!m_chatWatched) {
            const auto *stomp = qobject_cast<const StompVeskEventStream *>(m_options.events);
            m_watchedBefore = stomp ? stomp->watchedChannel() : std::nullopt;
        }
        m_options.events->watch(channelId);
        m_chatWatched = channelId;
        QObject::disconnect(m_chatConnection);
        m_chatConnection = QObject::connect(
            m_options.events, &VeskEventStream::events, this, [this, channelId](const VeskEvent &event) {
                if (event.channelId == channelId)
                    appliquerEvenementDuCanal(event);
            });
    }
    // Stays empty when the read fails. The messages already shown are then left as they are, and
    // the chat opens for sending all the same.
    std::optional<QList<ChatMessage>> history;
    try {
        history = co_await m_options.chatRepository->fetchMessages(channelId);
    } catch (const ApiFailure &) {
    }
    // The holder may have been closed or destroyed during the wait, so no member is touched before
    // this check.
    if (!guard.alive())
        co_return;
    const QSet<QString> arrivals = m_chatArrivals.value_or(QSet<QString>());
    m_chatArrivals.reset();
    if (history) {
        // History comes first, then the shown rows it cannot know: those pending or failed, and
        // those that came through the link during the read. With history [a, b] and rows [b sent,
        // c arrived, p pending], the result is [a, b, c, p]. A sent row that is neither in the
        // history nor among the arrivals goes away.
        update([&history, &arrivals](MeetingState &s) {
            QList<ChatMessage> merged = *history;
            const auto inHistory = [&history](const QString &id) {
                return std::any_of(
                    history->cbegin(), history->cend(), [&id](const ChatMessage &m) { return m.id == id; });
            };
            for (const ChatMessage &m : std::as_const(s.chatMessages)) {
                if (m.delivery != MessageDelivery::sent || (arrivals.contains(m.id) && !inHistory(m.id)))
                    merged << m;
            }
            s.chatMessages = merged;
        });
    }
    // Opened before the held messages leave. They go straight to the queue, not through
    // envoyerDansLeCanal, which would add a second row for each.
    m_chatOpen = m_options.sendQueue != nullptr;
    // Messages typed before the channel was known go out now, in their order.
    const QList<ChatMessage> waiting = std::exchange(m_chatWaiting, {});
    for (const ChatMessage &message : waiting)
        envoyerLeMessage(message);
}

// Marks the rows of the held messages as failed, matched by id. The waiting list is emptied at the
// same time, so a later opening of the conversation does not send them.
void MeetingCubit::nonEnvoyes()
{
    // Shown as not sent, never dropped.
    const QList<ChatMessage> waiting = std::exchange(m_chatWaiting, {});
    if (waiting.isEmpty())
        return;
    update([&waiting](MeetingState &s) {
        for (ChatMessage &message : s.chatMessages) {
            const bool held = std::any_of(
                waiting.cbegin(), waiting.cend(), [&message](const ChatMessage &m) { return m.id == message.id; });
            if (held)
                message.delivery = MessageDelivery::failed;
        }
    });
}

// Safe to call twice: the watched channel is cleared at the end, so a second call stops at the
// check and does not move the link again.
void MeetingCubit::rendreLeCanalSuivi()
{
    QObject::disconnect(m_chatConnection);
    QObject::disconnect(m_sendConnection);
    if (!m_options.events || !m_chatWatched)
        return;
    const auto *stomp = qobject_cast<const StompVeskEventStream *>(m_options.events);
    // Only when nobody else changed it meanwhile.
    if (!stomp || stomp->watchedChannel() == m_chatWatched)
        m_options.events->watch(m_watchedBefore);
    m_chatWatched.reset();
}

void MeetingCubit::appliquerEvenementDuCanal(const VeskEvent &event)
{
    // Handlers below dereference the event's data, so an event without any stops here.
    if (isClosed() || !event.data)
        return;
    switch (event.type) {
    case VeskEventType::messageCreated:
    case VeskEventType::messageEdited: appliquerMessageDuCanal(*event.data); return;
    case VeskEventType::messageDeleted: {
        // The deleted message's id is read from "messageId", then from "id"; with neither, nothing
        // is removed.
        QString id = json::textForm(event.data->value(QLatin1String("messageId")));
        if (id.isEmpty())
            id = json::textForm(event.data->value(QLatin1String("id")));
        if (!id.isEmpty())
            update([&id](MeetingState &s) {
                s.chatMessages.removeIf([&id](const ChatMessage &m) { return m.id == id; });
            });
        return;
    }
    case VeskEventType::conversationUpdated:
        if (json::text(*event.data, QLatin1String("change")) == QLatin1String("permissions"))
            releverLesDroits();
        return;
    case VeskEventType::lobbyWaiting:
    case VeskEventType::lobbyAdmitted:
    // The event only triggers a fresh reading of the lobby; its own content is not applied. The
    // task is not waited for.
    case VeskEventType::lobbyDenied: releverLaSalleDAttente(); return;
    default: return;
    }
}

// Serves both new and edited messages: a known id is replaced in place, an unknown one is added at
// the end. The chat repository is used unchecked because the events are connected only once
// ouvrirLaConversation has found one.
void MeetingCubit::appliquerMessageDuCanal(const QJsonObject &data)
{
    const std::optional<ChatMessage> decoded = m_options.chatRepository->decodeMessage(data);
    if (!decoded || decoded->id.isEmpty())
        return;
    QString clientId = json::textForm(data.value(QLatin1String("clientId")));
    if (clientId.isEmpty())
        clientId = json::textForm(data.value(QLatin1String("idempotencyKey")));
    const QString me = state().person.id;
    // Recorded only while the history is being read, so that the merge can keep this message if
    // the history lacks it.
    if (m_chatArrivals)
        m_chatArrivals->insert(decoded->id);
    update([&](MeetingState &s) {
        // The member's own message comes back under the service's id while its pending row still
        // bears the client id. Removing that row first keeps the message from showing twice.
        if (!clientId.isEmpty())
            s.chatMessages.removeIf([&clientId](const ChatMessage &m) { return m.id == clientId; });
        const auto at = std::find_if(s.chatMessages.begin(), s.chatMessages.end(),
            [&decoded](const ChatMessage &m) { return m.id == decoded->id; });
        if (at != s.chatMessages.end())
            *at = *decoded;
        else
            s.chatMessages << *decoded;
        // Once raised, the mark is not lowered here. The member's own messages and those arriving
        // with the chat panel open do not raise it.
        s.hasUnreadChat = s.hasUnreadChat || (decoded->author.id != me && s.panel != MeetingSidePanel::chat);
    });
}

void MeetingCubit::sendChatMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || isClosed())
        return;
    // Without a live call nothing is sent: the row is added as already sent, numbered from the
    // list's size, so the first one in an empty chat is "meeting-1".
    if (!state().live) {
        const QString id = QStringLiteral("meeting-%1").arg(state().chatMessages.size() + 1);
        const ChatMessage message = optimistic(id, state().person, trimmed, MessageDelivery::sent);
        update([&message](MeetingState &s) { s.chatMessages << message; });
        return;
    }
    envoyerDansLeCanal(trimmed);
}

void MeetingCubit::envoyerDansLeCanal(const QString &text)
{
    if (!m_options.sendQueue)
        return;
    // The milliseconds are multiplied by 1000 to leave room for the counter, so two messages typed
    // in the same millisecond get different ids: at 5000 ms, counters 0 and 1 give 5000000 and
    // 5000001.
    const QString clientId = QStringLiteral("meeting-%1").arg(now().toMSecsSinceEpoch() * 1000 + m_chatSequence++);
    const ChatMessage message = optimistic(clientId, state().person, text, MessageDelivery::pending);
    update([&message](MeetingState &s) { s.chatMessages << message; });
    // Typed before the meeting's channel is known: shown pending, and sent once it is.
    if (!state().channelId || !m_chatOpen || !m_chatWaiting.isEmpty()) {
        m_chatWaiting << message;
        return;
    }
    envoyerLeMessage(message);
}

void MeetingCubit::envoyerLeMessage(const ChatMessage &message)
{
    PendingSend send;
    send.channelId = state().channelId.value_or(QString());
    // The row's id travels as the client id; appliquerIssueEnvoi looks for it when the outcome
    // comes back.
    send.clientId = message.id;
    send.text = message.text;
    m_options.sendQueue->enqueue(send);
}

void MeetingCubit::appliquerIssueEnvoi(const SendOutcome &outcome)
{
    if (isClosed())
        return;
    update([&outcome](MeetingState &s) {
        // The position is taken before anything is removed, so the confirmed message can return to
        // the same place. When no row matches, it equals the list's size.
        const qsizetype at = std::find_if(s.chatMessages.cbegin(), s.chatMessages.cend(),
                                 [&outcome](const ChatMessage &m) { return m.id == outcome.clientId; })
            - s.chatMessages.cbegin();
        const bool present = at < s.chatMessages.size();
        if (outcome.state == SendState::failed) {
            if (present)
                s.chatMessages[at].delivery = MessageDelivery::failed;
            return;
        }
        // An outcome that is neither a failure nor carries a message leaves the row as it stands.
        if (!outcome.message)
            return;
        const QString id = outcome.message->id;
        // Removes the pending row and any copy the link already delivered. With [x, c1, m9], where
        // c1 is confirmed as m9, the position is 1, [x] remains and the result is [x, m9]. With
        // [m9, c1] both rows go, so position 1 is past the end and is brought back to 0.
        s.chatMessages.removeIf(
            [&outcome, &id](const ChatMessage &m) { return m.id == outcome.clientId || m.id == id; });
        if (present)
            s.chatMessages.insert(std::min(at, s.chatMessages.size()), *outcome.message);
        else
            s.chatMessages << *outcome.message;
    });
}

} // namespace vesk::meeting

// Posts, side chat and reactions of the teams state holder: optimistic with the chat service,
// local without it.
#include "core/api/api_failure.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/teams/application/teams_cubit.h"

#include <QDateTime>
#include <QLocale>

namespace vesk {

QString TeamsCubit::nextMessageId()
{
    ++m_messageCounter;
    // Without the service the id only has to differ within this object: "local-1", "local-2" and
    // so on.
    if (!m_chat)
        return QStringLiteral("local-%1").arg(m_messageCounter);
    // The counter keeps two messages of the same microsecond apart.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The clock counts milliseconds, so the last three digits of the time are zeros: the third
    // message, made at 1234 ms, is "teams-1234000-3".
    return QStringLiteral("teams-%1-%2").arg(micros).arg(m_messageCounter);
}

ChatMessage TeamsCubit::newMessage(
    const QString &id, const QString &text, const std::optional<MessageQuote> &replyTo, MessageDelivery delivery) const
{
    ChatMessage message;
    message.id = id;
    if (m_me) {
        message.author = *m_me;
    } else {
        // Without a known member the message still has to show as one's own, hence the fixed id
        // and isMe.
        message.author.id = QStringLiteral("me");
        message.author.isMe = true;
    }
    message.text = text;
    // The locale is fixed, so the label does not follow the system's language: 14:05 reads "2:05
    // PM" everywhere.
    message.timeLabel = QLocale(QLocale::English, QLocale::UnitedStates)
                            .toString(QDateTime::currentDateTime(), QStringLiteral("M/d, h:mm AP"));
    message.replyTo = replyTo;
    message.delivery = delivery;
    return message;
}

void TeamsCubit::replaceMessage(const QString &messageId, const std::function<ChatMessage(const ChatMessage &)> &change)
{
    TeamsState next = state();
    bool found = false;
    for (ChatMessage &message : next.sideChatMessages) {
        if (message.id == messageId) {
            message = change(message);
            found = true;
        }
    }
    // Nothing is published for an id no longer in the list. An answer that comes after
    // selectChannel has emptied the messages is thus dropped quietly.
    if (found)
        publish(next);
}

QCoro::Task<> TeamsCubit::sendSideChatMessage(QString text, std::optional<MessageQuote> replyTo)
{
    const LifetimeGuard guard(this);
    const QString trimmed = text.trimmed();
    if (!m_chat) {
        if (trimmed.isEmpty())
            co_return;
        TeamsState next = state();
        next.sideChatMessages.append(newMessage(nextMessageId(), trimmed, replyTo, MessageDelivery::sent));
        publish(next);
        co_return;
    }
    if (trimmed.isEmpty() || !state().selectedChannelId)
        co_return;
    // Copied before the wait, because the selection may change; the message belongs to the channel
    // it was written in.
    const QString channelId = *state().selectedChannelId;
    // This id goes into the pending message and into the request, and is how the answer or the
    // refusal finds that message again.
    const QString id = nextMessageId();
    TeamsState next = state();
    next.sideChatMessages.append(newMessage(id, trimmed, replyTo, MessageDelivery::pending));
    publish(next);

    std::optional<ApiFailure> failure;
    try {
        const ChatMessage sent = co_await m_chat->sendMessage(channelId, id, replyTo, trimmed);
        if (!guard.alive())
            co_return;
        // The whole pending message gives way to the service's own, including its delivery state.
        replaceMessage(id, [&](const ChatMessage &) { return sent; });
        co_return;
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    if (!guard.alive())
        co_return;
    // A refused message stays in the list, marked as failed, so its text is not lost.
    replaceMessage(id, [](const ChatMessage &message) {
        ChatMessage failed = message;
        failed.delivery = MessageDelivery::failed;
        return failed;
    });
    // A code that means the channel cannot be written in becomes the write block; other refusals
    // become the failure message. One refusal never sets both.
    if (const std::optional<ChatWriteBlock> block = writeBlockFromCode(failure->code()))
        setWriteBlock(block);
    else
        reportFailure(*failure);
}

QCoro::Task<> TeamsCubit::replyToPost(ChatMessage message, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // A reply is an ordinary side chat message that quotes the post, so it takes the same pending,
    // sent or failed path.
    co_await sendSideChatMessage(trimmed, MessageQuote::of(message));
}

QCoro::Task<> TeamsCubit::toggleReaction(QString messageId, QString emoji)
{
    const LifetimeGuard guard(this);
    const auto current = std::find_if(state().sideChatMessages.cbegin(), state().sideChatMessages.cend(),
        [&](const ChatMessage &m) { return m.id == messageId; });
    if (current == state().sideChatMessages.cend())
        co_return;
    // A copy, taken before anything is published: `current` points into the state, which
    // setReactions replaces.
    QList<Reaction> reactions = current->reactions;
    const auto ofEmoji = [&](QList<Reaction> &list) {
        return std::find_if(list.begin(), list.end(), [&](const Reaction &r) { return r.emoji == emoji; });
    };
    // What this toggle changes: the emoji's reaction before it, absent when there was none.
    std::optional<Reaction> before;
    qsizetype beforeAt = reactions.size();
    if (const auto it = ofEmoji(reactions); it != reactions.end()) {
        before = *it;
        beforeAt = it - reactions.begin();
    }
    const auto setReactions = [&](QList<Reaction> list) {
        replaceMessage(messageId, [&](const ChatMessage &message) {
            ChatMessage changed = message;
            changed.reactions = list;
            return changed;
        });
    };

    // Without the service or a selected channel nothing is sent: the count goes up by one, or the
    // emoji starts at 1, and `mine` is left alone.
    if (!m_chat || !state().selectedChannelId) {
        if (const auto it = ofEmoji(reactions); it != reactions.end())
            ++it->count;
        else
            reactions.append(Reaction{emoji, 1, false});
        setReactions(reactions);
        co_return;
    }
    // Fixed before the list is edited, since it also decides further down whether to send a
    // removal or an addition.
    const bool mine = before && before->mine;
    if (mine) {
        const auto it = ofEmoji(reactions);
        // A count of 3 with mine becomes 2 without it; a count of 1 takes the entry away, so no
        // emoji shows with zero.
        if (it->count > 1) {
            --it->count;
            it->mine = false;
        } else {
            reactions.erase(it);
        }
    } else if (const auto it = ofEmoji(reactions); it != reactions.end()) {
        ++it->count;
        it->mine = true;
    } else {
        reactions.append(Reaction{emoji, 1, true});
    }
    setReactions(reactions);

    std::optional<ApiFailure> failure;
    try {
        if (mine)
            co_await m_chat->removeReaction(messageId, emoji);
        else
            co_await m_chat->addReaction(messageId, emoji);
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    if (!failure || !guard.alive())
        co_return;
    // Only this emoji goes back to what it was: a toggle of another emoji that succeeded
    // meanwhile stays.
    replaceMessage(messageId, [&](const ChatMessage &message) {
        ChatMessage restored = message;
        auto it = std::find_if(
            restored.reactions.begin(), restored.reactions.end(), [&](const Reaction &r) { return r.emoji == emoji; });
        // Three cases: an entry still there gets its old count and mark back, an erased one
        // returns to its old place, and one this toggle added is erased. The place is capped at
        // the list's length: an entry from position 2 goes to position 1 if a single reaction is
        // left.
        if (before && it != restored.reactions.end())
            *it = *before;
        else if (before)
            restored.reactions.insert(std::min(beforeAt, restored.reactions.size()), *before);
        else if (it != restored.reactions.end())
            restored.reactions.erase(it);
        return restored;
    });
    reportFailure(*failure);
}

} // namespace vesk

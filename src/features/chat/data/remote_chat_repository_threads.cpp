/*
 * Carries thread, poll, scheduled message and draft operations between the API and the chat model.
 * Failure handling comes in two styles that callers must know apart: thread calls, saveDraft,
 * deleteDraft and fetchScheduledMessagesOrFail do not catch an ApiFailure, while poll calls and
 * the remaining draft and scheduling calls turn it into a bool, nullopt or an empty list, mostly
 * through chat::neutralAnswer. Methods that need the repository again after an await, to reach
 * reader() or messageWithAuthors, hold a LifetimeGuard and check it first; the others only work on
 * locals once the answer is in.
 */
#include "features/chat/data/remote_chat_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/api/json_time.h"
#include "core/state/lifetime_guard.h"
#include "core/text/text_cut.h"
#include "features/chat/data/neutral_answer.h"

#include <QJsonArray>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

} // namespace

// ---- Threads, polls, scheduled messages and drafts -----------------------------------------

QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchThread(QString channelId, QString rootId)
{
    // The path is built outside any catch or neutralAnswer wrapper, so an exception from building
    // it or from messagesAt goes to the caller.
    const QString path = requiredApiPath(u"/channels/%1/messages/%2/thread", {channelId, rootId});
    co_return co_await messagesAt(path, QueryParams(), false);
}

// Posts the reply and turns the returned message object into a ChatMessage by way of
// messageWithAuthors. Failures propagate, so the caller can decide whether to try again with the
// same idempotencyKey.
QCoro::Task<ChatMessage> RemoteChatRepository::replyInThread(
    QString channelId, QString rootId, QString idempotencyKey, QString text)
{
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/channels/%1/messages/%2/thread/messages", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("body"), text}};
    // The optional is engaged even when the key is an empty string; this method never posts
    // without an idempotency argument.
    const std::optional<QString> idempotency = idempotencyKey;
    const QJsonObject answer = co_await m_client.postJson(path, body, idempotency);
    // messageWithAuthors is a member call, so the repository must be known to be alive before it
    // is made.
    throwIfGone(guard);
    co_return co_await messageWithAuthors(answer);
}

QCoro::Task<ChatThread> RemoteChatRepository::renameThread(QString channelId, QString rootId, QString name)
{
    const QString path = requiredApiPath(u"/channels/%1/threads/%2", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("name"), name}};
    // No LifetimeGuard is needed here: after the await only the local answer is used, through a
    // static conversion.
    const QJsonObject answer = co_await m_client.putJson(path, body);
    co_return ChatThread::fromJson(answer);
}

// Sends the level in the form given by threadNotificationWireLevel, and returns the thread as the
// service describes it after the change rather than a locally patched copy.
QCoro::Task<ChatThread> RemoteChatRepository::setThreadNotification(
    QString channelId, QString rootId, ThreadNotificationLevel level)
{
    const QString path = requiredApiPath(u"/channels/%1/threads/%2/notify", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("level"), threadNotificationWireLevel(level)}};
    const QJsonObject answer = co_await m_client.postJson(path, body);
    co_return ChatThread::fromJson(answer);
}

// Shared loader behind recentThreads and subscribedThreads, which differ only in path. It does no
// filtering or sorting, and errors pass through to both callers.
QCoro::Task<QList<ChatThread>> RemoteChatRepository::threads(QString path)
{
    const QList<QJsonObject> entries = co_await m_client.getJsonList(path);
    QList<ChatThread> threads;
    threads.reserve(entries.size());
    for (const QJsonObject &entry : entries)
        threads.append(ChatThread::fromJson(entry));
    co_return threads;
}

QCoro::Task<QList<ChatThread>> RemoteChatRepository::recentThreads(QString channelId)
{
    const QString path = requiredApiPath(u"/channels/%1/threads/recent", {channelId});
    co_return co_await threads(path);
}

QCoro::Task<QList<ChatThread>> RemoteChatRepository::subscribedThreads()
{
    co_return co_await threads(QStringLiteral("/me/vesk/subscribed-threads"));
}

// nullopt means the polls could not be fetched; an empty list means the channel has none.
QCoro::Task<std::optional<QList<Poll>>> RemoteChatRepository::fetchPolls(QString channelId)
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        const QString path = requiredApiPath(u"/channels/%1/polls", {channelId});
        co_return co_await m_client.getJsonList(path);
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QList<QJsonObject> &entries = *answered;
    // The early return above touches no member, so the check is only needed here, before reader()
    // is called.
    throwIfGone(guard);
    const chat::ChatReader read = reader();
    QList<Poll> polls;
    for (const QJsonObject &entry : std::as_const(entries))
        polls.append(read.sondage(entry));
    co_return polls;
}

// Reports success alone; the created poll in the answer is discarded, so a caller that wants it
// has to fetch the polls again. Question and options are sent as given, with no check for blanks,
// duplicates or a minimum number of options.
QCoro::Task<bool> RemoteChatRepository::createPoll(QString channelId, QString question, QStringList options)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/polls", {channelId});
        // multiChoice and anonymous are fixed to false: this method offers no way to create other
        // kinds of poll.
        const QJsonObject body{{QStringLiteral("question"), question},
            {QStringLiteral("options"), QJsonArray::fromStringList(options)}, {QStringLiteral("multiChoice"), false},
            {QStringLiteral("anonymous"), false}};
        co_await m_client.postJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Sends the complete list of chosen option ids in one request. An empty list is still posted, as
// an empty array; withdrawing a vote is the separate unvotePoll, a DELETE on the same path.
QCoro::Task<bool> RemoteChatRepository::votePoll(QString pollId, QStringList optionIds)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/polls/%1/vote", {pollId});
        const QJsonObject body{{QStringLiteral("optionIds"), QJsonArray::fromStringList(optionIds)}};
        co_await m_client.postJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<bool> RemoteChatRepository::unvotePoll(QString pollId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/polls/%1/vote", {pollId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<std::optional<Poll>> RemoteChatRepository::closePoll(QString pollId)
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/polls/%1/close", {pollId});
        // The endpoint needs no input, but postJson takes a body, so an empty object is sent.
        co_return co_await m_client.postJson(path, QJsonObject());
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    throwIfGone(guard);
    // The result is built from the service's answer, so it reflects the poll as returned on
    // closing and not an earlier local copy.
    co_return reader().sondage(answer);
}

QCoro::Task<bool> RemoteChatRepository::deletePoll(QString pollId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/polls/%1", {pollId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Lists scheduled messages that are still waiting and lets an ApiFailure through, for callers that
// must tell "none pending" from "could not load". fetchScheduledMessages is the forgiving variant.
QCoro::Task<QList<ScheduledMessage>> RemoteChatRepository::fetchScheduledMessagesOrFail()
{
    const QList<QJsonObject> entries = co_await m_client.getJsonList(QStringLiteral("/me/vesk/scheduled-messages"));
    QList<ScheduledMessage> pending;
    for (const QJsonObject &entry : entries) {
        const QJsonValue dispatched = entry.value(key("dispatchedAt"));
        const QJsonValue cancelled = entry.value(key("cancelledAt"));
        // Absent and null both mean "has not happened". An entry with dispatchedAt null and no
        // cancelledAt is kept; one with any non-null value in either field is skipped.
        if ((!dispatched.isUndefined() && !dispatched.isNull()) || (!cancelled.isUndefined() && !cancelled.isNull()))
            continue;
        const std::optional<QDateTime> when = json::instant(QJsonValue(textOf(entry, "scheduledFor")));
        // ScheduledMessage needs a concrete time, so an entry whose scheduledFor is missing or
        // unreadable is left out instead of failing the whole list.
        if (!when)
            continue;
        pending.append(ScheduledMessage{textOf(entry, "id"), textOf(entry, "channelId"), textOf(entry, "body"), *when,
            optionalTextOf(entry, "lastError")});
    }
    co_return pending;
}

QCoro::Task<QList<ScheduledMessage>> RemoteChatRepository::fetchScheduledMessages()
{
    // Only ApiFailure is absorbed, after which control falls through to the empty list below; any
    // other exception still reaches the caller.
    try {
        co_return co_await fetchScheduledMessagesOrFail();
    } catch (const ApiFailure &) {
    }
    co_return QList<ScheduledMessage>();
}

// The time goes through json::isoUtc before it is sent. Nothing here checks that it lies in the
// future.
QCoro::Task<bool> RemoteChatRepository::scheduleMessage(QString channelId, QString text, QDateTime at)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/scheduled-messages", {channelId});
        const QJsonObject body{{QStringLiteral("body"), text}, {QStringLiteral("scheduledFor"), json::isoUtc(at)}};
        co_await m_client.postJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Changes the text only: the patch carries no scheduledFor, so a new time cannot be set through
// this call.
QCoro::Task<bool> RemoteChatRepository::editScheduledMessage(QString scheduledId, QString text)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/scheduled-messages/%1", {scheduledId});
        const QJsonObject body{{QStringLiteral("body"), text}};
        co_await m_client.patchJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<bool> RemoteChatRepository::cancelScheduledMessage(QString scheduledId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/scheduled-messages/%1", {scheduledId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

// nullopt covers both a request without an answer and a draft with an empty body, so callers
// cannot tell them apart. A body of spaces is still returned here, although myDrafts filters such
// drafts out.
QCoro::Task<std::optional<QString>> RemoteChatRepository::fetchDraft(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/draft", {channelId});
        co_return co_await m_client.getJson(path);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    const QString body = textOf(answer, "body");
    if (body.isEmpty())
        co_return std::nullopt;
    co_return body;
}

// Unlike fetchDraft, this does not swallow failures: an ApiFailure reaches the caller, who can
// then know that the text was not stored.
QCoro::Task<> RemoteChatRepository::saveDraft(QString channelId, QString text)
{
    const QString path = requiredApiPath(u"/channels/%1/draft", {channelId});
    // The text is limited to kDraftLimit before sending, so a long draft may come back from
    // fetchDraft shorter than what was passed in.
    const QJsonObject body{{QStringLiteral("body"), cutOnWholeCharacters(text, kDraftLimit)}};
    co_await m_client.putJson(path, body);
}

QCoro::Task<> RemoteChatRepository::deleteDraft(QString channelId)
{
    const QString path = requiredApiPath(u"/channels/%1/draft", {channelId});
    co_await m_client.deleteRequest(path);
}

// Returns drafts across channels, or nullopt when there was no answer.
QCoro::Task<std::optional<QList<ChatDraft>>> RemoteChatRepository::myDrafts()
{
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        co_return co_await m_client.getJsonList(QStringLiteral("/me/drafts"));
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QList<QJsonObject> &entries = *answered;
    QList<ChatDraft> drafts;
    for (const QJsonObject &entry : std::as_const(entries)) {
        ChatDraft draft = ChatDraft::fromJson(entry);
        // The trimmed copy serves only for the test; a draft that is kept retains its original
        // leading and trailing spaces.
        if (!draft.body.trimmed().isEmpty())
            drafts.append(draft);
    }
    co_return drafts;
}

} // namespace vesk

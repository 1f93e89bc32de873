/*
 * Loads, sends and changes chat messages over the service's HTTP API, along with their reactions,
 * pins, bookmarks, read receipts, reminders and attachment contents. Reads that show people follow
 * one order: fetch the JSON, collect the user ids, await resoudre, then build results through
 * reader(). A LifetimeGuard is checked after awaits that are followed by more use of the
 * repository. Core operations such as sending or editing let ApiFailure reach the caller, while
 * secondary ones go through chat::neutralAnswer and report failure as false, nullopt or an empty
 * result. Attachment bytes are kept in the m_attachments cache.
 */
#include "features/chat/data/remote_chat_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/api/json_time.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/neutral_answer.h"

#include <QJsonArray>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

} // namespace

// ---- Messages ------------------------------------------------------------------------------

QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchMessages(QString channelId)
{
    QueryParams query{{QStringLiteral("limit"), kMessagePage}};
    co_return co_await fetchPage(std::move(channelId), std::move(query));
}

// Takes the query from the caller, so different page requests can share the channel's message
// path; quotes are always requested here.
QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchPage(QString channelId, QueryParams query)
{
    const QString path = requiredApiPath(u"/channels/%1/messages", {channelId});
    co_return co_await messagesAt(path, std::move(query), true);
}

// Common reader for message lists at a given path. The authors of the whole page are gathered
// first and resolved in one call, before reader() turns the entries into messages. Failures are
// thrown, not turned into an empty list.
QCoro::Task<QList<ChatMessage>> RemoteChatRepository::messagesAt(QString path, QueryParams query, bool withQuotes)
{
    const LifetimeGuard guard(this);
    const QJsonObject answer = co_await m_client.getJson(path, query);
    throwIfGone(guard);
    const QJsonValue list = answer.value(key("messages"));
    // A missing or non-array "messages" is an error, so a broken answer cannot pass for an empty
    // channel.
    if (!list.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    const QList<QJsonObject> entries = json::objects(list.toArray());
    QStringList authors;
    for (const QJsonObject &entry : entries)
        authors += chat::auteursDe(entry);
    co_await resoudre(authors);
    throwIfGone(guard);
    co_return reader().page(entries, withQuotes);
}

// Builds the request body step by step, leaving out optional keys that have no value, then turns
// the service's answer into the message to return. Failures are thrown to the caller.
QCoro::Task<ChatMessage> RemoteChatRepository::sendMessage(QString channelId, QString clientId,
    std::optional<MessageQuote> replyTo, QString text, QList<MessageAttachment> attachments, MessagePriority priority)
{
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/channels/%1/messages", {channelId});
    QJsonObject body;
    // Only important and urgent write a deliveryLevel; with another priority the key is absent
    // from the body.
    if (priority == MessagePriority::important)
        body.insert(QStringLiteral("deliveryLevel"), QStringLiteral("IMPORTANT"));
    else if (priority == MessagePriority::urgent)
        body.insert(QStringLiteral("deliveryLevel"), QStringLiteral("URGENT"));
    QString sentText = text;
    // A message made of attachments alone still gets a text: files a.png and b.pdf produce "a.png,
    // b.pdf". The trim serves only this test, so text with visible characters is sent with its
    // outer spaces intact.
    if (sentText.trimmed().isEmpty() && !attachments.isEmpty()) {
        QStringList names;
        for (const MessageAttachment &attachment : std::as_const(attachments))
            names.append(attachment.name);
        sentText = names.join(QStringLiteral(", "));
    }
    body.insert(QStringLiteral("body"), sentText);
    if (!attachments.isEmpty()) {
        QJsonArray files;
        for (const MessageAttachment &attachment : std::as_const(attachments)) {
            QJsonObject file{
                {QStringLiteral("fileRef"), attachment.fileRef}, {QStringLiteral("name"), attachment.name}};
            // Size and MIME type are sent only when known; the type is derived from the file name,
            // not from the content.
            if (attachment.sizeBytes)
                file.insert(QStringLiteral("sizeBytes"), double(*attachment.sizeBytes));
            if (const std::optional<QString> mime = chat::mimeDepuisNom(attachment.name))
                file.insert(QStringLiteral("mime"), *mime);
            files.append(file);
        }
        body.insert(QStringLiteral("attachments"), files);
    }
    if (replyTo && !replyTo->messageId.isEmpty())
        body.insert(QStringLiteral("replyToId"), replyTo->messageId);
    // The client id travels as a separate argument of postJson and is not part of the JSON body.
    // The other posts here do not pass one.
    const std::optional<QString> idempotency = clientId;
    const QJsonObject answer = co_await m_client.postJson(path, body, idempotency);
    throwIfGone(guard);
    ChatMessage message = reader().message(answer);
    // The caller's full quote is put back only if the service confirms the same replyToId. The
    // emptiness test matters because a quote without an id and an answer without one would
    // otherwise compare equal.
    if (replyTo && !textOf(answer, "replyToId").isEmpty() && textOf(answer, "replyToId") == replyTo->messageId)
        message.replyTo = *replyTo;
    co_return message;
}

// Resolves the authors named in a single answer before reading it. The answer is taken by value so
// that this coroutine owns it across the await.
QCoro::Task<ChatMessage> RemoteChatRepository::messageWithAuthors(QJsonObject answer)
{
    const LifetimeGuard guard(this);
    co_await resoudre(chat::auteursDe(answer));
    throwIfGone(guard);
    co_return reader().message(answer);
}

// Attachments are always included, and the comment is sent even when empty. The answer goes
// through messageWithAuthors, since a forwarded message may name people who have not been resolved
// yet.
QCoro::Task<ChatMessage> RemoteChatRepository::forwardMessage(
    QString messageId, QString targetChannelId, QString comment)
{
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/messages/%1/forward", {messageId});
    const QJsonObject body{{QStringLiteral("targetChannelId"), targetChannelId}, {QStringLiteral("comment"), comment},
        {QStringLiteral("includeAttachments"), true}};
    const QJsonObject answer = co_await m_client.postJson(path, body);
    throwIfGone(guard);
    co_return co_await messageWithAuthors(answer);
}

// Reads the answer directly, without resolving authors first as forwardMessage does.
QCoro::Task<ChatMessage> RemoteChatRepository::editMessage(QString messageId, QString text)
{
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/messages/%1", {messageId});
    const QJsonObject body{{QStringLiteral("body"), text}};
    const QJsonObject answer = co_await m_client.patchJson(path, body);
    throwIfGone(guard);
    co_return reader().message(answer);
}

// Needs no LifetimeGuard, as nothing in the repository is used once the await has returned; the
// same holds for the reaction, pin and bookmark writes below.
QCoro::Task<> RemoteChatRepository::deleteMessage(QString messageId)
{
    const QString path = requiredApiPath(u"/messages/%1", {messageId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<> RemoteChatRepository::addReaction(QString messageId, QString emoji)
{
    const QString path = requiredApiPath(u"/messages/%1/reactions", {messageId});
    const QJsonObject body{{QStringLiteral("emoji"), emoji}};
    co_await m_client.postJson(path, body);
}

// The emoji is part of the path here, whereas addReaction sends it in the body.
QCoro::Task<> RemoteChatRepository::removeReaction(QString messageId, QString emoji)
{
    const QString path = requiredApiPath(u"/messages/%1/reactions/%2", {messageId, emoji});
    co_await m_client.deleteRequest(path);
}

// Maps message ids to their reactions for several messages in one request. Messages with no
// readable reaction are left out of the map, so callers must treat a missing id as "no reactions".
QCoro::Task<QHash<QString, QList<Reaction>>> RemoteChatRepository::fetchReactions(
    QString channelId, QStringList messageIds)
{
    QHash<QString, QList<Reaction>> reactions;
    // With no ids there is nothing to ask, so the request is skipped.
    if (messageIds.isEmpty())
        co_return reactions;
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/channels/%1/reactions", {channelId});
    const QueryParams query{{QStringLiteral("messageIds"), messageIds}};
    const QJsonObject answer = co_await m_client.getJson(path, query);
    throwIfGone(guard);
    const QJsonValue messages = answer.value(key("messages"));
    // Unlike messagesAt, an unexpected shape gives an empty map here and does not throw, though a
    // failed request still does.
    if (!messages.isArray())
        co_return reactions;
    const chat::ChatReader read = reader();
    for (const QJsonObject &entry : json::objects(messages.toArray())) {
        const QString messageId = textOf(entry, "messageId");
        const QJsonValue list = entry.value(key("reactions"));
        if (messageId.isEmpty() || !list.isArray())
            continue;
        QList<Reaction> kept;
        for (const QJsonObject &reaction : json::objects(list.toArray())) {
            // read.reaction may decline an entry; that entry is skipped while the others of the
            // same message are kept.
            if (std::optional<Reaction> one = read.reaction(reaction))
                kept.append(*one);
        }
        if (!kept.isEmpty())
            reactions.insert(messageId, kept);
    }
    co_return reactions;
}

// Uses the path of addReaction with GET. No answer and no reactions both give an empty list.
QCoro::Task<QList<ReactionDetail>> RemoteChatRepository::reactionDetails(QString messageId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/messages/%1/reactions", {messageId});
        co_return co_await m_client.getJson(path);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return QList<ReactionDetail>();
    QList<ReactionDetail> details;
    const QJsonObject &answer = *answered;
    for (const QJsonObject &entry : json::objects(json::list(answer, key("reactions"))))
        details.append(ReactionDetail::fromJson(entry));
    co_return details;
}

QCoro::Task<> RemoteChatRepository::pinMessage(QString messageId)
{
    const QString path = requiredApiPath(u"/messages/%1/pin", {messageId});
    co_await m_client.postJson(path, QJsonObject());
}

QCoro::Task<> RemoteChatRepository::unpinMessage(QString messageId)
{
    const QString path = requiredApiPath(u"/messages/%1/pin", {messageId});
    co_await m_client.deleteRequest(path);
}

// Targets the "/pin/self" path, separate from the "/pin" path that unpinMessage deletes, and
// returns a bool where unpinMessage throws.
QCoro::Task<bool> RemoteChatRepository::hidePinForSelf(QString messageId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/messages/%1/pin/self", {messageId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Keeps the order in which the service lists the pins and drops entries without a messageId. A
// failed request is thrown, so an empty list means that no usable pin was returned.
QCoro::Task<QStringList> RemoteChatRepository::fetchPinnedMessageIds(QString channelId)
{
    const QString path = requiredApiPath(u"/channels/%1/pins", {channelId});
    const QList<QJsonObject> entries = co_await m_client.getJsonList(path);
    QStringList ids;
    for (const QJsonObject &entry : entries) {
        const QString id = textOf(entry, "messageId");
        if (!id.isEmpty())
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<> RemoteChatRepository::saveMessage(QString messageId)
{
    const QString path = requiredApiPath(u"/messages/%1/bookmark", {messageId});
    co_await m_client.postJson(path, QJsonObject());
}

QCoro::Task<> RemoteChatRepository::unsaveMessage(QString messageId)
{
    const QString path = requiredApiPath(u"/messages/%1/bookmark", {messageId});
    co_await m_client.deleteRequest(path);
}

// Builds partial messages from bookmark entries: the text is the preview, and the time label shows
// when the bookmark was made, not when the message was sent. A single request asks for at most 100
// entries.
QCoro::Task<QList<SavedMessage>> RemoteChatRepository::fetchSavedMessages()
{
    const LifetimeGuard guard(this);
    const QueryParams query{{QStringLiteral("limit"), 100}};
    const QJsonObject answer = co_await m_client.getJson(QStringLiteral("/me/vesk/bookmarks"), query);
    throwIfGone(guard);
    const QJsonValue items = answer.value(key("items"));
    if (!items.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    const QList<QJsonObject> entries = json::objects(items.toArray());
    QStringList authors;
    for (const QJsonObject &entry : entries)
        authors.append(textOf(entry, "authorId"));
    co_await resoudre(authors);
    throwIfGone(guard);
    const chat::ChatReader read = reader();
    QList<SavedMessage> saved;
    for (const QJsonObject &entry : entries) {
        SavedMessage item;
        item.channelId = textOf(entry, "channelId");
        item.message.id = textOf(entry, "messageId");
        // Both ids are required, so an entry lacking either is dropped before the rest of it is
        // read.
        if (item.channelId.isEmpty() || item.message.id.isEmpty())
            continue;
        item.message.author = read.personne(textOf(entry, "authorId"));
        item.message.text = json::text(entry, key("preview"));
        item.message.timeLabel = chat::timeLabelAt(json::instantMSecs(entry, key("bookmarkedAt")));
        const QJsonValue preview = entry.value(key("preview"));
        const QJsonValue author = entry.value(key("authorId"));
        // A message counts as deleted only when preview and authorId are both missing or null. A
        // null preview with an author is not deleted, nor is an empty string preview, since it is
        // neither undefined nor null.
        item.message.deleted = (preview.isUndefined() || preview.isNull()) && (author.isUndefined() || author.isNull());
        item.message.saved = true;
        saved.append(item);
    }
    co_return saved;
}

// nullopt means no answer came. Otherwise the receipts carry the "disabled" flag beside the
// readers, so an empty reader list can be told apart from receipts being switched off.
QCoro::Task<std::optional<ReadReceipts>> RemoteChatRepository::fetchReadBy(QString messageId)
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/messages/%1/read-by", {messageId});
        co_return co_await m_client.getJson(path);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    // The check comes after the early return, which does not touch the repository, and before
    // resoudre, which does.
    throwIfGone(guard);
    QStringList ids;
    for (const QJsonObject &reader : json::objects(json::list(answer, key("readers")))) {
        const QString id = textOf(reader, "userId");
        if (!id.isEmpty())
            ids.append(id);
    }
    co_await resoudre(ids);
    throwIfGone(guard);
    ReadReceipts receipts;
    receipts.disabled = json::flag(answer, key("disabledByThreshold"));
    const chat::ChatReader read = reader();
    // Walks the ids collected earlier, so readers keep the order of the answer.
    for (const QString &id : std::as_const(ids))
        receipts.readers.append(read.personne(id));
    co_return receipts;
}

// The time is converted by json::isoUtc before sending. clearReminder deletes at the same path, so
// the channel and message ids together identify the reminder.
QCoro::Task<bool> RemoteChatRepository::setReminder(QString channelId, QString messageId, QDateTime at)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/messages/%2/reminder", {channelId, messageId});
        const QJsonObject body{{QStringLiteral("remindAt"), json::isoUtc(at)}};
        co_await m_client.postJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<bool> RemoteChatRepository::clearReminder(QString channelId, QString messageId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/messages/%2/reminder", {channelId, messageId});
        co_await m_client.deleteRequest(path);
    };
    co_return co_await chat::neutralAnswer(request);
}

// Returns a set, so a message listed more than once appears once. A failed request looks the same
// as having no reminders.
QCoro::Task<QSet<QString>> RemoteChatRepository::fetchUpcomingReminders()
{
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        co_return co_await m_client.getJsonList(QStringLiteral("/me/vesk/upcoming-reminders"));
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return QSet<QString>();
    QSet<QString> ids;
    const QList<QJsonObject> &entries = *answered;
    for (const QJsonObject &entry : entries) {
        const QString id = textOf(entry, "messageId");
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

// Serves the bytes from the cache when it can and downloads them otherwise. Failures caught during
// the download become nullopt, whatever their type, so callers have one case to handle.
QCoro::Task<std::optional<QByteArray>> RemoteChatRepository::attachmentContent(QString messageId, QString fileRef)
{
    const LifetimeGuard guard(this);
    // Joins both ids, so message m1 with file f2 is stored under "m1/f2" and the same file
    // reference in another message has its own entry.
    const QString cacheKey = messageId + QLatin1Char('/') + fileRef;
    if (std::optional<QByteArray> cached = m_attachments.find(cacheKey))
        co_return cached;
    QByteArray content;
    try {
        HttpRequest request;
        request.method = "GET";
        request.path = requiredApiPath(u"/messages/%1/attachments/%2/content", {messageId, fileRef});
        // What the cache could not keep is not taken either, nor held whole on the way.
        request.maxBodyBytes = m_attachments.limit();
        const HttpResponse response = co_await m_client.rawClient().send(std::move(request));
        content = response.rawBody;
    } catch (...) {
        co_return std::nullopt;
    }
    // An empty body counts as a failure and is not cached, so a later call asks the service again.
    if (content.isEmpty())
        co_return std::nullopt;
    // The cache belongs to the repository, so this check must precede the insert. It returns
    // nullopt where other methods call throwIfGone, in line with how the download's failures are
    // reported.
    if (!guard.alive())
        co_return std::nullopt;
    m_attachments.insert(cacheKey, content);
    co_return content;
}

} // namespace vesk

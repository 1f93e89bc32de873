// The message operations of the chat endpoints: timeline, sending, forwarding, editing,
// deleting, reactions, pins, bookmarks, read receipts, reminders and attachment downloads.
#include "chat_endpoints.h"
#include "chat_wire.h"
#include "sample_images.h"

namespace vesk::standin {

using namespace wire;

// Registers the message routes. Most handlers begin with target(), which resolves the request to
// channel, message and body as far as the given Need asks, or supplies the failure to return.
// Handlers that change what others see publish an event; bookmarks, reminders and hidden pins are
// personal and publish nothing.
void ChatEndpoints::registerMessages()
{
    on("GET", QStringLiteral("/channels/:c/messages"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        int limit = 0;
        if (!queryNumber(request, QStringLiteral("limit"), 50, 1, 200, &limit))
            return badRequest(QStringLiteral("invalid_limit"), QStringLiteral("limit is 1 to 200"));
        // The latest page, oldest first; replies in threads stay in their thread.
        const qsizetype end = found->messages.size();
        QJsonArray page;
        // Walks back from the newest message and puts each hit in front, which yields ascending
        // order. Skipped entries don't use up the limit: with five messages, the last one deleted
        // and a limit of 2, the page holds the third and the fourth.
        for (qsizetype i = end - 1; i >= 0 && page.size() < limit; --i) {
            const ChatMessageRecord &entry = found->messages.at(i);
            if (!entry.deleted && entry.threadRootId.isEmpty())
                page.prepend(messageJson(entry));
        }
        return Reply::json(QJsonObject{{QStringLiteral("messages"), page}});
    });

    on("POST", QStringLiteral("/channels/:c/messages"), [this](const Request &request, const QString &user) {
        // Wrapped in a function so that a test's interceptor can run it, delay it or answer in its
        // place. It captures the handler's locals by reference and so must not be called after the
        // handler has returned.
        const std::function<Reply()> send = [&] {
            return idempotent(request, user, [&] {
                Reply failure;
                ChatChannel *found = channelFor(request, user, &failure);
                return found ? sendInto(*found, request, user, QString()) : failure;
            });
        };
        Reply reply = sendInterceptor ? sendInterceptor(request, send) : send();
        // The message is stored (and echoed); only its answer gets lost on the way back.
        if (lostSendAnswers > 0 && reply.status >= 200 && reply.status < 300) {
            // Only successful sends use up the counter. With a count of 2, a refused send in
            // between changes nothing, and the next two accepted ones lose their answers.
            --lostSendAnswers;
            reply.dropConnection = true;
        }
        return reply;
    });

    // Posts a copy of a message into another conversation under the forwarding user's name. Access
    // is checked on both sides: messageFor covers the source, the checks below cover the target.
    on("POST", QStringLiteral("/messages/:m/forward"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *source = nullptr;
        // Also sets source to the channel that holds the message, which is needed for the
        // reference below.
        const ChatMessageRecord *original = messageFor(request, user, &source, &failure);
        QJsonObject body;
        if (!original || !bodyObject(request, &body, &failure))
            return failure;
        ChatChannel *target = channel(body.value(QStringLiteral("targetChannelId")).toString());
        if (!target)
            return notFound(QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        // Must come before the read marker is set further down, where the member is used without a
        // null check.
        if (!target->member(user))
            return forbidden(QStringLiteral("not_a_member"), QStringLiteral("You are not in that conversation"));
        // A status of 0 means no objection; any other reply is the refusal and goes back as it is.
        if (const Reply refused = refuseWriting(*target, user); refused.status != 0)
            return refused;
        ChatMessageRecord copy;
        copy.authorId = user;
        copy.body = original->body;
        // Attachments are left behind unless the request asks for them; a missing flag counts as
        // false.
        if (body.value(QStringLiteral("includeAttachments")).toBool())
            copy.attachments = original->attachments;
        // Points to the message that was forwarded. When that one is a forward itself, the
        // reference names it and not the first message of the chain.
        QJsonObject from{{QStringLiteral("sourceAuthorId"), original->authorId},
            {QStringLiteral("sourceMessageId"), original->id}, {QStringLiteral("sourceChannelId"), source->id}};
        QJsonObject metadata{{QStringLiteral("forwardedFrom"), from}};
        const QString comment = body.value(QStringLiteral("comment")).toString();
        // The comment travels in the metadata and leaves the copied body untouched. A blank one is
        // dropped; any other is stored with its spaces.
        if (!comment.trimmed().isEmpty())
            metadata.insert(QStringLiteral("comment"), comment);
        copy.metadata = metadata;
        // Everything needed from original has been read by now. The target may be the source
        // channel itself, and storing a message there could move the records that original points
        // into.
        const ChatMessageRecord &stored = addHistory(*target, copy);
        // The author has seen their own message, so their read marker moves up to it.
        target->member(user)->lastReadMessageId = stored.id;
        QJsonObject payload = messageJson(stored);
        // The event carries the id under messageId in addition to the normal message fields; the
        // HTTP answer goes without this extra key.
        payload.insert(QStringLiteral("messageId"), stored.id);
        publish(*target, QStringLiteral("MESSAGE_POSTED"), payload);
        return Reply::json(messageJson(stored), 201);
    });

    on("PATCH", QStringLiteral("/messages/:m"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::MessageAndBody);
        if (!ok)
            return failure;
        // Stricter than deleting: organisers can't edit other people's messages, and even the
        // author can edit only messages of type TEXT.
        if (message->authorId != user || message->messageType != QLatin1String("TEXT"))
            return forbidden(QStringLiteral("not_author"), QStringLiteral("Only its author can edit a message"));
        const QJsonValue text = body.value(QStringLiteral("body"));
        if (!text.isString() || text.toString().trimmed().isEmpty())
            return badRequest(QStringLiteral("empty_message"), QStringLiteral("A message needs text"));
        // QString counts UTF-16 units, so an emoji outside the basic plane counts as two. Exactly
        // 8000 units are accepted, and surrounding spaces are included because the text is stored
        // untrimmed.
        if (text.toString().size() > 8000)
            return badRequest(QStringLiteral("message_too_long"), QStringLiteral("At most 8000 characters"));
        message->body = text.toString();
        // Set on every accepted edit, even when the text is the same as before.
        message->editedAt = now();
        QJsonObject payload = messageJson(*message);
        payload.insert(QStringLiteral("messageId"), message->id);
        publish(*found, QStringLiteral("MESSAGE_EDITED"), payload);
        return Reply::json(messageJson(*message));
    });

    on("DELETE", QStringLiteral("/messages/:m"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        // Managers of the channel may delete too, not just the author.
        if (message->authorId != user && !isManager(found->member(user)->role))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only its author can delete a message"));
        // The record stays in the list as an empty shell. Removing it would shift the positions
        // that read-by compares and lose the place of read markers that point to it.
        message->deleted = true;
        message->body.clear();
        message->attachments.clear();
        message->reactions.clear();
        // The pin list looks only at pinnedBy and not at the deleted flag, so without this a
        // deleted message would stay among the pins.
        message->pinnedBy.clear();
        publish(*found, QStringLiteral("MESSAGE_DELETED"),
            QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("id"), message->id},
                {QStringLiteral("threadRootId"), message->threadRootId}});
        return Reply::empty(204);
    });

    // Adds the user to the people behind an emoji. Repeating the request is harmless: it answers
    // 200 instead of 201, and no second event goes out.
    on("POST", QStringLiteral("/messages/:m/reactions"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::MessageAndBody);
        if (!ok)
            return failure;
        const QString emoji = body.value(QStringLiteral("emoji")).toString();
        // The limit is 64 UTF-16 units rather than one character, since a single visible emoji can
        // be a sequence of several code points.
        if (emoji.trimmed().isEmpty() || emoji.size() > 64)
            return badRequest(QStringLiteral("invalid_emoji"), QStringLiteral("Which emoji?"));
        auto reaction = std::find_if(message->reactions.begin(), message->reactions.end(),
            [&](const ChatReaction &entry) { return entry.emoji == emoji; });
        if (reaction == message->reactions.end()) {
            message->reactions.append(ChatReaction{emoji, {}});
            // Appending may move the list's storage, so the iterator is taken anew; the new entry
            // is the last one.
            reaction = message->reactions.end() - 1;
        }
        // Keeps each user at most once per emoji, which is why the size of the list can serve as
        // the count.
        const bool added = !reaction->userIds.contains(user);
        if (added) {
            reaction->userIds.append(user);
            publish(*found, QStringLiteral("REACTION_ADDED"),
                QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("emoji"), emoji},
                    {QStringLiteral("userId"), user}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("emoji"), emoji},
                               {QStringLiteral("count"), reaction->userIds.size()},
                               {QStringLiteral("userIds"), QJsonArray::fromStringList(reaction->userIds)}},
            added ? 201 : 200);
    });

    on("DELETE", QStringLiteral("/messages/:m/reactions/:emoji"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        const QString emoji = request.params.value(QStringLiteral("emoji"));
        for (qsizetype i = 0; i < message->reactions.size(); ++i) {
            ChatReaction &reaction = message->reactions[i];
            // removeOne does the removal inside the condition and returns false when the user had
            // not used this emoji. In that case nothing is published, and the answer is still 204.
            if (reaction.emoji != emoji || !reaction.userIds.removeOne(user))
                continue;
            // An emoji without users is dropped, so it does not show up with a count of 0. The
            // reference is invalid after removeAt, so the event uses the emoji from the request,
            // and the break below ends the loop before the shifted index matters.
            if (reaction.userIds.isEmpty())
                message->reactions.removeAt(i);
            publish(*found, QStringLiteral("REACTION_REMOVED"),
                QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("emoji"), emoji},
                    {QStringLiteral("userId"), user}});
            break;
        }
        return Reply::empty(204);
    });

    // Shared by the two GET routes, so that one message and a whole batch describe reactions in
    // the same form.
    const auto reactionsOf = [](const ChatMessageRecord &message) {
        QJsonArray out;
        for (const ChatReaction &reaction : message.reactions) {
            out.append(QJsonObject{{QStringLiteral("emoji"), reaction.emoji},
                {QStringLiteral("count"), reaction.userIds.size()},
                {QStringLiteral("userIds"), QJsonArray::fromStringList(reaction.userIds)}});
        }
        return out;
    };
    on("GET", QStringLiteral("/channels/:c/reactions"),
        [this, reactionsOf](const Request &request, const QString &user) {
            auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
            if (!ok)
                return failure;
            QJsonArray messages;
            // Batch lookup for the messages on screen. Ids that are unknown in this channel,
            // deleted or without reactions are left out without an error, so a client has to read
            // a missing id as no reactions.
            for (const QString &id : request.queryValues(QStringLiteral("messageIds"))) {
                const ChatMessageRecord *message = found->message(id);
                if (message && !message->deleted && !message->reactions.isEmpty())
                    messages.append(QJsonObject{
                        {QStringLiteral("messageId"), id}, {QStringLiteral("reactions"), reactionsOf(*message)}});
            }
            return Reply::json(QJsonObject{{QStringLiteral("messages"), messages}});
        });
    // For a single message the answer names it even without reactions, with an empty list.
    on("GET", QStringLiteral("/messages/:m/reactions"),
        [this, reactionsOf](const Request &request, const QString &user) {
            auto [ok, found, message, body, failure] = target(request, user, Need::Message);
            if (!ok)
                return failure;
            return Reply::json(QJsonObject{
                {QStringLiteral("messageId"), message->id}, {QStringLiteral("reactions"), reactionsOf(*message)}});
        });

    on("POST", QStringLiteral("/messages/:m/pin"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        // The first pin wins: pinning again neither changes who pinned it and when nor publishes
        // an event, and the answer shows the original data.
        if (message->pinnedBy.isEmpty()) {
            message->pinnedBy = user;
            message->pinnedAt = now();
            // Hidden marks survive an unpin, so they are cleared here for everybody. Otherwise a
            // message pinned anew would stay invisible to those who had hidden the earlier pin.
            for (QSet<QString> &hidden : found->hiddenPins)
                hidden.remove(message->id);
            publish(*found, QStringLiteral("MESSAGE_PINNED"),
                QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("pinnedBy"), user}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("messageId"), message->id},
            {QStringLiteral("pinnedBy"), message->pinnedBy}, {QStringLiteral("pinnedAt"), instant(message->pinnedAt)}});
    });
    on("DELETE", QStringLiteral("/messages/:m/pin"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        if (!message->pinnedBy.isEmpty()) {
            // An empty pinnedBy is what marks a message as not pinned; pinnedAt keeps its old
            // value and is overwritten by the next pin.
            message->pinnedBy.clear();
            publish(*found, QStringLiteral("MESSAGE_UNPINNED"),
                QJsonObject{{QStringLiteral("messageId"), message->id}, {QStringLiteral("userId"), user}});
        }
        return Reply::empty(204);
    });
    // Hides the pin for this user alone. The message stays pinned for the others, and no event
    // tells them.
    on("DELETE", QStringLiteral("/messages/:m/pin/self"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        if (message->pinnedBy.isEmpty())
            return notFound(QStringLiteral("not_pinned"), QStringLiteral("This message is not pinned"));
        found->hiddenPins[user].insert(message->id);
        return Reply::empty(204);
    });
    on("GET", QStringLiteral("/channels/:c/pins"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        // Holds pointers into the channel's own list, which is sound because nothing in this
        // handler adds or removes messages.
        QList<const ChatMessageRecord *> pinned;
        for (const ChatMessageRecord &message : found->messages) {
            if (!message.pinnedBy.isEmpty() && !found->hiddenPins.value(user).contains(message.id))
                pinned.append(&message);
        }
        // Latest pin first. The stable sort keeps messages pinned at the same instant in timeline
        // order.
        std::stable_sort(pinned.begin(), pinned.end(),
            [](const ChatMessageRecord *a, const ChatMessageRecord *b) { return a->pinnedAt > b->pinnedAt; });
        QJsonArray list;
        for (const ChatMessageRecord *message : pinned) {
            list.append(QJsonObject{{QStringLiteral("messageId"), message->id},
                {QStringLiteral("channelId"), found->id}, {QStringLiteral("authorId"), message->authorId},
                {QStringLiteral("preview"), cut(message->body, 120)}, {QStringLiteral("pinnedBy"), message->pinnedBy},
                {QStringLiteral("pinnedAt"), instant(message->pinnedAt)}});
        }
        return Reply::json(list);
    });

    on("POST", QStringLiteral("/messages/:m/bookmark"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        QList<ChatBookmark> &mine = bookmarks[user];
        const auto existing = std::find_if(
            mine.begin(), mine.end(), [&](const ChatBookmark &entry) { return entry.messageId == message->id; });
        // A second bookmark on the same message keeps the first one and its time and answers 200.
        const bool added = existing == mine.end();
        if (added)
            mine.append(ChatBookmark{message->id, found->id, now()});
        // When an entry was appended, the iterator from the search may no longer be valid, so the
        // new entry is taken from the end of the list.
        const ChatBookmark &entry = added ? mine.last() : *existing;
        return Reply::json(
            QJsonObject{{QStringLiteral("messageId"), entry.messageId}, {QStringLiteral("channelId"), entry.channelId},
                {QStringLiteral("bookmarkedAt"), instant(entry.at)}},
            added ? 201 : 200);
    });
    // Works on the user's own list by id alone, without looking up the message. A bookmark can
    // thus be removed even when its message or channel is out of reach, and removing a missing one
    // is also 204.
    on("DELETE", QStringLiteral("/messages/:m/bookmark"), [this](const Request &request, const QString &user) {
        bookmarks[user].removeIf(
            [&](const ChatBookmark &entry) { return entry.messageId == request.params.value(QStringLiteral("m")); });
        return Reply::empty(204);
    });
    on("GET", QStringLiteral("/me/vesk/bookmarks"), [this](const Request &request, const QString &user) {
        int limit = 0;
        if (!queryNumber(request, QStringLiteral("limit"), 50, 1, 200, &limit))
            return badRequest(QStringLiteral("invalid_limit"), QStringLiteral("limit is 1 to 200"));
        QJsonArray items;
        const QList<ChatBookmark> mine = bookmarks.value(user);
        // Bookmarks are appended as they are made, so reading from the end gives the latest first.
        for (qsizetype i = mine.size() - 1; i >= 0 && items.size() < limit; --i) {
            const ChatBookmark &entry = mine.at(i);
            ChatChannel *found = channel(entry.channelId);
            // Bookmarks in conversations that are gone or that the user has left are passed over
            // without using up the limit. They stay stored and show up again if the user comes
            // back.
            if (!found || !found->member(user))
                continue;
            const ChatMessageRecord *message = found->message(entry.messageId);
            // A bookmark outlives its message: it is still listed, with author and preview set to
            // null, so the client can show that the message is gone.
            const bool gone = !message || message->deleted;
            items.append(QJsonObject{{QStringLiteral("messageId"), entry.messageId},
                {QStringLiteral("channelId"), entry.channelId},
                {QStringLiteral("authorId"), gone ? QJsonValue(QJsonValue::Null) : QJsonValue(message->authorId)},
                {QStringLiteral("preview"), gone ? QJsonValue(QJsonValue::Null) : QJsonValue(cut(message->body, 200))},
                {QStringLiteral("bookmarkedAt"), instant(entry.at)}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("items"), items}});
    });

    on("GET", QStringLiteral("/messages/:m/read-by"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Message);
        if (!ok)
            return failure;
        // Above the threshold no names are given out, and the flag lets a client tell this apart
        // from nobody having read it. A channel with exactly as many members as the threshold
        // still lists its readers.
        if (found->members.size() > readReceiptThreshold)
            return Reply::json(
                QJsonObject{{QStringLiteral("disabledByThreshold"), true}, {QStringLiteral("readers"), QJsonArray()}});
        // Read markers are message ids, which have no order of their own, so they are compared by
        // place in the list. An unknown or empty id gives -1 and so lies before every message.
        const auto position = [&](const QString &id) {
            for (qsizetype i = 0; i < found->messages.size(); ++i) {
                if (found->messages.at(i).id == id)
                    return i;
            }
            return qsizetype(-1);
        };
        QJsonArray readers;
        for (const ChatMember &member : found->members) {
            // Having read a later message counts as having read this one. For a message at index
            // 3, a marker at index 5 makes a reader and one at index 2 does not. The author is
            // left out.
            if (member.userId != message->authorId && position(member.lastReadMessageId) >= position(message->id))
                readers.append(QJsonObject{{QStringLiteral("userId"), member.userId}});
        }
        return Reply::json(
            QJsonObject{{QStringLiteral("disabledByThreshold"), false}, {QStringLiteral("readers"), readers}});
    });

    on("POST", QStringLiteral("/channels/:c/messages/:m/reminder"),
        [this](const Request &request, const QString &user) {
            auto [ok, found, message, body, failure] = target(request, user, Need::MessageAndBody);
            if (!ok)
                return failure;
            const QDateTime at = readInstant(body.value(QStringLiteral("remindAt")));
            // Covers a missing or unreadable time as well as one that has passed; the present
            // instant is already too late.
            if (!at.isValid() || at <= now())
                return badRequest(QStringLiteral("invalid_remind_at"), QStringLiteral("A reminder needs a time ahead"));
            QList<ChatReminder> &mine = reminders[user];
            // Keeps one reminder per message and user: setting a new time replaces the old one,
            // and the answer is 201 either way.
            mine.removeIf([&](const ChatReminder &entry) { return entry.messageId == message->id; });
            mine.append(ChatReminder{message->id, found->id, at});
            return Reply::json(QJsonObject{{QStringLiteral("messageId"), message->id},
                                   {QStringLiteral("channelId"), found->id}, {QStringLiteral("remindAt"), instant(at)}},
                201);
        });
    on("DELETE", QStringLiteral("/channels/:c/messages/:m/reminder"),
        [this](const Request &request, const QString &user) {
            // The number of removed entries decides the answer. Unlike a bookmark, a reminder that
            // does not exist is reported as a 404.
            const qsizetype removed = reminders[user].removeIf([&](const ChatReminder &entry) {
                return entry.messageId == request.params.value(QStringLiteral("m"));
            });
            return removed
                ? Reply::empty(204)
                : notFound(QStringLiteral("reminder_not_found"), QStringLiteral("No reminder on this message"));
        });
    on("GET", QStringLiteral("/me/vesk/upcoming-reminders"), [this](const Request &, const QString &user) {
        // Filters a copy, so reminders that are due vanish from the answer but stay in the stored
        // list.
        QList<ChatReminder> upcoming = reminders.value(user);
        upcoming.removeIf([](const ChatReminder &entry) { return entry.remindAt <= now(); });
        // Soonest first; equal times keep the order in which they were set.
        std::stable_sort(upcoming.begin(), upcoming.end(),
            [](const ChatReminder &a, const ChatReminder &b) { return a.remindAt < b.remindAt; });
        QJsonArray list;
        for (const ChatReminder &entry : upcoming) {
            list.append(QJsonObject{{QStringLiteral("messageId"), entry.messageId},
                {QStringLiteral("channelId"), entry.channelId}, {QStringLiteral("remindAt"), instant(entry.remindAt)}});
        }
        return Reply::json(list);
    });

    on("GET", QStringLiteral("/messages/:m/attachments/:f/content"),
        [this](const Request &request, const QString &user) {
            auto [ok, found, message, body, failure] = target(request, user, Need::Message);
            if (!ok)
                return failure;
            // The file is searched only among this message's attachments, so a reference that
            // belongs to another message ends in the 404 below.
            for (const ChatAttachment &attachment : message->attachments) {
                if (attachment.fileRef != request.params.value(QStringLiteral("f")))
                    continue;
                QString mime = attachment.mime.isEmpty() ? QStringLiteral("application/octet-stream") : attachment.mime;
                QByteArray content = attachment.content;
                // Stored content is always served as it is. Only an image without content gets a
                // generated picture, seeded with its file reference.
                if (content.isEmpty() && mime.startsWith(QLatin1String("image/"))) {
                    content = sampleImage(attachment.fileRef, 320, 200);
                    // Replaces the declared type to match the generated bytes: an attachment
                    // declared as image/jpeg is then served as image/png.
                    mime = QStringLiteral("image/png");
                } else if (content.isEmpty()) {
                    // Other files without content get a line of text with their name, under the
                    // type they were declared with.
                    content = QStringLiteral("Sample content of %1\n").arg(attachment.name).toUtf8();
                }
                return Reply::text(content, 200, mime.toUtf8());
            }
            return notFound(QStringLiteral("attachment_not_found"), QStringLiteral("No such file on this message"));
        });
}

} // namespace vesk::standin

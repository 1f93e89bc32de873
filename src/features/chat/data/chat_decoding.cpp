/*
 * Turns the chat service's JSON into the client's messages, conversations, polls, reactions and
 * resynchronisation results. `ChatReader` carries the member's own id and a lookup of known
 * people; its const methods pass user ids through `personne`, so names and the "is me" mark are
 * settled in one place. Single messages and whole pages share `messageFrom`, and a page adds the
 * ordering and the quotes of replied messages. The free functions answer narrower questions, such
 * as which user ids a message or channel mentions, so they need no reader.
 */
#include "features/chat/data/chat_decoding.h"

#include "core/api/json_read.h"
#include "core/api/json_time.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <vector>

namespace vesk::chat {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

// Gives one text per element, in order, so the size of the result equals the size of the array;
// `reaction` relies on this when it counts users. A value that is not an array gives an empty
// list.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    const QJsonArray list = value.toArray();
    texts.reserve(list.size());
    for (const QJsonValue &element : list)
        texts.append(json::textForm(element));
    return texts;
}

// Reads the target whatever the message type, whereas `messageFrom` looks at it only for "SYSTEM_"
// messages.
std::optional<QString> cibleSysteme(const QJsonObject &message)
{
    const QJsonValue metadata = message.value(key("metadata"));
    if (!metadata.isObject())
        return std::nullopt;
    return optionalTextOf(metadata.toObject(), "target");
}

std::optional<QString> sourceAuteur(const QJsonObject &message)
{
    const QJsonValue metadata = message.value(key("metadata"));
    if (!metadata.isObject())
        return std::nullopt;
    const QJsonValue forwarded = metadata.toObject().value(key("forwardedFrom"));
    if (!forwarded.isObject())
        return std::nullopt;
    return optionalTextOf(forwarded.toObject(), "sourceAuthorId");
}

MessagePriority priorite(const QString &text)
{
    if (text.compare(QLatin1StringView("IMPORTANT"), Qt::CaseInsensitive) == 0)
        return MessagePriority::important;
    if (text.compare(QLatin1StringView("URGENT"), Qt::CaseInsensitive) == 0)
        return MessagePriority::urgent;
    return MessagePriority::standard;
}

QList<MessageAttachment> piecesJointes(const json::Fields &message)
{
    QList<MessageAttachment> attachments;
    message.forEachObject(key("attachments"), [&attachments](const json::Fields &entry) {
        MessageAttachment attachment;
        attachment.fileRef = entry.id(key("fileRef"));
        // An attachment without a file reference is dropped, the others keep their order.
        if (attachment.fileRef.isEmpty())
            return;
        attachment.name = entry.id(key("name"));
        // The prefix test is case-sensitive, and an empty type counts as a plain file.
        attachment.kind = entry.id(key("mime")).startsWith(QLatin1String("image/")) ? MessageAttachmentKind::image
                                                                                    : MessageAttachmentKind::file;
        attachment.sizeBytes = entry.truncatedNumber(key("sizeBytes"));
        attachments.append(attachment);
    });
    return attachments;
}

// The text of K, or absent when that text is empty.
std::optional<QString> optionalTextOf(const json::Fields &json, const char *name)
{
    QString value = json.id(key(name));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// An entry without a usable date sorts as 1 January 1970, 00:00 local time.
qint64 pourTri(const std::optional<qint64> &createdAt)
{
    // Computed once, at the first call, then reused for each undated entry.
    static const qint64 epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return createdAt.value_or(epoch);
}

// The "jm" skeleton of en_US: hour without padding, minutes, AM or PM ("3:07 PM").
QString labelOf(const QTime &time)
{
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", 12:05 gives "12:05 PM" and 15:07
    // gives "3:07 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int minute = time.minute();
    QString label;
    label.reserve(8);
    // The hour is between 1 and 12 here, so its tens digit can only be 1.
    if (hour >= 10)
        label += QChar(u'1');
    label += QChar(u'0' + hour % 10);
    label += QChar(u':');
    label += QChar(u'0' + minute / 10);
    label += QChar(u'0' + minute % 10);
    label += time.hour() < 12 ? QLatin1StringView(" AM") : QLatin1StringView(" PM");
    return label;
}

// A message with "createdAt" already read (milliseconds since the epoch).
ChatMessage messageFrom(const ChatReader &reader, const json::Fields &json, const std::optional<qint64> &createdAt)
{
    ChatMessage message;
    message.id = json.id(key("id"));
    message.author = reader.personne(json.id(key("authorId")));
    message.text = json.text(key("body"));
    message.timeLabel = timeLabelAt(createdAt);
    // Not an object: no members, so no forwarded source and no system target.
    const json::Fields metadata = json.object(key("metadata"));
    // The message keeps the source author's name, not the id; a person the lookup does not know
    // leaves `forwardedFrom` set without a looked-up name.
    if (const auto source = optionalTextOf(metadata.object(key("forwardedFrom")), "sourceAuthorId"))
        message.forwardedFrom = reader.personne(*source).name;
    message.attachments = piecesJointes(json);
    message.edited = json.isSet(key("editedAt"));
    message.delivery = MessageDelivery::sent;
    message.priority = priorite(json.id(key("deliveryLevel")));
    const QString messageType = json.id(key("messageType"));
    // The type is compared as received, in capitals. The system event is attached even when there
    // is no target, in which case `targetName` stays as initialised.
    if (messageType.startsWith(QLatin1String("SYSTEM_"))) {
        MessageSystemEvent event;
        event.messageType = messageType;
        if (const auto target = optionalTextOf(metadata, "target"))
            event.targetName = reader.personne(*target).name;
        message.systemEvent = event;
    }
    message.threadRootId = optionalTextOf(json, "threadRootId");
    message.replyCount = int(json.truncatedNumber(key("replyCount")).value_or(0));
    return message;
}

} // namespace

QString timeLabel(const std::optional<QDateTime> &instant)
{
    return instant ? labelOf(instant->time()) : QString();
}

QString timeLabelAt(const std::optional<qint64> &msecs)
{
    return msecs ? labelOf(json::localTimeOfDay(*msecs)) : QString();
}

std::optional<QString> mimeDepuisNom(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Rejects a name with no dot or with nothing after the last one. Only the last part counts:
    // "photo.PNG" gives "image/png", "a.tar.gz" looks up "gz" and finds nothing, and ".png" is
    // accepted as an extension.
    if (dot < 0 || dot == fileName.size() - 1)
        return std::nullopt;
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QHash<QString, QString> types{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("pptx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
    };
    const auto it = types.constFind(extension);
    if (it == types.cend())
        return std::nullopt;
    return *it;
}

bool conversationEpinglee(const QJsonObject &preferences)
{
    return json::flag(preferences, key("favorite"));
}

// Mode "NONE" mutes without regard to the date. Otherwise the end date must be strictly later than
// `now`, so a mute that ends exactly at `now` is over, and a missing date means not muted.
bool conversationCoupee(const QJsonObject &preferences, const QDateTime &now)
{
    if (textOf(preferences, "notificationMode").toUpper() == QLatin1String("NONE"))
        return true;
    const std::optional<QDateTime> until = json::instant(preferences, key("mutedUntil"));
    return until && *until > now;
}

// Collects the ids whose names a decoded message may need: author, forwarded source and system
// target, in that order. An id can appear twice, for instance when someone forwards their own
// message.
QStringList auteursDe(const QJsonObject &message)
{
    QStringList ids;
    const QString author = textOf(message, "authorId");
    if (!author.isEmpty())
        ids.append(author);
    if (const auto source = sourceAuteur(message))
        ids.append(*source);
    if (const auto target = cibleSysteme(message))
        ids.append(*target);
    return ids;
}

// The direct partner comes first and is not repeated if the preview list names them too.
// `conversation` builds its participants in this same order.
QStringList membresDe(const QJsonObject &channel)
{
    QStringList ids;
    const QString partner = textOf(channel, "directPartnerUserId");
    if (!partner.isEmpty())
        ids.append(partner);
    for (const QString &id : textsOf(channel.value(key("memberPreviewUserIds")))) {
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

bool estNomme(const QJsonObject &channel)
{
    const QString type = json::text(channel, key("type")).toUpper();
    return type == QLatin1String("PUBLIC") || type == QLatin1String("PRIVATE") || type == QLatin1String("EVENT");
}

// An unknown user still gives a person with the id filled in, only without the looked-up name and
// email. Presence is set to Offline because nothing read here tells it.
Person ChatReader::personne(const QString &userId) const
{
    Person person;
    person.id = userId;
    if (m_lookup && !userId.isEmpty()) {
        if (const std::optional<Person> known = m_lookup(userId)) {
            person.name = known->name;
            person.email = known->email;
        }
    }
    person.presence = PresenceStatus::Offline;
    // The empty test matters when the member's own id is empty: without it, a message with no
    // author would count as the member's.
    person.isMe = !userId.isEmpty() && userId == m_myUserId;
    return person;
}

ChatMessage ChatReader::message(const QJsonObject &json) const
{
    const json::Fields fields(json);
    return messageFrom(*this, fields, fields.instantMSecs(key("createdAt")));
}

// Decodes the entries oldest first. Quotes need a second pass, since a reply can only be matched
// by id once the whole page has been decoded, whatever the order of the two messages.
QList<ChatMessage> ChatReader::page(QList<QJsonObject> entries, bool withQuotes) const
{
    // Each date is read once: for the order and for the time label.
    struct Entry {
        qint64 sortKey;
        json::Fields fields;
        std::optional<qint64> createdAt;
    };
    std::vector<Entry> order;
    order.reserve(size_t(entries.size()));
    for (const QJsonObject &entry : std::as_const(entries)) {
        json::Fields fields(entry);
        // The date is read before `fields` is moved into the entry on the next line.
        const std::optional<qint64> createdAt = fields.instantMSecs(key("createdAt"));
        order.push_back(Entry{pourTri(createdAt), std::move(fields), createdAt});
    }
    // The stable sort keeps entries with the same date in the order received. Undated entries,
    // sorted as 1970, come before those with later dates.
    std::stable_sort(order.begin(), order.end(), [](const Entry &a, const Entry &b) { return a.sortKey < b.sortKey; });

    QList<ChatMessage> messages;
    messages.reserve(entries.size());
    QList<std::pair<qsizetype, QString>> replies; // position in `messages`, replied message id
    for (const Entry &entry : order) {
        messages.append(messageFrom(*this, entry.fields, entry.createdAt));
        if (withQuotes) {
            QString replyTo = entry.fields.id(key("replyToId"));
            // Positions are stored rather than references, because later appends may move the
            // messages in memory. A reply that has no id itself gets no quote.
            if (!replyTo.isEmpty() && !messages.last().id.isEmpty())
                replies.append({messages.size() - 1, std::move(replyTo)});
        }
    }
    if (replies.isEmpty())
        return messages;
    QHash<QString, qsizetype> byId;
    byId.reserve(messages.size());
    // If two messages share an id, the later position replaces the earlier one, so quotes take the
    // later message.
    for (qsizetype i = 0; i < messages.size(); ++i)
        byId.insert(messages.at(i).id, i);
    // Quotes are built from the messages as decoded, before any of them gets its own quote.
    QList<std::pair<qsizetype, MessageQuote>> quotes;
    for (const auto &[at, repliedId] : std::as_const(replies)) {
        const auto target = byId.constFind(repliedId);
        // A reply to a message outside this page keeps `replyTo` unset.
        if (target == byId.cend())
            continue;
        const ChatMessage &quoted = messages.at(*target);
        quotes.append({at,
            MessageQuote{quoted.id, quoted.author.name, quoted.timeLabel, quoted.deleted ? QString() : quoted.text}});
    }
    for (auto &[at, quote] : quotes)
        messages[at].replyTo = std::move(quote);
    return messages;
}

// "messageId" wins over "id" unless it is absent or null. With a null "messageId" and "id" "m1"
// the result is message "m1"; an empty or numeric "messageId" gives no message, even beside a
// usable "id".
std::optional<ChatMessage> ChatReader::decodeMessage(const QJsonObject &payload) const
{
    const QJsonValue messageId = payload.value(key("messageId"));
    const QJsonValue id = messageId.isUndefined() || messageId.isNull() ? payload.value(key("id")) : messageId;
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    // `message` reads only "id", so the chosen identifier is written there, in a copy that leaves
    // the caller's payload as it was.
    QJsonObject copy = payload;
    copy.insert(QStringLiteral("id"), id);
    return message(copy);
}

Conversation ChatReader::conversation(
    const QJsonObject &channel, const QHash<QString, int> &unreadCounts, const QHash<QString, QString> &lastRead) const
{
    Conversation conversation;
    const QString type = json::text(channel, key("type")).toUpper();
    conversation.noteToSelf = type == QLatin1String("NOTE_TO_SELF");
    conversation.id = textOf(channel, "id");
    const QString name = json::text(channel, key("name"));
    // The name is trimmed only for the blank test: " ops " keeps its spaces, while "  " becomes
    // "#".
    conversation.name = name.trimmed().isEmpty() ? QStringLiteral("#") : name;
    // Any other type falls to Group, including unknown ones and "NOTE_TO_SELF", which is told
    // apart by the flag set above.
    if (type == QLatin1String("DIRECT"))
        conversation.kind = ConversationKind::OneToOne;
    else if (type == QLatin1String("EVENT"))
        conversation.kind = ConversationKind::Meeting;
    else
        conversation.kind = ConversationKind::Group;
    for (const QString &id : membresDe(channel))
        conversation.participants.append(personne(id));
    conversation.preview = json::text(channel, key("lastMessagePreview"));
    // The prefix needs a preview and a known own id; otherwise an empty author id would equal an
    // empty own id and the preview would be marked as the member's.
    if (!conversation.preview.isEmpty() && !m_myUserId.isEmpty()
        && json::text(channel, key("lastMessageAuthorId")) == m_myUserId)
        conversation.preview.prepend(QStringLiteral("You: "));
    conversation.timeLabel = timeLabelAt(json::instantMSecs(channel, key("lastMessageAt")));
    // Both maps are keyed by conversation id, so `id` must be set before this point. A
    // conversation missing from the counts is read as having 0 unread messages.
    conversation.unreadCount = unreadCounts.value(conversation.id, 0);
    conversation.unread = conversation.unreadCount > 0;
    conversation.lastReadMessageId = lastRead.value(conversation.id);
    // The channel object itself serves as the preferences here, so "favorite", "notificationMode"
    // and "mutedUntil" are read from its top level.
    conversation.pinned = conversationEpinglee(channel);
    conversation.muted = conversationCoupee(channel);
    conversation.hidden = false;
    return conversation;
}

Poll ChatReader::sondage(const QJsonObject &json) const
{
    Poll poll;
    poll.mine = !m_myUserId.isEmpty() && textOf(json, "authorId") == m_myUserId;
    poll.id = textOf(json, "id");
    poll.question = textOf(json, "question");
    for (const QJsonObject &option : json::objects(json::list(json, key("options"))))
        poll.options.append(PollOption{textOf(option, "id"), textOf(option, "label"),
            int(json::truncatedNumber(option, key("voteCount")).value_or(0))});
    poll.multiChoice = json::flag(json, key("multiChoice"));
    poll.anonymous = json::flag(json, key("anonymous"));
    const QJsonValue closedAt = json.value(key("closedAt"));
    // The presence of a closing date is enough; its value is not compared with the current time.
    poll.closed = !closedAt.isUndefined() && !closedAt.isNull();
    poll.myVotes = textsOf(json.value(key("myVotes")));
    return poll;
}

std::optional<Reaction> ChatReader::reaction(const QJsonObject &json) const
{
    Reaction reaction;
    reaction.emoji = textOf(json, "emoji");
    if (reaction.emoji.isEmpty())
        return std::nullopt;
    const QStringList users = textsOf(json.value(key("userIds")));
    // The service's count wins when given, and may differ from the number of ids listed. Without
    // it the ids are counted: two users give 2.
    reaction.count = int(json::optionalInteger(json, key("count")).value_or(users.size()));
    reaction.mine = !m_myUserId.isEmpty() && users.contains(m_myUserId);
    return reaction;
}

// Pairs the service's answer with the cursors that were sent. An answer without a channel array
// gives an empty delta.
SyncDelta syncDeltaFrom(const QJsonObject &answer, const SyncCursors &sent)
{
    SyncDelta delta;
    const QJsonValue channels = answer.value(key("channels"));
    if (!channels.isArray())
        return delta;
    QHash<QString, qint64> cursors;
    for (const auto &[channelId, seq] : sent)
        cursors.insert(channelId, seq);
    for (const QJsonObject &entry : json::objects(channels.toArray())) {
        ChannelDelta channel;
        channel.channelId = textOf(entry, "channelId");
        // A channel that reports an error is left out altogether, so the result holds no new
        // sequence number for it.
        if (channel.channelId.isEmpty() || !textOf(entry, "errorCode").isEmpty())
            continue;
        for (const QJsonObject &event : json::objects(json::list(entry, key("events")))) {
            // An event that cannot be read is skipped, without changing the channel's `nextSeq` or
            // dropping its other events.
            if (std::optional<VeskEvent> read = VeskEvent::depuisJournal(event))
                channel.events.append(*read);
        }
        // Without a "nextSeq" the cursor stays where it was: a channel sent at 42 comes back at
        // 42, and one that was not sent comes back at 0.
        channel.nextSeq = json::optionalInteger(entry, key("nextSeq")).value_or(cursors.value(channel.channelId, 0));
        channel.hasMore = json::flag(entry, key("hasMore"));
        channel.needsSnapshot = json::flag(entry, key("needsSnapshot"));
        delta.channels.append(channel);
    }
    return delta;
}

} // namespace vesk::chat

/*
 * Serves team chat over HTTP and live topics from records held in memory. A handler registered
 * through on() runs only for a known user with an unexpired token; target() then turns path and
 * body into records the caller may use, or into a finished failure reply. Changes are written to
 * the channel first and reported afterwards, since event payloads are built from the stored
 * records. publish() numbers an event, keeps it in the channel's journal and pushes it to
 * subscribers, while pushToUser() reaches one person's sessions without numbering. A client that
 * missed pushes sends its last number to the resync route, which replays the journal or asks it to
 * load a snapshot.
 */
#include "chat_endpoints.h"

#include "chat_wire.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"

#include <QJsonDocument>
#include <QUrl>
#include <algorithm>

namespace vesk::standin {

using namespace wire;

namespace {

// Compared with QString::size(), so it counts UTF-16 units: a character outside the basic plane,
// such as most emoji, uses up two of the 8000. Surrounding blanks count too, as the text is
// measured untrimmed.
constexpr qsizetype kMaxBody = 8000;
constexpr qsizetype kPreviewLength = 120;

// The event's name alone selects the topic: for channel "c-7", PARTICIPANT_JOINED goes to
// "/topic/channel.c-7.participants" and MESSAGE_POSTED falls through to "/topic/channel.c-7". A
// new event type lands on the plain channel topic unless its prefix is handled here.
QByteArray topicOf(const QString &channelId, const QString &eventType)
{
    QByteArray topic = "/topic/channel." + channelId.toUtf8();
    if (eventType.startsWith(QLatin1String("REACTION_")))
        return topic + ".reactions";
    if (eventType == QLatin1String("MESSAGE_PINNED") || eventType == QLatin1String("MESSAGE_UNPINNED"))
        return topic + ".pins";
    if (eventType.startsWith(QLatin1String("PARTICIPANT_")) || eventType.startsWith(QLatin1String("LOBBY_")))
        return topic + ".participants";
    return topic;
}

// A `seq` of 0 means the event has no place in a channel's journal, and the field is then left
// out. Pushes to a person's own queue rely on that default, so clients must not advance a resync
// cursor on them.
QByteArray frameBody(const QString &eventType, const QJsonObject &payload, qint64 seq = 0)
{
    QJsonObject frame{{QStringLiteral("type"), eventType}, {QStringLiteral("data"), payload}};
    if (seq > 0)
        frame.insert(QStringLiteral("seq"), seq);
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

// A body of blanks only counts as no text, so a message that carries just files is previewed by
// the name of its first file. With neither text nor file the preview is an empty string.
QString previewOf(const ChatMessageRecord &message)
{
    if (!message.body.trimmed().isEmpty())
        return cut(message.body, kPreviewLength);
    return message.attachments.isEmpty() ? QString() : message.attachments.constFirst().name;
}

// The "exp" claim of a bearer token, as a service checks it before anything else.
bool tokenExpired(const QByteArray &authorization)
{
    // Seven characters are the length of "Bearer ", and the second dot-separated part of a token
    // holds its claims. A token without a second part, or below without a numeric "exp", counts as
    // not expired; whether it belongs to anyone is settled in on() before this is called.
    const QList<QByteArray> parts = authorization.mid(7).split('.');
    if (parts.size() < 2)
        return false;
    const QJsonObject claims
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding)).object();
    const QJsonValue expiry = claims.value(QStringLiteral("exp"));
    // "exp" is in seconds since the epoch, and the comparison is strict: a token whose "exp"
    // equals the current second still passes, and it is refused from the next second on.
    return expiry.isDouble() && expiry.toDouble() < double(QDateTime::currentSecsSinceEpoch());
}

// Thread replies and deleted messages do not belong to the timeline, but the SYSTEM_ lines do.
// Callers that look for the last real message or count unread ones therefore test the message type
// as well.
bool isTimelineMessage(const ChatMessageRecord &message)
{
    return !message.deleted && message.threadRootId.isEmpty();
}

} // namespace

QString ChatPerson::name() const
{
    // Trimming covers a person with only one of the two names: an empty first name and "Lee" join
    // to " Lee" and come out as "Lee".
    return QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed();
}

// The pointer leads into the `members` list, so it must not be used after a member is appended or
// removed. Null means the user is not in the channel, which is how membership is tested
// throughout.
ChatMember *ChatChannel::member(const QString &userId)
{
    for (ChatMember &entry : members) {
        if (entry.userId == userId)
            return &entry;
    }
    return nullptr;
}

// Shares the search of the other overload. That one does not write to the channel, and the result
// is handed out as const again.
const ChatMember *ChatChannel::member(const QString &userId) const
{
    return const_cast<ChatChannel *>(this)->member(userId);
}

// Deleted messages stay in the list and are found too, so a caller that must not touch them has to
// check `deleted` itself. As with members, the pointer does not outlive the next append to the
// list.
ChatMessageRecord *ChatChannel::message(const QString &messageId)
{
    for (ChatMessageRecord &entry : messages) {
        if (entry.id == messageId)
            return &entry;
    }
    return nullptr;
}

// This goes by type, not by whether a name is set: a GROUP_DM can be created with a name and is
// still not counted as named.
bool ChatChannel::isNamed() const
{
    return type == QLatin1String("PUBLIC") || type == QLatin1String("PRIVATE") || type == QLatin1String("EVENT");
}

ChatEndpoints::ChatEndpoints(StandInService &service, IdentityEndpoints &identity)
    : m_service(service), m_identity(identity)
{
    // One start of this timer gives one call of dispatchDue(), so a later run needs the timer to
    // be started again.
    m_dispatch.setSingleShot(true);
    connect(&m_dispatch, &QTimer::timeout, this, &ChatEndpoints::dispatchDue);
    registerConversations();
    registerMessages();
    registerThreadsAndPolls();
    registerScheduledAndDrafts();
    registerComposerHelpers();
    registerMeetings();
    registerResync();
    registerCustomStatus();
    connect(m_service.realtime(), &RealtimeEndpoint::sent, this, &ChatEndpoints::relayTyping);
}

// A frame sent to "/app/channel/c-7/typing" splits into five parts, the first one empty because of
// the leading slash. Frames for other destinations, from unknown users or from people outside the
// channel are dropped without an answer. What is relayed gets no sequence number and no journal
// entry, so a resync does not bring it back.
void ChatEndpoints::relayTyping(int session, const StompFrame &frame)
{
    const QList<QByteArray> parts = frame.header("destination").split('/');
    if (parts.size() != 5 || parts.at(1) != "app" || parts.at(2) != "channel" || parts.at(4) != "typing")
        return;
    RealtimeEndpoint *realtime = m_service.realtime();
    // The typist is taken from the authorization the session connected with and not from the
    // frame, so a frame cannot speak for someone else.
    const QString userId = m_identity.userOfAuthorization(realtime->connectAuthorization(session));
    const ChatChannel *target = channel(QString::fromUtf8(parts.at(3)));
    if (userId.isEmpty() || !target
        || std::none_of(
            target->members.cbegin(), target->members.cend(), [&](const ChatMember &m) { return m.userId == userId; }))
        return;
    const QByteArray topic = "/topic/channel." + parts.at(3) + ".typing";
    const QByteArray body
        = QJsonDocument(QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("isTyping"), true}})
              .toJson(QJsonDocument::Compact);
    for (const Subscription &subscription : realtime->subscriptions()) {
        // Only the sending session is left out. The same person signed in on a second device still
        // receives the notice there, and the client has to compare the user identifier.
        if (subscription.destination == topic && subscription.session != session)
            realtime->pushToSession(subscription.session, topic, body);
    }
}

ChatEndpoints::~ChatEndpoints() = default;

// One counter serves all prefixes, so a number is not used twice even across kinds: if a message
// becomes "m-11", the next channel is "c-12". Creating a meeting also reads this counter to derive
// its number and passcode.
QString ChatEndpoints::newId(const QString &prefix)
{
    return QStringLiteral("%1-%2").arg(prefix).arg(++m_nextId);
}

ChatChannel *ChatEndpoints::channel(const QString &id)
{
    const auto found = channels.find(id);
    return found == channels.end() ? nullptr : &found->second;
}

// Searches the messages of one channel after another, for routes whose path names a message
// without its channel. It also finds deleted messages; messageFor() sorts those out.
ChatChannel *ChatEndpoints::channelOfMessage(const QString &messageId)
{
    for (auto &[id, entry] : channels) {
        if (entry.message(messageId))
            return &entry;
    }
    return nullptr;
}

// The first identifier becomes creator and OWNER, the others MEMBER, and repeats are skipped: {a,
// b, a} gives a as OWNER and b as MEMBER. An `id` that already exists is reused: its descriptive
// fields are overwritten, while its members and messages stay. Nothing is announced here, so
// callers tell the members themselves.
ChatChannel &ChatEndpoints::addChannel(const QString &id, const QString &type, const QString &name,
    const QStringList &memberIds, const QDateTime &createdAt)
{
    ChatChannel &entry = channels[id];
    entry.id = id;
    entry.type = type;
    entry.name = name;
    entry.createdAt = createdAt;
    entry.createdBy = memberIds.value(0);
    for (const QString &userId : memberIds) {
        if (entry.member(userId))
            continue;
        ChatMember member;
        member.userId = userId;
        member.role = entry.members.isEmpty() ? QStringLiteral("OWNER") : QStringLiteral("MEMBER");
        member.joinedAt = createdAt;
        entry.members.append(member);
    }
    return entry;
}

// An identifier or time already set is kept, which lets sample data lie in the past; only missing
// ones are filled in. The message is stored without an event. The returned reference points into
// the list and is good only until the next message is appended.
ChatMessageRecord &ChatEndpoints::addHistory(ChatChannel &channel, ChatMessageRecord message)
{
    if (message.id.isEmpty())
        message.id = newId(QStringLiteral("m"));
    message.channelId = channel.id;
    if (!message.createdAt.isValid())
        message.createdAt = now();
    channel.messages.append(message);
    return channel.messages.last();
}

void ChatEndpoints::publish(ChatChannel &channel, const QString &eventType, QJsonObject payload)
{
    // Added before the journal entry is made, so a replayed event carries the same payload as the
    // live one.
    payload.insert(QStringLiteral("channelId"), channel.id);
    const qint64 seq = ++channel.seq;
    channel.journal.append(ChatJournalEntry{seq, eventType, payload, now()});
    // The floor is the number of the newest entry dropped. With a limit of 3 and events 1 to 5,
    // the journal holds 3, 4 and 5 and the floor is 2, so a client that has seen up to 2 can still
    // be served in full. A limit of 0 or less still keeps the latest event.
    while (channel.journal.size() > std::max(1, journalLimit))
        channel.journalFloor = channel.journal.takeFirst().seq;
    const QByteArray topic = topicOf(channel.id, eventType);
    const QByteArray frame = frameBody(eventType, payload, seq);
    // Recipients are collected now rather than when the push runs, so a delayed push reaches those
    // who were members when the message was posted. For other event types the list stays empty and
    // only the channel's topic is served.
    QStringList members;
    if (eventType == QLatin1String("MESSAGE_POSTED")) {
        for (const ChatMember &member : std::as_const(channel.members))
            members.append(member.userId);
    }
    // Holds copies and not the channel reference, because with an echo delay it runs after this
    // method has returned and the channel may have changed by then.
    const auto push = [this, topic, frame, members, eventType, payload] {
        m_service.realtime()->push(topic, frame);
        // Members who look at another conversation still see it move in their list.
        for (const QString &member : members)
            pushToUser(member, "/user/queue/conversations", eventType, payload);
    };
    // With a delay, the sender's HTTP reply can arrive before the event; without one, the push
    // happens before the handler has returned its reply. Clients have to cope with both orders.
    // The timer is bound to this object, so a pending push is dropped when the object is
    // destroyed.
    if (echoDelay.count() > 0)
        QTimer::singleShot(echoDelay, this, push); // events keep their order: one delay for all
    else
        push();
}

// Finds the person through the authorization of each subscribed session, so all their signed-in
// devices are reached. Nothing is kept for later: someone without a subscription at this moment
// does not get the event.
void ChatEndpoints::pushToUser(
    const QString &userId, const QByteArray &queue, const QString &eventType, QJsonObject payload)
{
    RealtimeEndpoint *realtime = m_service.realtime();
    const QByteArray body = frameBody(eventType, payload);
    // Sessions already served, so that one holding two subscriptions to the same queue gets the
    // event once.
    QList<int> reached;
    for (const Subscription &subscription : realtime->subscriptions()) {
        if (subscription.destination != queue || reached.contains(subscription.session))
            continue;
        if (m_identity.userOfAuthorization(realtime->connectAuthorization(subscription.session)) != userId)
            continue;
        reached.append(subscription.session);
        realtime->pushToSession(subscription.session, queue, body);
    }
}

QJsonObject ChatEndpoints::messageJson(const ChatMessageRecord &message) const
{
    // Replies are counted afresh from the channel's messages on each call, leaving out deleted
    // ones, so no stored counter has to be kept in step. The count needs `channelId` to be set and
    // known; otherwise it is 0. A list of messages costs one pass over the channel for each
    // message.
    int replies = 0;
    if (const auto found = channels.find(message.channelId); found != channels.end()) {
        for (const ChatMessageRecord &other : found->second.messages)
            replies += (other.threadRootId == message.id && !other.deleted) ? 1 : 0;
    }
    QJsonObject json{{QStringLiteral("id"), message.id}, {QStringLiteral("channelId"), message.channelId},
        {QStringLiteral("authorId"), message.authorId},
        {QStringLiteral("body"), message.deleted ? QJsonValue(QJsonValue::Null) : QJsonValue(message.body)},
        {QStringLiteral("messageType"), message.messageType}, {QStringLiteral("createdAt"), instant(message.createdAt)},
        {QStringLiteral("editedAt"), instantOrNull(message.editedAt)},
        {QStringLiteral("deliveryLevel"), message.deliveryLevel}, {QStringLiteral("replyCount"), replies},
        {QStringLiteral("pinned"), !message.pinnedBy.isEmpty()}, {QStringLiteral("deleted"), message.deleted}};
    if (!message.replyToId.isEmpty())
        json.insert(QStringLiteral("replyToId"), message.replyToId);
    if (!message.threadRootId.isEmpty())
        json.insert(QStringLiteral("threadRootId"), message.threadRootId);
    if (!message.clientId.isEmpty())
        json.insert(QStringLiteral("clientId"), message.clientId);
    if (!message.metadata.isEmpty())
        json.insert(QStringLiteral("metadata"), message.metadata);
    QJsonArray attachments;
    for (const ChatAttachment &attachment : message.attachments) {
        QJsonObject entry{{QStringLiteral("fileRef"), attachment.fileRef}, {QStringLiteral("name"), attachment.name}};
        if (!attachment.mime.isEmpty())
            entry.insert(QStringLiteral("mime"), attachment.mime);
        // A negative size or duration means it is not known and the field is left out, while 0 is
        // a real value and is sent.
        if (attachment.sizeBytes >= 0)
            entry.insert(QStringLiteral("sizeBytes"), attachment.sizeBytes);
        if (attachment.durationSeconds >= 0)
            entry.insert(QStringLiteral("durationSeconds"), attachment.durationSeconds);
        attachments.append(entry);
    }
    json.insert(QStringLiteral("attachments"), attachments);
    return json;
}

// The result depends on the viewer: the direct partner, the preview of members, the role and the
// personal settings differ from person to person. It must therefore be built anew for each
// recipient and not shared between them.
QJsonObject ChatEndpoints::channelJson(const ChatChannel &channel, const QString &viewer) const
{
    QJsonObject json{{QStringLiteral("id"), channel.id}, {QStringLiteral("type"), channel.type},
        {QStringLiteral("name"), channel.name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(channel.name)},
        {QStringLiteral("createdAt"), instant(channel.createdAt)},
        {QStringLiteral("memberCount"), channel.members.size()}, {QStringLiteral("readOnly"), channel.readOnly}};
    QJsonArray preview;
    for (const ChatMember &member : channel.members) {
        if (member.userId == viewer)
            continue;
        // In a DIRECT channel the other person goes into this field and not into the preview.
        // Elsewhere up to six others are previewed: a group of the viewer and eight others reports
        // a `memberCount` of 9 and six preview identifiers.
        if (channel.type == QLatin1String("DIRECT") && !json.contains(QStringLiteral("directPartnerUserId")))
            json.insert(QStringLiteral("directPartnerUserId"), member.userId);
        else if (preview.size() < 6)
            preview.append(member.userId);
    }
    // A channel of the viewer alone (their notes to self) shows its owner rather than nobody.
    if (preview.isEmpty() && !json.contains(QStringLiteral("directPartnerUserId")) && channel.member(viewer))
        preview.append(viewer);
    json.insert(QStringLiteral("memberPreviewUserIds"), preview);
    // The loop runs to the end and keeps the last match, as messages are stored in order of
    // posting. Joins, removals and thread replies do not change the preview; with no match all
    // three fields are null.
    const ChatMessageRecord *last = nullptr;
    for (const ChatMessageRecord &message : channel.messages) {
        if (isTimelineMessage(message) && !message.messageType.startsWith(QLatin1String("SYSTEM_")))
            last = &message;
    }
    json.insert(QStringLiteral("lastMessageAuthorId"), last ? QJsonValue(last->authorId) : QJsonValue());
    json.insert(QStringLiteral("lastMessagePreview"), last ? QJsonValue(previewOf(*last)) : QJsonValue());
    json.insert(QStringLiteral("lastMessageAt"), last ? QJsonValue(instant(last->createdAt)) : QJsonValue());
    if (!channel.teamId.isEmpty()) {
        json.insert(QStringLiteral("teamId"), channel.teamId);
        json.insert(QStringLiteral("topic"), channel.topic);
        json.insert(QStringLiteral("conversationLayout"), channel.layout);
    }
    // For a viewer who is not a member these fields are absent rather than filled with defaults.
    if (const ChatMember *me = channel.member(viewer)) {
        json.insert(QStringLiteral("favorite"), me->favorite);
        json.insert(QStringLiteral("notificationMode"), me->notificationMode);
        json.insert(QStringLiteral("mutedUntil"), instantOrNull(me->mutedUntil));
        json.insert(QStringLiteral("role"), me->role);
    }
    // The hook runs last, so it sees the finished object and can replace fields as well as add
    // some.
    if (decorateChannel)
        decorateChannel(channel, viewer, &json);
    return json;
}

// Counts what others wrote after the user's cursor, without system lines, thread replies or
// deleted messages. An empty cursor means nothing has been read, so counting starts at the first
// message. Someone who is not a member has 0 unread.
int ChatEndpoints::unreadCount(const ChatChannel &channel, const QString &user) const
{
    const ChatMember *member = channel.member(user);
    if (!member)
        return 0;
    bool afterCursor = member->lastReadMessageId.isEmpty();
    int count = 0;
    for (const ChatMessageRecord &message : channel.messages) {
        if (afterCursor && isTimelineMessage(message) && message.authorId != user
            && !message.messageType.startsWith(QLatin1String("SYSTEM_")))
            ++count;
        // Updated after the count, so the message under the cursor is itself not unread: with m-1,
        // m-2 and m-3 from others and the cursor on m-1, the result is 2. A deleted message still
        // works as a cursor because its record stays in the list.
        afterCursor = afterCursor || message.id == member->lastReadMessageId;
    }
    return count;
}

// Prefixes the path and guards the handler, which can therefore count on a `user` that is not
// empty. The two refusals differ on purpose of the reply: "token_expired" is given only to a token
// whose user is known, anything unrecognised gets "invalid_token".
void ChatEndpoints::on(const QByteArray &method, const QString &pattern, Authed handler)
{
    m_service.route(method, QStringLiteral("/api/v1") + pattern, [this, handler](const Request &request) {
        const QString user = m_identity.bearerUser(request);
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"), QStringLiteral("Sign in again"));
        if (tokenExpired(request.header("authorization")))
            return Reply::failure(401, QStringLiteral("token_expired"), QStringLiteral("The session has expired"));
        return handler(request, user);
    });
}

// Needs a ":c" in the route's path. An unknown channel gives 404 and a known one the user is not
// in gives 403; on null, `failure` holds the reply to send.
ChatChannel *ChatEndpoints::channelFor(const Request &request, const QString &user, Reply *failure)
{
    ChatChannel *found = channel(request.params.value(QStringLiteral("c")));
    if (!found) {
        *failure = notFound(QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        return nullptr;
    }
    if (!found->member(user)) {
        *failure = forbidden(QStringLiteral("not_a_member"), QStringLiteral("You are not in this conversation"));
        return nullptr;
    }
    return found;
}

ChatMessageRecord *ChatEndpoints::messageFor(
    const Request &request, const QString &user, ChatChannel **channelOut, Reply *failure)
{
    const QString messageId = request.params.value(QStringLiteral("m"));
    // When the path names a channel, the message must be in that one, and a message of another
    // channel counts as not found. Without ":c" all channels are searched.
    ChatChannel *found = request.params.contains(QStringLiteral("c"))
        ? channel(request.params.value(QStringLiteral("c")))
        : channelOfMessage(messageId);
    ChatMessageRecord *message = found ? found->message(messageId) : nullptr;
    if (!message || message->deleted) {
        *failure = notFound(QStringLiteral("message_not_found"), QStringLiteral("No such message"));
        return nullptr;
    }
    if (!found->member(user)) {
        *failure = forbidden(QStringLiteral("not_a_member"), QStringLiteral("You are not in this conversation"));
        return nullptr;
    }
    *channelOut = found;
    return message;
}

// Gathers what a handler needs and leaves `ok` true only when all of it is there; otherwise
// `failure` is the reply to return. Access is checked before the body is read, so an outsider who
// sends broken JSON gets 403 and not 400. Handlers unpack the result by position, so the order of
// the fields in Target matters to all of them.
ChatEndpoints::Target ChatEndpoints::target(const Request &request, const QString &user, Need need)
{
    Target out;
    if (need == Need::Message || need == Need::MessageAndBody) {
        out.message = messageFor(request, user, &out.channel, &out.failure);
        if (!out.message)
            return out;
    } else {
        out.channel = channelFor(request, user, &out.failure);
        if (!out.channel)
            return out;
    }
    const bool withBody = need == Need::ChannelAndBody || need == Need::MessageAndBody;
    out.ok = !withBody || bodyObject(request, &out.body, &out.failure);
    return out;
}

// A reply with status 0 means writing is allowed; any other is the refusal to send. Membership is
// not tested here, so the caller has to settle it first. Owners and the like pass the read-only
// rule but are still stopped by a moderator's mute, which ends by itself once its time has passed.
Reply ChatEndpoints::refuseWriting(const ChatChannel &channel, const QString &user) const
{
    const ChatMember *member = channel.member(user);
    // As the service does, a refused write names its reason for clients in "meta.errorCode".
    const auto refused = [](const QString &error, const QString &serviceCode, const QString &message) {
        return Reply::envelope(403,
            QJsonObject{{QStringLiteral("error"), error}, {QStringLiteral("message"), message},
                {QStringLiteral("meta"), QJsonObject{{QStringLiteral("errorCode"), serviceCode}}}});
    };
    if (channel.readOnly && !(member && isManager(member->role)))
        return refused(QStringLiteral("channel_read_only"), QStringLiteral("CHANNEL_READ_ONLY"),
            QStringLiteral("Only owners can write here"));
    if (member && member->modMutedUntil.isValid() && member->modMutedUntil > now())
        return refused(QStringLiteral("member_muted"), QStringLiteral("CHANNEL_MEMBER_MUTED"),
            QStringLiteral("A moderator muted you for now"));
    Reply allowed;
    allowed.status = 0;
    return allowed;
}

// Lets a client repeat a send after a lost connection without creating a second message: the first
// successful reply is returned again word for word and `perform` is not run. Without a key each
// call is performed.
Reply ChatEndpoints::idempotent(const Request &request, const QString &user, const std::function<Reply()> &perform)
{
    const QByteArray key = request.header("idempotency-key");
    if (key.isEmpty())
        return perform();
    // The user is part of the slot, so two people who happen to use the same key do not receive
    // each other's replies.
    const QString slot = user + QLatin1Char('\n') + QString::fromUtf8(key);
    if (const auto first = m_idempotent.constFind(slot); first != m_idempotent.cend())
        return *first;
    Reply reply = perform();
    // Only what was stored is remembered, so a refused send can be corrected and tried again.
    if (reply.status >= 200 && reply.status < 300)
        m_idempotent.insert(slot, reply);
    return reply;
}

// Writes without the checks of sendInto(): neither read-only channels, mutes nor the length limit
// apply. The other methods use it for system lines such as a member being added.
ChatMessageRecord &ChatEndpoints::post(ChatChannel &channel, const QString &authorId, const QString &body,
    const QString &messageType, const QJsonObject &metadata)
{
    ChatMessageRecord message;
    message.authorId = authorId;
    message.body = body;
    message.messageType = messageType;
    message.metadata = metadata;
    ChatMessageRecord &stored = addHistory(channel, message);
    // Writing implies having read what came before, so the author's cursor moves to the new
    // message. A system line leaves it alone, since being named as the actor of a change says
    // nothing about reading.
    if (ChatMember *member = channel.member(authorId); member && !messageType.startsWith(QLatin1String("SYSTEM_")))
        member->lastReadMessageId = stored.id;
    QJsonObject payload = messageJson(stored);
    payload.insert(QStringLiteral("messageId"), stored.id);
    publish(channel, QStringLiteral("MESSAGE_POSTED"), payload);
    return channel.messages.last();
}

// `user` must already be known as a member, because the cursor update below uses the member record
// without a test. All checks come before anything is stored, so a refused message leaves no trace.
// An empty `threadRootId` means a message on the timeline, otherwise a reply in that thread.
Reply ChatEndpoints::sendInto(ChatChannel &channel, const Request &request, const QString &user, QString threadRootId)
{
    QJsonObject body;
    Reply failure;
    if (!bodyObject(request, &body, &failure))
        return failure;
    if (const Reply refused = refuseWriting(channel, user); refused.status != 0)
        return refused;
    const QJsonValue text = body.value(QStringLiteral("body"));
    // A missing or null text is let through here because a message may consist of files alone; a
    // number or an object is refused.
    if (!text.isString() && !text.isUndefined() && !text.isNull())
        return badRequest(QStringLiteral("invalid_body"), QStringLiteral("\"body\" must be a text"));
    QList<ChatAttachment> attachments;
    if (body.contains(QStringLiteral("attachments"))) {
        // A thread reply is refused as soon as the field is present, even with an empty list.
        if (!body.value(QStringLiteral("attachments")).isArray() || !threadRootId.isEmpty())
            return badRequest(QStringLiteral("invalid_attachment"), QStringLiteral("Attachments must be a list"));
        for (const QJsonValue &entry : body.value(QStringLiteral("attachments")).toArray()) {
            const QJsonObject object = entry.toObject();
            ChatAttachment attachment;
            attachment.fileRef = object.value(QStringLiteral("fileRef")).toString();
            attachment.name = object.value(QStringLiteral("name")).toString();
            attachment.mime = object.value(QStringLiteral("mime")).toString();
            // A size that is missing or not a whole number becomes -1, which messageJson() then
            // leaves out.
            attachment.sizeBytes = object.value(QStringLiteral("sizeBytes")).toInteger(-1);
            if (attachment.fileRef.isEmpty() || attachment.name.isEmpty())
                return badRequest(QStringLiteral("invalid_attachment"), QStringLiteral("Each attachment needs a file"));
            attachments.append(attachment);
        }
    }
    if (text.toString().trimmed().isEmpty() && attachments.isEmpty())
        return badRequest(QStringLiteral("empty_message"), QStringLiteral("A message needs text or a file"));
    if (text.toString().size() > kMaxBody)
        return badRequest(
            QStringLiteral("message_too_long"), QStringLiteral("A message holds at most 8000 characters"));
    QString level = QStringLiteral("STANDARD");
    if (body.contains(QStringLiteral("deliveryLevel"))) {
        level = body.value(QStringLiteral("deliveryLevel")).toString();
        if (level != QLatin1String("STANDARD") && level != QLatin1String("IMPORTANT")
            && level != QLatin1String("URGENT"))
            return badRequest(QStringLiteral("invalid_delivery_level"), QStringLiteral("Unknown delivery level"));
    }
    const QString replyToId = body.value(QStringLiteral("replyToId")).toString();
    if (!replyToId.isEmpty()) {
        // The quoted message is looked up in this channel only, so a message from another
        // conversation is refused like a deleted one.
        const ChatMessageRecord *target = channel.message(replyToId);
        if (!target || target->deleted)
            return badRequest(QStringLiteral("unknown_reply_target"), QStringLiteral("The quoted message is gone"));
    }

    ChatMessageRecord message;
    message.authorId = user;
    message.body = text.toString();
    message.attachments = attachments;
    message.deliveryLevel = level;
    message.replyToId = replyToId;
    message.threadRootId = threadRootId;
    // The sender's own key comes back in the reply and in the event, which lets the client match
    // either of them with the message it is already showing.
    message.clientId = QString::fromUtf8(request.header("idempotency-key"));
    const ChatMessageRecord &stored = addHistory(channel, message);
    // A thread reply must not move the cursor: it is stored behind timeline messages the user may
    // not have seen, and those would then count as read.
    if (threadRootId.isEmpty())
        channel.member(user)->lastReadMessageId = stored.id;
    const QJsonObject answer = messageJson(stored);
    QJsonObject payload = answer;
    payload.insert(QStringLiteral("messageId"), stored.id);
    if (!stored.clientId.isEmpty())
        payload.insert(QStringLiteral("idempotencyKey"), stored.clientId);
    publish(channel, QStringLiteral("MESSAGE_POSTED"), payload);
    return Reply::json(answer, 201);
}

// Adding someone who is already in does nothing and announces nothing. The member is appended
// before the system line is posted, so that publish() includes the newcomer among its recipients.
// An empty `actor` means the person joined by themselves and is named as author.
void ChatEndpoints::addMember(ChatChannel &channel, const QString &userId, const QString &role, const QString &actor)
{
    if (channel.member(userId))
        return;
    ChatMember member;
    member.userId = userId;
    member.role = role;
    member.joinedAt = now();
    channel.members.append(member);
    post(channel, actor.isEmpty() ? userId : actor, QString(), QStringLiteral("SYSTEM_MEMBER_ADDED"),
        QJsonObject{{QStringLiteral("target"), userId}});
    publish(channel, QStringLiteral("PARTICIPANT_JOINED"), QJsonObject{{QStringLiteral("userId"), userId}});
    // Sent to the newcomer's own queue, because a client that does not know the channel yet has no
    // subscription to its topics.
    pushToUser(userId, "/user/queue/conversations", QStringLiteral("CONVERSATION_CREATED"),
        conversationCreated(channel, userId));
}

QJsonObject ChatEndpoints::conversationCreated(const ChatChannel &channel, const QString &member) const
{
    // Like every live event, it names its channel.
    QJsonObject about = channelJson(channel, member);
    about.insert(QStringLiteral("channelId"), channel.id);
    return about;
}

void ChatEndpoints::registerConversations()
{
    on("GET", QStringLiteral("/channels"), [this](const Request &request, const QString &user) {
        QList<const ChatChannel *> mine;
        for (const auto &[id, entry] : channels) {
            if (entry.member(user))
                mine.append(&entry);
        }
        // Latest message first, as the list shows them; a channel without any by its creation.
        const auto activity = [](const ChatChannel *entry) {
            // Each later timeline message that is not a system line overwrites this, so the time
            // of the last one remains. A new empty channel is thus sorted by its creation and does
            // not sink to the bottom.
            QDateTime at = entry->createdAt;
            for (const ChatMessageRecord &message : entry->messages) {
                if (isTimelineMessage(message) && !message.messageType.startsWith(QLatin1String("SYSTEM_")))
                    at = message.createdAt;
            }
            return at;
        };
        // A stable sort keeps channels with equal times in the same order from call to call, so
        // that one does not change pages between two requests.
        std::stable_sort(mine.begin(), mine.end(),
            [&](const ChatChannel *a, const ChatChannel *b) { return activity(a) > activity(b); });
        // Asked by page: one page of "content" and whether it is the "last".
        if (request.query.hasQueryItem(QStringLiteral("page"))) {
            int page = 0;
            int limit = 0;
            if (!queryNumber(request, QStringLiteral("page"), 0, 0, 1 << 20, &page)
                || !queryNumber(request, QStringLiteral("limit"), 50, 1, 500, &limit))
                return badRequest(QStringLiteral("invalid_page"), QStringLiteral("page is 0 or more, limit 1 to 500"));
            // With 120 channels, page 2 and a limit of 50, this starts at 100, gives 20 entries
            // and reports `last` because 150 is not below 120. A page past the end is an empty
            // list with `last` true, not an error.
            const qsizetype from = qsizetype(page) * limit;
            QJsonArray content;
            for (qsizetype index = from; index < std::min(from + limit, mine.size()); ++index)
                content.append(channelJson(*mine.at(index), user));
            return Reply::json(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("page"), page},
                {QStringLiteral("last"), from + limit >= mine.size()}});
        }
        QJsonArray list;
        for (const ChatChannel *entry : mine)
            list.append(channelJson(*entry, user));
        return Reply::json(list);
    });

    on("GET", QStringLiteral("/me/vesk/unread-counts"), [this](const Request &, const QString &user) {
        QJsonArray list;
        for (const auto &[id, entry] : channels) {
            const ChatMember *member = entry.member(user);
            if (!member)
                continue;
            QJsonObject count{
                {QStringLiteral("channelId"), id}, {QStringLiteral("unreadCount"), unreadCount(entry, user)}};
            if (!member->lastReadMessageId.isEmpty())
                count.insert(QStringLiteral("lastReadMessageId"), member->lastReadMessageId);
            list.append(count);
        }
        return Reply::json(QJsonObject{{QStringLiteral("channels"), list}});
    });

    on("POST", QStringLiteral("/channels"), [this](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        // The type is accepted in any case. NOTE_TO_SELF is not in the list below, as such a
        // channel is created by its own route.
        const QString type = body.value(QStringLiteral("type")).toString().toUpper();
        static const QStringList types{QStringLiteral("DIRECT"), QStringLiteral("GROUP_DM"), QStringLiteral("EVENT"),
            QStringLiteral("PUBLIC"), QStringLiteral("PRIVATE")};
        if (!types.contains(type))
            return badRequest(QStringLiteral("invalid_type"), QStringLiteral("Unknown conversation type"));
        const QJsonValue given = body.value(QStringLiteral("memberUserIds"));
        if (!given.isUndefined() && !isStringList(given))
            return badRequest(QStringLiteral("invalid_members"), QStringLiteral("Members are user identifiers"));
        // The caller comes first and so becomes OWNER in addChannel(). Repeats are dropped here,
        // so the size checks below count distinct people: a DIRECT request that names only the
        // caller leaves one member and is refused.
        QStringList members{user};
        for (const QString &id : strings(given)) {
            if (!members.contains(id))
                members.append(id);
        }
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.size() > 80)
            return badRequest(QStringLiteral("name_too_long"), QStringLiteral("A name holds at most 80 characters"));
        if (type == QLatin1String("DIRECT")) {
            if (members.size() != 2)
                return badRequest(QStringLiteral("invalid_members"), QStringLiteral("A direct chat has one partner"));
            // Two people share one direct chat. A second request returns the existing one with
            // status 200 and announces nothing, while a new one gives 201.
            for (auto &[id, entry] : channels) {
                if (entry.type == QLatin1String("DIRECT") && entry.members.size() == 2 && entry.member(members.at(0))
                    && entry.member(members.at(1)))
                    return Reply::json(channelJson(entry, user));
            }
        } else if ((type == QLatin1String("PUBLIC") || type == QLatin1String("PRIVATE")) && name.isEmpty()) {
            return badRequest(QStringLiteral("name_required"), QStringLiteral("A channel needs a name"));
        } else if (type == QLatin1String("GROUP_DM") && members.size() < 2) {
            return badRequest(QStringLiteral("invalid_members"), QStringLiteral("A group needs other members"));
        }
        const QString teamId = body.value(QStringLiteral("teamId")).toString();
        if (!teamId.isEmpty()) {
            const QString layout = body.value(QStringLiteral("conversationLayout")).toString(QStringLiteral("POSTS"));
            if (layout != QLatin1String("POSTS") && layout != QLatin1String("THREADS"))
                return badRequest(QStringLiteral("invalid_layout"), QStringLiteral("POSTS or THREADS"));
            // The hook decides about the team and may alter `members`, which is why it runs before
            // the channel is created from that list. Status 0 admits the channel. Without a hook
            // any request that names a team ends in 404.
            const Reply refused = admitTeamChannel
                ? admitTeamChannel(teamId, user, type, &members)
                : notFound(QStringLiteral("team_not_found"), QStringLiteral("No teams here"));
            if (refused.status != 0)
                return refused;
        }
        // Reached only after all checks have passed, so a refused request uses up no identifier
        // here. A name sent for a direct chat is discarded.
        ChatChannel &created = addChannel(
            newId(QStringLiteral("c")), type, type == QLatin1String("DIRECT") ? QString() : name, members, now());
        if (!teamId.isEmpty()) {
            created.teamId = teamId;
            created.topic = body.value(QStringLiteral("topic")).toString();
            created.layout = body.value(QStringLiteral("conversationLayout")).toString(QStringLiteral("POSTS"));
        }
        // Derived from the counter value used for the channel's identifier. For "c-12", 12 * 7919
        // % 99999999 is 95028, giving the number 400000095028 and the passcode "pc0012"; the join
        // token takes the next value, "jt-13". The remainder stays below 99999999, which keeps the
        // number at twelve digits.
        if (type == QLatin1String("EVENT")) {
            // Twelve digits, as meeting links and their deep links carry them.
            created.meetingNumber = QString::number(400000000000LL + m_nextId * 7919 % 99999999);
            created.passcode = QStringLiteral("pc%1").arg(m_nextId % 10000, 4, 10, QLatin1Char('0'));
            created.joinToken = newId(QStringLiteral("jt"));
        }
        // The creator is among the recipients, so their other devices learn of the channel as
        // well.
        for (const QString &member : std::as_const(members))
            pushToUser(member, "/user/queue/conversations", QStringLiteral("CONVERSATION_CREATED"),
                conversationCreated(created, member));
        return Reply::json(channelJson(created, user), 201);
    });

    on("DELETE", QStringLiteral("/channels/:c/members/:u"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        const QString target = request.params.value(QStringLiteral("u")) == QLatin1String("me")
            ? user
            : request.params.value(QStringLiteral("u"));
        // Anyone may leave, but removing others needs a managing role. This comes before the
        // membership check, so a plain member gets 403 whether or not the named person is in the
        // channel.
        if (target != user && !isManager(found->member(user)->role))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only owners can remove people"));
        if (!found->member(target))
            return notFound(QStringLiteral("member_not_found"), QStringLiteral("Not a member"));
        const QJsonObject about{{QStringLiteral("userId"), target}, {QStringLiteral("channelId"), found->id}};
        // Posted while the person is still a member, so the line also reaches their own
        // conversation queue; after the removal publish() would skip them. The PARTICIPANT_LEFT
        // event follows the removal, so clients that reload on it see the shorter list.
        post(*found, user, QString(),
            target == user ? QStringLiteral("SYSTEM_MEMBER_LEFT") : QStringLiteral("SYSTEM_MEMBER_REMOVED"),
            QJsonObject{{QStringLiteral("target"), target}});
        found->members.removeIf([&](const ChatMember &member) { return member.userId == target; });
        publish(*found, QStringLiteral("PARTICIPANT_LEFT"), about);
        // The one who left no longer hears the channel's topics.
        pushToUser(target, "/user/queue/conversations", QStringLiteral("PARTICIPANT_LEFT"), about);
        return Reply::empty(204);
    });

    on("PATCH", QStringLiteral("/channels/:c/members/me"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
        if (!ok)
            return failure;
        ChatMember *me = found->member(user);
        // Accepted fields are collected here and applied only after all of them have been checked,
        // so one bad value leaves the member's settings untouched.
        QJsonObject changed;
        if (body.contains(QStringLiteral("favorite"))) {
            if (!body.value(QStringLiteral("favorite")).isBool())
                return badRequest(QStringLiteral("invalid_favorite"), QStringLiteral("\"favorite\" is true or false"));
            changed.insert(QStringLiteral("favorite"), body.value(QStringLiteral("favorite")));
        }
        if (body.contains(QStringLiteral("notificationMode"))) {
            const QString mode = body.value(QStringLiteral("notificationMode")).toString();
            if (mode != QLatin1String("ALL") && mode != QLatin1String("MENTIONS") && mode != QLatin1String("NONE"))
                return badRequest(QStringLiteral("invalid_notification_mode"), QStringLiteral("ALL, MENTIONS or NONE"));
            changed.insert(QStringLiteral("notificationMode"), mode);
        }
        if (body.contains(QStringLiteral("mutedUntil"))) {
            const QJsonValue until = body.value(QStringLiteral("mutedUntil"));
            if (!until.isNull() && !readInstant(until).isValid())
                return badRequest(QStringLiteral("invalid_muted_until"), QStringLiteral("An ISO-8601 instant or null"));
            changed.insert(QStringLiteral("mutedUntil"), until);
        }
        if (changed.isEmpty())
            return badRequest(QStringLiteral("nothing_to_change"), QStringLiteral("No preference given"));
        // Fields that were not sent fall back to the current value. `mutedUntil` needs the
        // explicit test below, because null is a valid request to end the mute and must differ
        // from a field that is absent.
        me->favorite = changed.value(QStringLiteral("favorite")).toBool(me->favorite);
        me->notificationMode = changed.value(QStringLiteral("notificationMode")).toString(me->notificationMode);
        if (changed.contains(QStringLiteral("mutedUntil")))
            me->mutedUntil = readInstant(changed.value(QStringLiteral("mutedUntil")));
        changed.insert(QStringLiteral("channelId"), found->id);
        // Goes only to the user's own sessions, as these settings are private, and carries just
        // the fields that changed.
        pushToUser(user, "/user/queue/conversations", QStringLiteral("CONVERSATION_PREFERENCES_UPDATED"), changed);
        return Reply::json(QJsonObject{{QStringLiteral("channelId"), found->id}, {QStringLiteral("userId"), user},
            {QStringLiteral("favorite"), me->favorite}, {QStringLiteral("notificationMode"), me->notificationMode},
            {QStringLiteral("mutedUntil"), instantOrNull(me->mutedUntil)}});
    });

    // Serves both reading and marking unread. Reading ignores a step back but still answers 204,
    // so late requests from a slower device do no harm. Marking unread sets the cursor wherever
    // asked and reports the new count; an empty identifier there makes the whole channel unread.
    const auto moveCursor = [this](const Request &request, const QString &user, bool backwards) {
        auto [ok, found, message, body, failure] = target(request, user, Need::ChannelAndBody);
        if (!ok)
            return failure;
        const QString messageId = body.value(QStringLiteral("lastReadMessageId")).toString();
        // Gives the position in the channel, or -1 when there is none. A member who has read
        // nothing is therefore at -1, and even the first message, at 0, counts as a step forward.
        const auto index = [&](const QString &id) {
            for (qsizetype i = 0; i < found->messages.size(); ++i) {
                if (found->messages.at(i).id == id)
                    return i;
            }
            return qsizetype(-1);
        };
        if (messageId.isEmpty() && !backwards)
            return badRequest(QStringLiteral("invalid_message_id"), QStringLiteral("\"lastReadMessageId\" is missing"));
        if (!messageId.isEmpty() && index(messageId) < 0)
            return notFound(QStringLiteral("message_not_found"), QStringLiteral("No such message here"));
        ChatMember *me = found->member(user);
        // Reading only moves forward; marking unread is what moves it back.
        if (backwards || index(messageId) > index(me->lastReadMessageId))
            me->lastReadMessageId = messageId;
        if (!backwards)
            return Reply::empty(204);
        return Reply::json(QJsonObject{
            {QStringLiteral("channelId"), found->id}, {QStringLiteral("unreadCount"), unreadCount(*found, user)}});
    };
    on("PUT", QStringLiteral("/channels/:c/read-cursor"),
        [moveCursor](const Request &request, const QString &user) { return moveCursor(request, user, false); });
    on("POST", QStringLiteral("/channels/:c/mark-unread"),
        [moveCursor](const Request &request, const QString &user) { return moveCursor(request, user, true); });

    on("GET", QStringLiteral("/me/vesk/note-to-self"), [this](const Request &, const QString &user) {
        // The first request creates the channel and later ones find it again, so each user has
        // one. As a GET that may create, it answers 200 in both cases and pushes no event.
        for (auto &[id, entry] : channels) {
            if (entry.type == QLatin1String("NOTE_TO_SELF") && entry.member(user))
                return Reply::json(channelJson(entry, user));
        }
        return Reply::json(channelJson(
            addChannel(newId(QStringLiteral("nts")), QStringLiteral("NOTE_TO_SELF"), QString(), {user}, now()), user));
    });

    on("GET", QStringLiteral("/channels/:c/capabilities"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        // `canWrite` comes from the same check that a send goes through, so it already takes
        // account of read-only channels and a mute still running.
        return Reply::json(QJsonObject{{QStringLiteral("channelId"), found->id},
            {QStringLiteral("canWrite"), refuseWriting(*found, user).status == 0},
            {QStringLiteral("room"),
                QJsonObject{{QStringLiteral("type"), found->type},
                    {QStringLiteral("readOnly"), found->readOnly ? 1 : 0},
                    {QStringLiteral("defaultPermissions"), found->defaultPermissions},
                    {QStringLiteral("mentionPermissions"), found->mentionPermissions},
                    {QStringLiteral("messageExpirationSeconds"), found->messageExpirationSeconds}}}});
    });

    on("GET", QStringLiteral("/channels/:c/members"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        int limit = 0;
        int page = 0;
        if (!queryNumber(request, QStringLiteral("limit"), 50, 1, 200, &limit))
            return badRequest(QStringLiteral("invalid_limit"), QStringLiteral("limit is 1 to 200"));
        if (!queryNumber(request, QStringLiteral("page"), 0, 0, 1 << 20, &page))
            return badRequest(QStringLiteral("invalid_page"), QStringLiteral("page is 0 or more"));
        QJsonArray content;
        // Members are paged in the order they are stored, which is the order they were added. With
        // 60 members, page 1 and a limit of 50, entries 50 to 59 are returned and `last` is true.
        const qsizetype from = qsizetype(page) * limit;
        for (qsizetype i = from; i < std::min(found->members.size(), from + limit); ++i) {
            const ChatMember &member = found->members.at(i);
            QJsonObject entry{{QStringLiteral("userId"), member.userId}, {QStringLiteral("role"), member.role},
                {QStringLiteral("joinedAt"), instant(member.joinedAt)}, {QStringLiteral("heldInLobby"), false}};
            if (member.modMutedUntil.isValid())
                entry.insert(QStringLiteral("modMutedUntil"), instant(member.modMutedUntil));
            if (member.guest) {
                entry.insert(QStringLiteral("guest"), true);
                entry.insert(QStringLiteral("displayName"), member.displayName);
            }
            content.append(entry);
        }
        return Reply::json(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("page"), page},
            {QStringLiteral("size"), limit}, {QStringLiteral("totalElements"), found->members.size()},
            {QStringLiteral("last"), from + limit >= found->members.size()}});
    });
}

// Brings several channels up to date in one call. Problems with a single cursor are reported as
// `errorCode` in that channel's entry and the call still answers 200, so one channel the user has
// left does not block the others.
void ChatEndpoints::registerResync()
{
    on("POST", QStringLiteral("/vesk/resync"), [this](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        if (!body.value(QStringLiteral("cursors")).isArray())
            return badRequest(QStringLiteral("invalid_cursors"), QStringLiteral("\"cursors\" must be a list"));
        const QJsonArray cursors = body.value(QStringLiteral("cursors")).toArray();
        if (cursors.size() > 100)
            return badRequest(QStringLiteral("too_many_cursors"), QStringLiteral("At most 100 cursors per call"));
        QJsonArray answer;
        for (const QJsonValue &value : cursors) {
            const QJsonObject cursor = value.toObject();
            const QString channelId = cursor.value(QStringLiteral("channelId")).toString();
            // A cursor without a channel gets no entry at all, so clients should match answers by
            // `channelId` and not by position.
            if (channelId.isEmpty())
                continue;
            QJsonObject entry{{QStringLiteral("channelId"), channelId}};
            const QJsonValue after = cursor.value(QStringLiteral("afterSeq"));
            const ChatChannel *found = channel(channelId);
            // Only whole numbers from 0 upwards pass. For 2.5, toInteger() falls back to 0, which
            // differs from 2.5, so the cursor is refused instead of being rounded.
            if (!after.isDouble() || after.toDouble() < 0 || after.toDouble() != double(after.toInteger())) {
                entry.insert(QStringLiteral("errorCode"), QStringLiteral("invalid_cursor"));
            } else if (!found) {
                entry.insert(QStringLiteral("errorCode"), QStringLiteral("channel_not_found"));
            } else if (!found->member(user)) {
                entry.insert(QStringLiteral("errorCode"), QStringLiteral("not_a_member"));
            } else {
                // With a floor of 2 and events 3 to 5 in the journal, a cursor of 2 gets all
                // three, 5 gets none and keeps its number, and 1 or 9 gets `needsSnapshot`, as
                // event 2 is gone and 9 was not given out.
                const qint64 afterSeq = after.toInteger();
                QJsonArray events;
                bool more = false;
                qint64 next = afterSeq;
                // A cursor the journal no longer reaches, or one it never gave, needs a fresh load.
                const bool snapshot = afterSeq < found->journalFloor || afterSeq > found->seq;
                if (!snapshot) {
                    for (const ChatJournalEntry &logged : found->journal) {
                        if (logged.seq <= afterSeq)
                            continue;
                        // Tested before an entry is added, so `hasMore` is set only when one is
                        // really left over. With a batch of 2 in the example above, events 3 and 4
                        // are sent with `nextSeq` 4, and the client asks again from there.
                        if (events.size() >= resyncBatch) {
                            more = true;
                            break;
                        }
                        events.append(QJsonObject{{QStringLiteral("seq"), logged.seq},
                            {QStringLiteral("eventType"), logged.eventType}, {QStringLiteral("channelId"), channelId},
                            {QStringLiteral("payload"), logged.payload},
                            {QStringLiteral("createdAt"), instant(logged.at)}});
                        next = logged.seq;
                    }
                } else {
                    next = found->seq;
                }
                entry.insert(QStringLiteral("events"), events);
                entry.insert(QStringLiteral("nextSeq"), next);
                entry.insert(QStringLiteral("hasMore"), more);
                entry.insert(QStringLiteral("needsSnapshot"), snapshot);
            }
            answer.append(entry);
        }
        return Reply::json(QJsonObject{{QStringLiteral("channels"), answer}});
    });

    on("GET", QStringLiteral("/channels/:c/events/snapshot"), [this](const Request &request, const QString &user) {
        auto [ok, found, message, body, failure] = target(request, user, Need::Channel);
        if (!ok)
            return failure;
        int limit = 0;
        if (!queryNumber(request, QStringLiteral("messageLimit"), 50, 0, 200, &limit))
            return badRequest(QStringLiteral("invalid_limit"), QStringLiteral("messageLimit is 0 to 200"));
        QJsonArray messages;
        // Walks back from the newest message until enough are found and prepends each, so the
        // answer holds the latest ones in order from old to new. System lines are included, and a
        // limit of 0 fetches just the cursor.
        for (qsizetype i = found->messages.size() - 1; i >= 0 && messages.size() < limit; --i) {
            if (isTimelineMessage(found->messages.at(i)))
                messages.prepend(messageJson(found->messages.at(i)));
        }
        // Messages and cursor are read in the same handler, so they describe the same state: a
        // client that loads this and resyncs from `newCursor` misses no event in between.
        return Reply::json(QJsonObject{{QStringLiteral("channelId"), found->id},
            {QStringLiteral("newCursor"), found->seq}, {QStringLiteral("messages"), messages}});
    });

    on("GET", QStringLiteral("/vesk/unfurl"), [this](const Request &request, const QString &) {
        const QString address = request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        if (address.trimmed().isEmpty())
            return badRequest(QStringLiteral("url_required"), QStringLiteral("Which address?"));
        const QUrl url(address);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return badRequest(QStringLiteral("invalid_url"), QStringLiteral("Only http and https addresses"));
        // Only the addresses of the sample table: the stand-in never goes out to the network.
        QJsonObject preview = linkPreviews.value(address, QJsonObject{{QStringLiteral("resolved"), false}});
        // The address is returned just as it was asked for, replacing one in the table, so the
        // client can match the preview to its link. An address that is not in the table is
        // answered with `resolved` false and status 200.
        preview.insert(QStringLiteral("url"), address);
        const QString picture = preview.value(QStringLiteral("imageUrl")).toString();
        // A picture given as a path such as "/img/a.png" is completed with this service's own
        // origin, which is only known at run time; a full address is left as it is.
        if (picture.startsWith(QLatin1Char('/')))
            preview.insert(QStringLiteral("imageUrl"), m_service.origin().toString() + picture);
        return Reply::json(preview);
    });
}

} // namespace vesk::standin

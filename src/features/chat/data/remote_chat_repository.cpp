#include "features/chat/data/remote_chat_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/api/json_time.h"
#include "core/text/text_cut.h"
#include "features/common/data/directory_cache.h"

#include <QJsonArray>
#include <QPointer>
#include <climits>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

// A path whose identifiers are each one encoded segment. An empty identifier would make a path
// that names another resource (or none): it is refused before anything is sent.
QString segmentPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    for (const QString &identifier : identifiers) {
        if (identifier.isEmpty())
            throw ApiFailure(ApiFailure(ApiFailureKind::notFound).withCause(QStringLiteral("empty identifier")));
    }
    return apiPath(pattern, identifiers);
}

// Taken before the first co_await of an operation that touches the repository afterwards; the
// repository goes with the container, and a request still on its way must not resume into it.
class Alive {
public:
    explicit Alive(const QObject *repository) : m_repository(repository) { }
    void check() const
    {
        if (!m_repository)
            throw ApiFailure(ApiFailure(ApiFailureKind::network).withCause(QStringLiteral("repository gone")));
    }

private:
    QPointer<const QObject> m_repository;
};

QJsonArray stringArray(const QStringList &values)
{
    QJsonArray array;
    for (const QString &value : values)
        array.append(value);
    return array;
}

std::optional<ChannelMembership> membershipFrom(const QJsonObject &answer)
{
    const QJsonValue member = answer.value(key("member"));
    if (!member.isObject())
        return std::nullopt;
    ChannelMembership membership;
    membership.channelId = textOf(member.toObject(), "channelId");
    if (membership.channelId.isEmpty())
        return std::nullopt;
    membership.alreadyMember = json::flag(answer, key("alreadyMember"));
    membership.heldInLobby = json::flag(answer, key("heldInLobby"));
    return membership;
}

Person guestFrom(const QJsonObject &entry)
{
    Person person;
    person.id = textOf(entry, "userId");
    person.name = textOf(entry, "displayName").trimmed();
    person.guestStatus = json::flag(entry, key("verified")) ? GuestStatus::Verified : GuestStatus::Unverified;
    person.presence = PresenceStatus::Offline;
    person.isMe = false;
    return person;
}

SharedItemCategory categorie(const QJsonValue &value)
{
    if (!value.isString())
        return SharedItemCategory::other;
    const QString upper = value.toString().toUpper();
    if (upper == QLatin1String("MEDIA"))
        return SharedItemCategory::media;
    if (upper == QLatin1String("VOICE"))
        return SharedItemCategory::voice;
    if (upper == QLatin1String("FILE"))
        return SharedItemCategory::file;
    if (upper == QLatin1String("LINK"))
        return SharedItemCategory::link;
    return SharedItemCategory::other;
}

QString channelTypeOf(ConversationKind kind)
{
    switch (kind) {
    case ConversationKind::OneToOne: return QStringLiteral("DIRECT");
    case ConversationKind::Meeting: return QStringLiteral("EVENT");
    case ConversationKind::Group:
    case ConversationKind::Bot: return QStringLiteral("GROUP_DM");
    }
    return QStringLiteral("GROUP_DM");
}

// The unread counts and last-read identifiers as read, or the failure that kept them unknown.
struct UnreadRead {
    QHash<QString, int> counts;
    std::optional<QHash<QString, QString>> lastRead; // absent: keep the previous map
    std::optional<ApiFailure> failure;
};

QCoro::Task<UnreadRead> readUnread(ApiClient &client)
{
    UnreadRead read;
    QJsonObject answer;
    try {
        answer = co_await client.getJson(QStringLiteral("/me/vesk/unread-counts"));
    } catch (const ApiFailure &failure) {
        read.failure = failure;
        co_return read;
    }
    const QJsonValue channels = answer.value(key("channels"));
    if (!channels.isArray())
        co_return read;
    QHash<QString, QString> lastRead;
    for (const QJsonObject &entry : json::objects(channels.toArray())) {
        const QString channelId = textOf(entry, "channelId");
        if (channelId.isEmpty())
            continue;
        const QString last = textOf(entry, "lastReadMessageId");
        if (!last.isEmpty())
            lastRead.insert(channelId, last);
        const qint64 count = json::integer(entry, key("unreadCount"), 0);
        read.counts.insert(channelId, count >= 1 ? int(std::min<qint64>(count, INT_MAX)) : 0);
    }
    read.lastRead = lastRead;
    co_return read;
}

} // namespace

RemoteChatRepository::RemoteChatRepository(
    ApiClient &client, UserIdSource myUserId, DirectoryCache *directory, QObject *parent, qint64 attachmentCacheBytes)
    : QObject(parent),
      m_client(client),
      m_myUserId(std::move(myUserId)),
      m_directory(directory),
      m_attachments(attachmentCacheBytes)
{
}

RemoteChatRepository::~RemoteChatRepository() = default;

QString RemoteChatRepository::apiBaseUrl() const
{
    return m_client.rawClient().baseUrl();
}

TokenStore *RemoteChatRepository::tokens() const
{
    return m_client.tokens();
}

chat::ChatReader RemoteChatRepository::reader() const
{
    QPointer<DirectoryCache> directory = m_directory;
    chat::ChatReader::Lookup lookup = [directory](const QString &userId) -> std::optional<Person> {
        if (!directory)
            return std::nullopt;
        return (*directory)[userId];
    };
    return chat::ChatReader(std::move(lookup), m_myUserId ? m_myUserId() : QString());
}

std::optional<ChatMessage> RemoteChatRepository::decodeMessage(const QJsonObject &payload) const
{
    return reader().decodeMessage(payload);
}

void RemoteChatRepository::clearMemberCaches()
{
    m_attachments.clear();
    emit memberCachesCleared();
}

QCoro::Task<> RemoteChatRepository::resoudre(QStringList ids)
{
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty() || !m_directory)
        co_return;
    const Alive alive(this);
    QPointer<DirectoryCache> directory = m_directory;
    co_await directory->ensure(ids);
    alive.check();
}

// ---- Conversations and channels ------------------------------------------------------------

QCoro::Task<QList<Conversation>> RemoteChatRepository::fetchConversations()
{
    co_return co_await fetchConversations(UnreadCountsFailure::absorb);
}

QCoro::Task<QList<Conversation>> RemoteChatRepository::fetchConversations(UnreadCountsFailure onUnreadFailure)
{
    const Alive alive(this);
    // Both reads run together; both are awaited before anything is decided.
    QCoro::Task<UnreadRead> unreadTask = readUnread(m_client);
    QList<QJsonObject> channels;
    std::optional<ApiFailure> listFailure;
    try {
        channels = co_await m_client.getJsonList(QStringLiteral("/channels"));
    } catch (const ApiFailure &failure) {
        listFailure = failure;
    }
    const UnreadRead unread = co_await std::move(unreadTask);
    alive.check();
    if (unread.lastRead)
        m_lastRead = *unread.lastRead;
    if (listFailure)
        throw *listFailure;
    if (unread.failure && onUnreadFailure == UnreadCountsFailure::report)
        throw *unread.failure;

    QSet<QString> named;
    QStringList participants;
    for (const QJsonObject &channel : std::as_const(channels)) {
        if (chat::estNomme(channel))
            named.insert(textOf(channel, "id"));
        participants += chat::membresDe(channel);
    }
    m_namedChannels = named;
    co_await resoudre(participants);
    alive.check();
    const chat::ChatReader read = reader();
    QList<Conversation> conversations;
    conversations.reserve(channels.size());
    for (const QJsonObject &channel : std::as_const(channels))
        conversations.append(read.conversation(channel, unread.counts, m_lastRead));
    co_return conversations;
}

QCoro::Task<Conversation> RemoteChatRepository::createChannel(
    ConversationKind kind, QStringList memberUserIds, std::optional<QString> name)
{
    const Alive alive(this);
    const QString trimmed = name.value_or(QString()).trimmed();
    QJsonObject body{{QStringLiteral("type"), channelTypeOf(kind)}};
    if (kind != ConversationKind::OneToOne && !trimmed.isEmpty())
        body.insert(QStringLiteral("name"), trimmed);
    body.insert(QStringLiteral("memberUserIds"), stringArray(memberUserIds));
    const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/channels"), body);
    alive.check();
    if (chat::estNomme(answer))
        m_namedChannels.insert(textOf(answer, "id"));
    co_return reader().conversation(answer);
}

QCoro::Task<> RemoteChatRepository::leaveConversation(QString channelId)
{
    const QString me = m_myUserId ? m_myUserId() : QString();
    // Nobody signed in names no member: that is no "not found", which would count as having left.
    if (me.isEmpty())
        throw ApiFailure(ApiFailureKind::unauthorized);
    const QString path = segmentPath(u"/channels/%1/members/%2", {channelId, me});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<> RemoteChatRepository::setConversationMuted(QString channelId, bool muted)
{
    const QString path = segmentPath(u"/channels/%1/members/me", {channelId});
    QJsonObject body;
    if (muted) {
        body.insert(QStringLiteral("notificationMode"), QStringLiteral("NONE"));
    } else {
        body.insert(QStringLiteral("notificationMode"), QStringLiteral("ALL"));
        body.insert(QStringLiteral("mutedUntil"), QJsonValue::Null);
    }
    co_await m_client.patchJson(path, body);
}

QCoro::Task<> RemoteChatRepository::setConversationFavorite(QString channelId, bool favorite)
{
    const QString path = segmentPath(u"/channels/%1/members/me", {channelId});
    const QJsonObject body{{QStringLiteral("favorite"), favorite}};
    co_await m_client.patchJson(path, body);
}

QCoro::Task<> RemoteChatRepository::markRead(QString channelId, QString lastReadMessageId)
{
    const QString path = segmentPath(u"/channels/%1/read-cursor", {channelId});
    const QJsonObject body{{QStringLiteral("lastReadMessageId"), lastReadMessageId}};
    co_await m_client.putJson(path, body);
}

QCoro::Task<bool> RemoteChatRepository::markUnread(QString channelId, QString lastReadMessageId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/mark-unread", {channelId});
        const QJsonObject body{{QStringLiteral("lastReadMessageId"), lastReadMessageId}};
        co_await m_client.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<Conversation>> RemoteChatRepository::noteToSelf()
{
    const Alive alive(this);
    QJsonObject answer;
    try {
        answer = co_await m_client.getJson(QStringLiteral("/me/vesk/note-to-self"));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    co_return reader().conversation(answer);
}

bool RemoteChatRepository::supportsMeetingLink(const QString &channelId) const
{
    return m_namedChannels.contains(channelId);
}

QCoro::Task<QList<QJsonObject>> RemoteChatRepository::tousLesMembres(QString channelId)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/members", {channelId});
    QList<QJsonObject> members;
    for (int page = 0; page < 50; ++page) {
        const QueryParams query{{QStringLiteral("limit"), 200}, {QStringLiteral("page"), page}};
        const QJsonObject answer = co_await m_client.getJson(path, query);
        alive.check();
        const QJsonValue content = answer.value(key("content"));
        if (!content.isArray() || content.toArray().isEmpty())
            break;
        members += json::objects(content.toArray());
        if (answer.value(key("last")) != QJsonValue(false))
            break;
    }
    co_return members;
}

QCoro::Task<std::optional<QString>> RemoteChatRepository::fetchMyChannelRole(QString channelId)
{
    const Alive alive(this);
    QList<QJsonObject> members;
    try {
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    const QString me = m_myUserId ? m_myUserId() : QString();
    if (me.isEmpty())
        co_return std::nullopt;
    for (const QJsonObject &member : std::as_const(members)) {
        if (textOf(member, "userId") == me) {
            const QString role = textOf(member, "role").toUpper();
            if (role.isEmpty())
                co_return std::nullopt;
            co_return role;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> RemoteChatRepository::fetchReadOnly(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/capabilities", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        const QJsonValue room = answer.value(key("room"));
        if (!room.isObject())
            co_return std::nullopt;
        const QJsonValue readOnly = room.toObject().value(key("readOnly"));
        if (!readOnly.isDouble())
            co_return std::nullopt;
        co_return readOnly.toDouble() == 1.0;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<bool>> lectureSeulePourMoi(RemoteChatRepository &repository, QString channelId)
{
    const QPointer<RemoteChatRepository> alive(&repository);
    const std::optional<bool> readOnly = co_await repository.fetchReadOnly(channelId);
    if (!readOnly || !*readOnly)
        co_return readOnly;
    if (!alive)
        co_return std::nullopt;
    const std::optional<QString> role = co_await repository.fetchMyChannelRole(channelId);
    if (!role)
        co_return std::nullopt;
    co_return !(*role == QLatin1String("OWNER") || *role == QLatin1String("ADMIN"));
}

// ---- Messages ------------------------------------------------------------------------------

QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchMessages(QString channelId)
{
    QueryParams query{{QStringLiteral("limit"), kMessagePage}};
    co_return co_await fetchPage(std::move(channelId), std::move(query));
}

QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchPage(QString channelId, QueryParams query)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/messages", {channelId});
    const QJsonObject answer = co_await m_client.getJson(path, query);
    alive.check();
    const QJsonValue list = answer.value(key("messages"));
    if (!list.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    const QList<QJsonObject> entries = json::objects(list.toArray());
    QStringList authors;
    for (const QJsonObject &entry : entries)
        authors += chat::auteursDe(entry);
    co_await resoudre(authors);
    alive.check();
    co_return reader().page(entries);
}

QCoro::Task<ChatMessage> RemoteChatRepository::sendMessage(QString channelId, QString clientId,
    std::optional<MessageQuote> replyTo, QString text, QList<MessageAttachment> attachments, MessagePriority priority)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/messages", {channelId});
    QJsonObject body;
    if (priority == MessagePriority::important)
        body.insert(QStringLiteral("deliveryLevel"), QStringLiteral("IMPORTANT"));
    else if (priority == MessagePriority::urgent)
        body.insert(QStringLiteral("deliveryLevel"), QStringLiteral("URGENT"));
    QString sentText = text;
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
    const std::optional<QString> idempotency = clientId;
    const QJsonObject answer = co_await m_client.postJson(path, body, idempotency);
    alive.check();
    ChatMessage message = reader().message(answer);
    if (replyTo && !textOf(answer, "replyToId").isEmpty() && textOf(answer, "replyToId") == replyTo->messageId)
        message.replyTo = *replyTo;
    co_return message;
}

QCoro::Task<ChatMessage> RemoteChatRepository::messageWithAuthors(QJsonObject answer)
{
    const Alive alive(this);
    co_await resoudre(chat::auteursDe(answer));
    alive.check();
    co_return reader().message(answer);
}

QCoro::Task<ChatMessage> RemoteChatRepository::forwardMessage(
    QString messageId, QString targetChannelId, QString comment)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/messages/%1/forward", {messageId});
    const QJsonObject body{{QStringLiteral("targetChannelId"), targetChannelId}, {QStringLiteral("comment"), comment},
        {QStringLiteral("includeAttachments"), true}};
    const QJsonObject answer = co_await m_client.postJson(path, body);
    alive.check();
    co_return co_await messageWithAuthors(answer);
}

QCoro::Task<ChatMessage> RemoteChatRepository::editMessage(QString messageId, QString text)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/messages/%1", {messageId});
    const QJsonObject body{{QStringLiteral("body"), text}};
    const QJsonObject answer = co_await m_client.patchJson(path, body);
    alive.check();
    co_return reader().message(answer);
}

QCoro::Task<> RemoteChatRepository::deleteMessage(QString messageId)
{
    const QString path = segmentPath(u"/messages/%1", {messageId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<> RemoteChatRepository::addReaction(QString messageId, QString emoji)
{
    const QString path = segmentPath(u"/messages/%1/reactions", {messageId});
    const QJsonObject body{{QStringLiteral("emoji"), emoji}};
    co_await m_client.postJson(path, body);
}

QCoro::Task<> RemoteChatRepository::removeReaction(QString messageId, QString emoji)
{
    const QString path = segmentPath(u"/messages/%1/reactions/%2", {messageId, emoji});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<QHash<QString, QList<Reaction>>> RemoteChatRepository::fetchReactions(
    QString channelId, QStringList messageIds)
{
    QHash<QString, QList<Reaction>> reactions;
    if (messageIds.isEmpty())
        co_return reactions;
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/reactions", {channelId});
    const QueryParams query{{QStringLiteral("messageIds"), messageIds}};
    const QJsonObject answer = co_await m_client.getJson(path, query);
    alive.check();
    const QJsonValue messages = answer.value(key("messages"));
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
            if (std::optional<Reaction> one = read.reaction(reaction))
                kept.append(*one);
        }
        if (!kept.isEmpty())
            reactions.insert(messageId, kept);
    }
    co_return reactions;
}

QCoro::Task<QList<ReactionDetail>> RemoteChatRepository::reactionDetails(QString messageId)
{
    QList<ReactionDetail> details;
    try {
        const QString path = segmentPath(u"/messages/%1/reactions", {messageId});
        const QJsonObject answer = co_await m_client.getJson(path);
        for (const QJsonObject &entry : json::objects(json::list(answer, key("reactions"))))
            details.append(ReactionDetail::fromJson(entry));
    } catch (const ApiFailure &) {
        details.clear();
    }
    co_return details;
}

QCoro::Task<> RemoteChatRepository::pinMessage(QString messageId)
{
    const QString path = segmentPath(u"/messages/%1/pin", {messageId});
    co_await m_client.postJson(path, QJsonObject());
}

QCoro::Task<> RemoteChatRepository::unpinMessage(QString messageId)
{
    const QString path = segmentPath(u"/messages/%1/pin", {messageId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<bool> RemoteChatRepository::hidePinForSelf(QString messageId)
{
    try {
        const QString path = segmentPath(u"/messages/%1/pin/self", {messageId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<QStringList> RemoteChatRepository::fetchPinnedMessageIds(QString channelId)
{
    const QString path = segmentPath(u"/channels/%1/pins", {channelId});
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
    const QString path = segmentPath(u"/messages/%1/bookmark", {messageId});
    co_await m_client.postJson(path, QJsonObject());
}

QCoro::Task<> RemoteChatRepository::unsaveMessage(QString messageId)
{
    const QString path = segmentPath(u"/messages/%1/bookmark", {messageId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<QList<SavedMessage>> RemoteChatRepository::fetchSavedMessages()
{
    const Alive alive(this);
    const QueryParams query{{QStringLiteral("limit"), 100}};
    const QJsonObject answer = co_await m_client.getJson(QStringLiteral("/me/vesk/bookmarks"), query);
    alive.check();
    const QJsonValue items = answer.value(key("items"));
    if (!items.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    const QList<QJsonObject> entries = json::objects(items.toArray());
    QStringList authors;
    for (const QJsonObject &entry : entries)
        authors.append(textOf(entry, "authorId"));
    co_await resoudre(authors);
    alive.check();
    const chat::ChatReader read = reader();
    QList<SavedMessage> saved;
    for (const QJsonObject &entry : entries) {
        SavedMessage item;
        item.channelId = textOf(entry, "channelId");
        item.message.id = textOf(entry, "messageId");
        if (item.channelId.isEmpty() || item.message.id.isEmpty())
            continue;
        item.message.author = read.personne(textOf(entry, "authorId"));
        item.message.text = json::text(entry, key("preview"));
        item.message.timeLabel = chat::timeLabelAt(json::instantMSecs(entry, key("bookmarkedAt")));
        const QJsonValue preview = entry.value(key("preview"));
        const QJsonValue author = entry.value(key("authorId"));
        item.message.deleted = (preview.isUndefined() || preview.isNull()) && (author.isUndefined() || author.isNull());
        item.message.saved = true;
        saved.append(item);
    }
    co_return saved;
}

QCoro::Task<std::optional<ReadReceipts>> RemoteChatRepository::fetchReadBy(QString messageId)
{
    const Alive alive(this);
    QJsonObject answer;
    try {
        const QString path = segmentPath(u"/messages/%1/read-by", {messageId});
        answer = co_await m_client.getJson(path);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    QStringList ids;
    for (const QJsonObject &reader : json::objects(json::list(answer, key("readers")))) {
        const QString id = textOf(reader, "userId");
        if (!id.isEmpty())
            ids.append(id);
    }
    co_await resoudre(ids);
    alive.check();
    ReadReceipts receipts;
    receipts.disabled = json::flag(answer, key("disabledByThreshold"));
    const chat::ChatReader read = reader();
    for (const QString &id : std::as_const(ids))
        receipts.readers.append(read.personne(id));
    co_return receipts;
}

QCoro::Task<bool> RemoteChatRepository::setReminder(QString channelId, QString messageId, QDateTime at)
{
    try {
        const QString path = segmentPath(u"/channels/%1/messages/%2/reminder", {channelId, messageId});
        const QJsonObject body{{QStringLiteral("remindAt"), json::isoUtc(at)}};
        co_await m_client.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::clearReminder(QString channelId, QString messageId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/messages/%2/reminder", {channelId, messageId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<QSet<QString>> RemoteChatRepository::fetchUpcomingReminders()
{
    QSet<QString> ids;
    try {
        const QList<QJsonObject> entries = co_await m_client.getJsonList(QStringLiteral("/me/vesk/upcoming-reminders"));
        for (const QJsonObject &entry : entries) {
            const QString id = textOf(entry, "messageId");
            if (!id.isEmpty())
                ids.insert(id);
        }
    } catch (const ApiFailure &) {
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<std::optional<QByteArray>> RemoteChatRepository::attachmentContent(QString messageId, QString fileRef)
{
    const Alive alive(this);
    const QString cacheKey = messageId + QLatin1Char('/') + fileRef;
    if (std::optional<QByteArray> cached = m_attachments.find(cacheKey))
        co_return cached;
    QByteArray content;
    try {
        HttpRequest request;
        request.method = "GET";
        request.path = segmentPath(u"/messages/%1/attachments/%2/content", {messageId, fileRef});
        // What the cache could not keep is not taken either, nor held whole on the way.
        request.maxBodyBytes = m_attachments.limit();
        const HttpResponse response = co_await m_client.rawClient().send(std::move(request));
        content = response.rawBody;
    } catch (...) {
        co_return std::nullopt;
    }
    if (content.isEmpty())
        co_return std::nullopt;
    try {
        alive.check();
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    m_attachments.insert(cacheKey, content);
    co_return content;
}

// ---- Threads, polls, scheduled messages and drafts -----------------------------------------

QCoro::Task<QList<ChatMessage>> RemoteChatRepository::fetchThread(QString channelId, QString rootId)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/messages/%2/thread", {channelId, rootId});
    const QJsonObject answer = co_await m_client.getJson(path);
    alive.check();
    const QJsonValue list = answer.value(key("messages"));
    if (!list.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    const QList<QJsonObject> entries = json::objects(list.toArray());
    QStringList authors;
    for (const QJsonObject &entry : entries)
        authors += chat::auteursDe(entry);
    co_await resoudre(authors);
    alive.check();
    co_return reader().page(entries, false);
}

QCoro::Task<ChatMessage> RemoteChatRepository::replyInThread(
    QString channelId, QString rootId, QString idempotencyKey, QString text)
{
    const Alive alive(this);
    const QString path = segmentPath(u"/channels/%1/messages/%2/thread/messages", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("body"), text}};
    const std::optional<QString> idempotency = idempotencyKey;
    const QJsonObject answer = co_await m_client.postJson(path, body, idempotency);
    alive.check();
    co_return co_await messageWithAuthors(answer);
}

QCoro::Task<ChatThread> RemoteChatRepository::renameThread(QString channelId, QString rootId, QString name)
{
    const QString path = segmentPath(u"/channels/%1/threads/%2", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("name"), name}};
    const QJsonObject answer = co_await m_client.putJson(path, body);
    co_return ChatThread::fromJson(answer);
}

QCoro::Task<ChatThread> RemoteChatRepository::setThreadNotification(
    QString channelId, QString rootId, ThreadNotificationLevel level)
{
    const QString path = segmentPath(u"/channels/%1/threads/%2/notify", {channelId, rootId});
    const QJsonObject body{{QStringLiteral("level"), threadNotificationWireLevel(level)}};
    const QJsonObject answer = co_await m_client.postJson(path, body);
    co_return ChatThread::fromJson(answer);
}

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
    const QString path = segmentPath(u"/channels/%1/threads/recent", {channelId});
    co_return co_await threads(path);
}

QCoro::Task<QList<ChatThread>> RemoteChatRepository::subscribedThreads()
{
    co_return co_await threads(QStringLiteral("/me/vesk/subscribed-threads"));
}

QCoro::Task<std::optional<QList<Poll>>> RemoteChatRepository::fetchPolls(QString channelId)
{
    const Alive alive(this);
    QList<QJsonObject> entries;
    try {
        const QString path = segmentPath(u"/channels/%1/polls", {channelId});
        entries = co_await m_client.getJsonList(path);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    const chat::ChatReader read = reader();
    QList<Poll> polls;
    for (const QJsonObject &entry : std::as_const(entries))
        polls.append(read.sondage(entry));
    co_return polls;
}

QCoro::Task<bool> RemoteChatRepository::createPoll(QString channelId, QString question, QStringList options)
{
    try {
        const QString path = segmentPath(u"/channels/%1/polls", {channelId});
        const QJsonObject body{{QStringLiteral("question"), question},
            {QStringLiteral("options"), stringArray(options)}, {QStringLiteral("multiChoice"), false},
            {QStringLiteral("anonymous"), false}};
        co_await m_client.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::votePoll(QString pollId, QStringList optionIds)
{
    try {
        const QString path = segmentPath(u"/polls/%1/vote", {pollId});
        const QJsonObject body{{QStringLiteral("optionIds"), stringArray(optionIds)}};
        co_await m_client.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::unvotePoll(QString pollId)
{
    try {
        const QString path = segmentPath(u"/polls/%1/vote", {pollId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<Poll>> RemoteChatRepository::closePoll(QString pollId)
{
    const Alive alive(this);
    QJsonObject answer;
    try {
        const QString path = segmentPath(u"/polls/%1/close", {pollId});
        answer = co_await m_client.postJson(path, QJsonObject());
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    co_return reader().sondage(answer);
}

QCoro::Task<bool> RemoteChatRepository::deletePoll(QString pollId)
{
    try {
        const QString path = segmentPath(u"/polls/%1", {pollId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<QList<ScheduledMessage>> RemoteChatRepository::fetchScheduledMessagesOrFail()
{
    const QList<QJsonObject> entries = co_await m_client.getJsonList(QStringLiteral("/me/vesk/scheduled-messages"));
    QList<ScheduledMessage> pending;
    for (const QJsonObject &entry : entries) {
        const QJsonValue dispatched = entry.value(key("dispatchedAt"));
        const QJsonValue cancelled = entry.value(key("cancelledAt"));
        if ((!dispatched.isUndefined() && !dispatched.isNull()) || (!cancelled.isUndefined() && !cancelled.isNull()))
            continue;
        const std::optional<QDateTime> when = json::instant(QJsonValue(textOf(entry, "scheduledFor")));
        if (!when)
            continue;
        pending.append(ScheduledMessage{textOf(entry, "id"), textOf(entry, "channelId"), textOf(entry, "body"), *when,
            optionalTextOf(entry, "lastError")});
    }
    co_return pending;
}

QCoro::Task<QList<ScheduledMessage>> RemoteChatRepository::fetchScheduledMessages()
{
    try {
        co_return co_await fetchScheduledMessagesOrFail();
    } catch (const ApiFailure &) {
    }
    co_return QList<ScheduledMessage>();
}

QCoro::Task<bool> RemoteChatRepository::scheduleMessage(QString channelId, QString text, QDateTime at)
{
    try {
        const QString path = segmentPath(u"/channels/%1/scheduled-messages", {channelId});
        const QJsonObject body{{QStringLiteral("body"), text}, {QStringLiteral("scheduledFor"), json::isoUtc(at)}};
        co_await m_client.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::editScheduledMessage(QString scheduledId, QString text)
{
    try {
        const QString path = segmentPath(u"/scheduled-messages/%1", {scheduledId});
        const QJsonObject body{{QStringLiteral("body"), text}};
        co_await m_client.patchJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::cancelScheduledMessage(QString scheduledId)
{
    try {
        const QString path = segmentPath(u"/scheduled-messages/%1", {scheduledId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> RemoteChatRepository::fetchDraft(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/draft", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        const QString body = textOf(answer, "body");
        if (body.isEmpty())
            co_return std::nullopt;
        co_return body;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> RemoteChatRepository::saveDraft(QString channelId, QString text)
{
    const QString path = segmentPath(u"/channels/%1/draft", {channelId});
    const QJsonObject body{{QStringLiteral("body"), cutOnWholeCharacters(text, kDraftLimit)}};
    co_await m_client.putJson(path, body);
}

QCoro::Task<> RemoteChatRepository::deleteDraft(QString channelId)
{
    const QString path = segmentPath(u"/channels/%1/draft", {channelId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<std::optional<QList<ChatDraft>>> RemoteChatRepository::myDrafts()
{
    QList<QJsonObject> entries;
    try {
        entries = co_await m_client.getJsonList(QStringLiteral("/me/drafts"));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    QList<ChatDraft> drafts;
    for (const QJsonObject &entry : std::as_const(entries)) {
        ChatDraft draft = ChatDraft::fromJson(entry);
        if (!draft.body.trimmed().isEmpty())
            drafts.append(draft);
    }
    co_return drafts;
}

// ---- Emojis, slash commands, mentions, shared items and members ----------------------------

QCoro::Task<QList<CustomEmoji>> RemoteChatRepository::customEmojis()
{
    QList<CustomEmoji> emojis;
    try {
        const QList<QJsonObject> entries = co_await m_client.getJsonList(QStringLiteral("/custom-emojis"));
        for (const QJsonObject &entry : entries)
            emojis.append(CustomEmoji::fromJson(entry));
    } catch (const ApiFailure &) {
        emojis.clear();
    }
    co_return emojis;
}

QCoro::Task<std::optional<CustomEmoji>> RemoteChatRepository::createCustomEmoji(QString shortcode, QString fileRef)
{
    try {
        const QJsonObject body{{QStringLiteral("shortcode"), shortcode}, {QStringLiteral("fileRef"), fileRef}};
        const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/custom-emojis"), body);
        co_return CustomEmoji::fromJson(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChatRepository::deleteCustomEmoji(QString emojiId)
{
    try {
        const QString path = segmentPath(u"/custom-emojis/%1", {emojiId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<QList<SlashCommand>> RemoteChatRepository::slashCommands(QString channelId)
{
    QList<SlashCommand> commands;
    try {
        const QString path = segmentPath(u"/channels/%1/slash-commands", {channelId});
        const QList<QJsonObject> entries = co_await m_client.getJsonList(path);
        for (const QJsonObject &entry : entries)
            commands.append(SlashCommand::fromJson(entry));
    } catch (const ApiFailure &) {
        commands.clear();
    }
    co_return commands;
}

QCoro::Task<std::optional<SlashCommandOutcome>> RemoteChatRepository::executeSlashCommand(
    QString channelId, QString input)
{
    try {
        const QString path = segmentPath(u"/channels/%1/slash-commands", {channelId});
        const QJsonObject body{{QStringLiteral("input"), input}};
        const QJsonObject answer = co_await m_client.postJson(path, body);
        co_return SlashCommandOutcome::fromJson(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<MentionSuggestion>> RemoteChatRepository::fetchMentionCandidates(
    QString channelId, int limit, QString search)
{
    QList<MentionSuggestion> suggestions;
    try {
        const QString path = segmentPath(u"/channels/%1/mentions", {channelId});
        QueryParams query;
        const QString trimmed = search.trimmed();
        if (!trimmed.isEmpty())
            query.append({QStringLiteral("search"), trimmed});
        query.append({QStringLiteral("limit"), limit});
        const QJsonObject answer = co_await m_client.getJson(path, query);
        for (const QJsonObject &entry : json::objects(json::list(answer, key("candidates")))) {
            MentionSuggestion suggestion;
            suggestion.token = textOf(entry, "token");
            if (suggestion.token.isEmpty())
                continue;
            const QString label = textOf(entry, "label");
            suggestion.label = label.isEmpty() ? suggestion.token : label;
            suggestion.id = optionalTextOf(entry, "id");
            suggestion.isGroup = textOf(entry, "type").toLower() != QLatin1String("user");
            suggestions.append(suggestion);
        }
    } catch (const ApiFailure &) {
        suggestions.clear();
    }
    co_return suggestions;
}

QCoro::Task<std::optional<QList<SharedItem>>> RemoteChatRepository::fetchSharedItems(QString channelId)
{
    QList<QJsonObject> entries;
    try {
        const QString path = segmentPath(u"/channels/%1/shared-items", {channelId});
        entries = co_await m_client.getJsonList(path);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    QList<SharedItem> items;
    for (const QJsonObject &entry : std::as_const(entries)) {
        SharedItem item;
        item.messageId = textOf(entry, "messageId");
        item.name = textOf(entry, "name");
        item.category = categorie(entry.value(key("category")));
        item.fileRef = optionalTextOf(entry, "fileRef");
        item.mime = optionalTextOf(entry, "mime");
        item.sizeBytes = json::truncatedNumber(entry, key("sizeBytes"));
        if (const auto duration = json::truncatedNumber(entry, key("durationSeconds")))
            item.durationSeconds = int(*duration);
        item.createdAt = json::instant(entry, key("createdAt"));
        items.append(item);
    }
    co_return items;
}

QCoro::Task<QList<Person>> RemoteChatRepository::fetchMembers(QString channelId)
{
    co_return co_await membersOf(channelId, false);
}

QCoro::Task<QList<Person>> RemoteChatRepository::membersOf(QString channelId, bool heldBack)
{
    const Alive alive(this);
    QList<QJsonObject> members;
    try {
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        co_return QList<Person>();
    }
    alive.check();
    co_return co_await peopleOf(idsOfMembers(members, heldBack));
}

QCoro::Task<QList<Person>> RemoteChatRepository::peopleOf(QStringList ids)
{
    QList<Person> people;
    if (ids.isEmpty())
        co_return people;
    const Alive alive(this);
    co_await resoudre(ids);
    alive.check();
    const chat::ChatReader read = reader();
    for (const QString &id : std::as_const(ids))
        people.append(read.personne(id));
    co_return people;
}

QStringList RemoteChatRepository::idsOfMembers(const QList<QJsonObject> &members, bool heldOnly)
{
    QStringList ids;
    for (const QJsonObject &member : members) {
        const QString id = textOf(member, "userId");
        if (!id.isEmpty() && (!heldOnly || json::flag(member, key("heldInLobby"))))
            ids.append(id);
    }
    return ids;
}

QCoro::Task<std::optional<QList<ChannelMember>>> RemoteChatRepository::fetchChannelMembers(QString channelId)
{
    const Alive alive(this);
    QList<QJsonObject> members;
    try {
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    alive.check();
    QStringList ids;
    for (const QJsonObject &member : std::as_const(members)) {
        const QString id = textOf(member, "userId");
        if (!id.isEmpty())
            ids.append(id);
    }
    if (ids.isEmpty())
        co_return QList<ChannelMember>();
    co_await resoudre(ids);
    alive.check();
    const chat::ChatReader read = reader();
    QList<ChannelMember> result;
    for (const QJsonObject &member : std::as_const(members)) {
        const QString id = textOf(member, "userId");
        if (id.isEmpty())
            continue;
        result.append(ChannelMember{
            read.personne(id), textOf(member, "role").toUpper(), json::instant(member, key("modMutedUntil"))});
    }
    co_return result;
}

// ---- Meeting access, lobby and invitations -------------------------------------------------

QCoro::Task<std::optional<MeetingAccess>> RemoteChatRepository::fetchMeetingAccess(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/meeting-access", {channelId});
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        MeetingAccess access;
        access.number = textOf(answer, "meetingNumber");
        if (access.number.isEmpty())
            co_return std::nullopt;
        access.passcode = optionalTextOf(answer, "passcode");
        access.joinToken = optionalTextOf(answer, "joinToken");
        co_return access;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChatRepository::revokeMeetingAccess(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/meeting-access", {channelId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::membership(QString path)
{
    try {
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        co_return membershipFrom(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::joinMeetingByNumber(
    QString number, QString passcode)
{
    try {
        const QJsonObject body{
            {QStringLiteral("meetingNumber"), number.trimmed()}, {QStringLiteral("passcode"), passcode.trimmed()}};
        const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/meetings/join"), body);
        co_return membershipFrom(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChatRepository::syncMeetingInvitees(
    QStringList add, QStringList addEmails, QString number, QString passcode, QStringList remove)
{
    try {
        const QJsonObject body{{QStringLiteral("meetingNumber"), number}, {QStringLiteral("passcode"), passcode},
            {QStringLiteral("add"), stringArray(add)}, {QStringLiteral("remove"), stringArray(remove)},
            {QStringLiteral("addEmails"), stringArray(addEmails)}};
        co_await m_client.postJson(QStringLiteral("/meetings/invitees"), body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<QList<QJsonObject>>> RemoteChatRepository::lobbyEntries(QString channelId, bool *noLobby)
{
    try {
        const QString path = segmentPath(u"/channels/%1/lobby/waiting", {channelId});
        co_return co_await m_client.getJsonList(path);
    } catch (const ApiFailure &failure) {
        *noLobby = failure.kind() == ApiFailureKind::notFound && !channelId.isEmpty();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Person>> RemoteChatRepository::waitingIn(QList<QJsonObject> entries)
{
    const Alive alive(this);
    QStringList members;
    for (const QJsonObject &entry : std::as_const(entries)) {
        const QString id = textOf(entry, "userId");
        if (!id.isEmpty() && !json::flag(entry, key("guest")))
            members.append(id);
    }
    co_await resoudre(members);
    alive.check();
    const chat::ChatReader read = reader();
    QList<Person> people;
    for (const QJsonObject &entry : std::as_const(entries)) {
        const QString id = textOf(entry, "userId");
        if (id.isEmpty())
            continue;
        people.append(json::flag(entry, key("guest")) ? guestFrom(entry) : read.personne(id));
    }
    co_return people;
}

QCoro::Task<QList<Person>> RemoteChatRepository::fetchLobby(QString channelId)
{
    const Alive alive(this);
    bool noLobby = false;
    const std::optional<QList<QJsonObject>> entries = co_await lobbyEntries(channelId, &noLobby);
    alive.check();
    if (entries)
        co_return co_await waitingIn(*entries);
    if (!noLobby)
        co_return QList<Person>();
    // A channel without a lobby: the members held back are the ones waiting.
    co_return co_await membersOf(channelId, true);
}

QCoro::Task<LobbyAndMembers> RemoteChatRepository::fetchLobbyAndMembers(QString channelId)
{
    const Alive alive(this);
    bool noLobby = false;
    const std::optional<QList<QJsonObject>> entries = co_await lobbyEntries(channelId, &noLobby);
    alive.check();
    QList<QJsonObject> members;
    try {
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        // Neither the members nor, without a lobby, the people held back.
    }
    alive.check();
    LobbyAndMembers read;
    read.members = co_await peopleOf(idsOfMembers(members, false));
    alive.check();
    if (entries)
        read.lobby = co_await waitingIn(*entries);
    else if (noLobby)
        read.lobby = co_await peopleOf(idsOfMembers(members, true));
    co_return read;
}

QCoro::Task<bool> RemoteChatRepository::admitFromLobby(QString channelId, QString userId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/lobby/admit/%2", {channelId, userId});
        co_await m_client.postJson(path, QJsonObject());
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteChatRepository::denyFromLobby(QString channelId, QString userId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/lobby/deny/%2", {channelId, userId});
        co_await m_client.postJson(path, QJsonObject());
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<int>> RemoteChatRepository::admitAllFromLobby(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/lobby/admit-all", {channelId});
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        co_return int(json::truncatedNumber(answer, key("admitted")).value_or(0));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<Person>> RemoteChatRepository::fetchGuests(QString channelId)
{
    QList<Person> guests;
    try {
        const QString path = segmentPath(u"/channels/%1/lobby/guests", {channelId});
        const QList<QJsonObject> entries = co_await m_client.getJsonList(path);
        for (const QJsonObject &entry : entries) {
            if (!textOf(entry, "userId").isEmpty())
                guests.append(guestFrom(entry));
        }
    } catch (const ApiFailure &) {
        guests.clear();
    }
    co_return guests;
}

QCoro::Task<std::optional<qint64>> RemoteChatRepository::fetchDefaultPermissions(QString channelId)
{
    try {
        const QString path = segmentPath(u"/channels/%1/capabilities", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        co_return json::truncatedNumber(json::object(answer, key("room")), key("defaultPermissions"));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

qint64 RemoteChatRepository::attendeeRightsMask(qint64 current, const AttendeeRights &rights)
{
    qint64 mask = (current & 0x01) ? current : 0x06;
    mask &= ~qint64(0xF0);
    if (rights.mic)
        mask |= 0x10;
    if (rights.camera)
        mask |= 0x20;
    if (rights.screen)
        mask |= 0x40;
    if (rights.chat)
        mask |= 0x80;
    if ((mask & 0x0E) == 0x06 && rights.all())
        return 0;
    return mask | 0x01;
}

QCoro::Task<bool> RemoteChatRepository::setAttendeeRights(QString channelId, AttendeeRights rights)
{
    const Alive alive(this);
    const std::optional<qint64> current = co_await fetchDefaultPermissions(channelId);
    if (!current)
        co_return false;
    try {
        alive.check();
        const QString path = segmentPath(u"/channels/%1/permissions/default", {channelId});
        const QJsonObject body{{QStringLiteral("permissions"), double(attendeeRightsMask(*current, rights))}};
        co_await m_client.putJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<QJsonObject> RemoteChatRepository::meetingSettings(QString channelId)
{
    const QString path = segmentPath(u"/channels/%1/meeting-access", {channelId});
    co_return co_await m_client.getJson(path);
}

QCoro::Task<bool> RemoteChatRepository::patchMeetingSettings(QString channelId, QJsonObject body)
{
    try {
        const QString path = segmentPath(u"/channels/%1/meeting-access", {channelId});
        co_await m_client.patchJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<std::optional<MeetingEntryPolicy>> RemoteChatRepository::fetchEntryPolicy(QString channelId)
{
    try {
        const QJsonObject answer = co_await meetingSettings(channelId);
        co_return meetingEntryPolicyFromWire(json::text(answer, key("lobbyBypass")));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<MeetingEntryPolicyWrite> RemoteChatRepository::setEntryPolicy(QString channelId, MeetingEntryPolicy policy)
{
    try {
        const QString path = segmentPath(u"/channels/%1/meeting-access", {channelId});
        const QJsonObject body{{QStringLiteral("lobbyBypass"), lobbyBypass(policy)}};
        co_await m_client.patchJson(path, body);
        co_return MeetingEntryPolicyWrite::saved;
    } catch (const ApiFailure &failure) {
        if (failure.code() == QStringLiteral("MEETING_LOBBY_BYPASS_CAPPED"))
            co_return MeetingEntryPolicyWrite::capped;
        co_return MeetingEntryPolicyWrite::refused;
    }
}

QCoro::Task<std::optional<std::optional<MeetingGuestChat>>> RemoteChatRepository::fetchGuestChat(QString channelId)
{
    try {
        const QJsonObject answer = co_await meetingSettings(channelId);
        // An unknown value reads as null, as a failure does.
        using Answer = std::optional<std::optional<MeetingGuestChat>>;
        if (!answer.contains(key("guestChat")))
            co_return Answer(std::in_place, MeetingGuestChat::always);
        const std::optional<MeetingGuestChat> value = meetingGuestChatFromWire(json::text(answer, key("guestChat")));
        if (!value)
            co_return Answer();
        co_return Answer(std::in_place, value);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChatRepository::setGuestChat(QString channelId, MeetingGuestChat value)
{
    const QJsonObject body{{QStringLiteral("guestChat"), guestChatWire(value)}};
    co_return co_await patchMeetingSettings(channelId, body);
}

QCoro::Task<std::optional<bool>> RemoteChatRepository::fetchAskToJoin(QString channelId)
{
    try {
        const QJsonObject answer = co_await meetingSettings(channelId);
        const QJsonValue value = answer.value(key("askToJoin"));
        co_return value.isBool() ? value.toBool() : true;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChatRepository::setAskToJoin(QString channelId, bool on)
{
    const QJsonObject body{{QStringLiteral("askToJoin"), on}};
    co_return co_await patchMeetingSettings(channelId, body);
}

QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::acceptInviteLink(QString code)
{
    QString path;
    try {
        path = segmentPath(u"/vesk/invites/%1/accept", {code.trimmed()});
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return co_await membership(path);
}

QCoro::Task<std::optional<ChannelMembership>> RemoteChatRepository::acceptEmailInvitation(QString token)
{
    QString path;
    try {
        path = segmentPath(u"/email-invitations/%1/accept", {token.trimmed()});
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return co_await membership(path);
}

// ---- Resynchronisation ---------------------------------------------------------------------

QCoro::Task<SyncDelta> RemoteChatRepository::sync(SyncCursors cursors)
{
    SyncDelta delta;
    const Alive alive(this);
    // Every conversation is covered: one request per hundred cursors, in the given order.
    for (qsizetype start = 0; start < cursors.size(); start += kResyncBatch) {
        const SyncCursors batch = cursors.mid(start, kResyncBatch);
        QJsonArray sent;
        for (const auto &[channelId, seq] : batch)
            sent.append(
                QJsonObject{{QStringLiteral("channelId"), channelId}, {QStringLiteral("afterSeq"), double(seq)}});
        const QJsonObject body{{QStringLiteral("cursors"), sent}};
        const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/vesk/resync"), body);
        alive.check();
        delta.channels += chat::syncDeltaFrom(answer, batch).channels;
    }
    co_return delta;
}

QCoro::Task<qint64> RemoteChatRepository::seedCursor(QString channelId)
{
    const QString path = segmentPath(u"/channels/%1/events/snapshot", {channelId});
    const QueryParams query{{QStringLiteral("messageLimit"), 1}};
    const QJsonObject answer = co_await m_client.getJson(path, query);
    co_return json::integer(answer, key("newCursor"), 0);
}

} // namespace vesk

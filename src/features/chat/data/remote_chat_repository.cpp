/*
 * Turns the service's JSON answers into conversations, roles, access flags and sync deltas, and
 * sends the member's channel changes as small JSON bodies. A read typically awaits the client,
 * checks through a LifetimeGuard that the repository still exists, and decodes with a ChatReader
 * made on the spot. fetchConversations first loads the participants into the directory, and also
 * refills two pieces of shared state: the last-read identifiers and the named channels that
 * supportsMeetingLink consults. Some operations let ApiFailure reach the caller, while others wrap
 * the request in neutralAnswer and give false or nothing.
 */
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/neutral_answer.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_cache.h"

#include <QJsonArray>
#include <QPointer>
#include <climits>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

// A bot conversation goes out with the same type as a group. The return after the switch covers a
// value outside the enumerators; without a default label, a compiler can still warn when a new
// kind is left out.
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

// Hands a failure back as data instead of throwing, so the caller can finish the channel list too
// and then decide which failure matters. An answer without a channels array gives no counts and no
// failure, and leaves lastRead absent.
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
        // Clamped before narrowing to int: -3 becomes 0, and 3000000000 becomes 2147483647 instead
        // of wrapping.
        read.counts.insert(channelId, count >= 1 ? int(std::min<qint64>(count, INT_MAX)) : 0);
    }
    // Set even when the map is empty, so a readable answer without any last-read identifier clears
    // the previous map.
    read.lastRead = lastRead;
    co_return read;
}

} // namespace

// The client is held by reference and must outlive the repository. The identifier source and the
// directory may be empty or null, so code using them has to check first.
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

// Static and handed the guard, so it touches no member of an object that may be destroyed. Call it
// after an await and before using the repository again. It throws a network failure, so code
// catching ApiFailure needs no extra case.
void RemoteChatRepository::throwIfGone(const LifetimeGuard &guard)
{
    if (!guard.alive())
        throw ApiFailure(ApiFailure(ApiFailureKind::network).withCause(QStringLiteral("repository gone")));
}

QString RemoteChatRepository::apiBaseUrl() const
{
    return m_client.rawClient().baseUrl();
}

TokenStore *RemoteChatRepository::tokens() const
{
    return m_client.tokens();
}

// Built anew for each use with the identifier of the moment; a reader kept across a change of
// member would go on with the old one. The lookup holds a QPointer and answers nothing once the
// directory is gone.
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
    // Emptied before the signal, so a listener that looks at the cache finds it already cleared.
    m_attachments.clear();
    emit memberCachesCleared();
}

// Loads people into the directory ahead of decoding, because the reader's lookup is synchronous
// and cannot wait for them. Blanks and repeats are dropped; with no identifier left, or no
// directory, it returns without asking for anything.
QCoro::Task<> RemoteChatRepository::resoudre(QStringList ids)
{
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty() || !m_directory)
        co_return;
    const LifetimeGuard guard(this);
    QPointer<DirectoryCache> directory = m_directory;
    co_await directory->ensure(ids);
    throwIfGone(guard);
}

// ---- Conversations and channels ------------------------------------------------------------

QCoro::Task<QList<Conversation>> RemoteChatRepository::fetchConversations()
{
    co_return co_await fetchConversations(UnreadCountsFailure::absorb);
}

QCoro::Task<QList<Conversation>> RemoteChatRepository::fetchConversations(UnreadCountsFailure onUnreadFailure)
{
    const LifetimeGuard guard(this);
    // Both reads run together; both are awaited before anything is decided.
    QCoro::Task<UnreadRead> unreadTask = readUnread(m_client);
    QList<QJsonObject> channels;
    std::optional<ApiFailure> listFailure;
    try {
        channels = co_await m_client.getJsonList(QStringLiteral("/channels"));
    } catch (const ApiFailure &failure) {
        // Kept rather than thrown, so the unread read still finishes and its last-read map is
        // stored even when the channel list fails.
        listFailure = failure;
    }
    const UnreadRead unread = co_await std::move(unreadTask);
    throwIfGone(guard);
    if (unread.lastRead)
        m_lastRead = *unread.lastRead;
    // The list's failure takes precedence over one of the unread counts. Under absorb, the latter
    // leaves an empty count map and the conversations are still built.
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
    // Replaced as a whole, so a channel that is no longer listed or no longer named drops out too.
    m_namedChannels = named;
    // One lookup covers the participants of the whole list, instead of one per channel.
    co_await resoudre(participants);
    throwIfGone(guard);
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
    const LifetimeGuard guard(this);
    // A name of spaces only counts as none, and a one-to-one conversation is sent without a name
    // even when one is given.
    const QString trimmed = name.value_or(QString()).trimmed();
    QJsonObject body{{QStringLiteral("type"), channelTypeOf(kind)}};
    if (kind != ConversationKind::OneToOne && !trimmed.isEmpty())
        body.insert(QStringLiteral("name"), trimmed);
    body.insert(QStringLiteral("memberUserIds"), QJsonArray::fromStringList(memberUserIds));
    const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/channels"), body);
    throwIfGone(guard);
    // Recorded at once from the answer, so supportsMeetingLink knows the new channel before the
    // next list read.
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
    const QString path = requiredApiPath(u"/channels/%1/members/%2", {channelId, me});
    // No member is used after this await, so no lifetime guard is needed; the same holds for the
    // three writes below.
    co_await m_client.deleteRequest(path);
}

QCoro::Task<> RemoteChatRepository::setConversationMuted(QString channelId, bool muted)
{
    const QString path = requiredApiPath(u"/channels/%1/members/me", {channelId});
    QJsonObject body;
    if (muted) {
        body.insert(QStringLiteral("notificationMode"), QStringLiteral("NONE"));
    } else {
        body.insert(QStringLiteral("notificationMode"), QStringLiteral("ALL"));
        // Sent as an explicit null: in a partial update, leaving the key out would say nothing
        // about a value already stored.
        body.insert(QStringLiteral("mutedUntil"), QJsonValue::Null);
    }
    co_await m_client.patchJson(path, body);
}

QCoro::Task<> RemoteChatRepository::setConversationFavorite(QString channelId, bool favorite)
{
    const QString path = requiredApiPath(u"/channels/%1/members/me", {channelId});
    const QJsonObject body{{QStringLiteral("favorite"), favorite}};
    co_await m_client.patchJson(path, body);
}

// A refused identifier or a failed request reaches the caller as ApiFailure, whereas markUnread
// answers false.
QCoro::Task<> RemoteChatRepository::markRead(QString channelId, QString lastReadMessageId)
{
    const QString path = requiredApiPath(u"/channels/%1/read-cursor", {channelId});
    const QJsonObject body{{QStringLiteral("lastReadMessageId"), lastReadMessageId}};
    co_await m_client.putJson(path, body);
}

QCoro::Task<bool> RemoteChatRepository::markUnread(QString channelId, QString lastReadMessageId)
{
    // The lambda is a coroutine capturing by reference. Keeping it in a named local lets the
    // closure and what it captures live in this suspended frame until the request ends.
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/channels/%1/mark-unread", {channelId});
        const QJsonObject body{{QStringLiteral("lastReadMessageId"), lastReadMessageId}};
        co_await m_client.postJson(path, body);
    };
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<std::optional<Conversation>> RemoteChatRepository::noteToSelf()
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        co_return co_await m_client.getJson(QStringLiteral("/me/vesk/note-to-self"));
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    // neutralAnswer covers only the request, so a repository destroyed while a successful answer
    // was on its way throws here instead of giving nothing.
    throwIfGone(guard);
    co_return reader().conversation(answer);
}

// Answers from memory without a request: false until a list read or createChannel has recorded the
// channel as named.
bool RemoteChatRepository::supportsMeetingLink(const QString &channelId) const
{
    return m_namedChannels.contains(channelId);
}

QCoro::Task<QList<QJsonObject>> RemoteChatRepository::tousLesMembres(QString channelId)
{
    const LifetimeGuard guard(this);
    const QString path = requiredApiPath(u"/channels/%1/members", {channelId});
    QList<QJsonObject> members;
    // Bounds the loop whatever the service answers: 50 pages of 200 make 10000 members when it
    // keeps to the limit. A failure on any page throws, and the pages read so far are lost.
    for (int page = 0; page < 50; ++page) {
        const QueryParams query{{QStringLiteral("limit"), 200}, {QStringLiteral("page"), page}};
        const QJsonObject answer = co_await m_client.getJson(path, query);
        throwIfGone(guard);
        const QJsonValue content = answer.value(key("content"));
        if (!content.isArray() || content.toArray().isEmpty())
            break;
        members += json::objects(content.toArray());
        // Goes on only for an explicit false. A missing key reads as undefined, which differs from
        // false, so the loop ends after this page.
        if (answer.value(key("last")) != QJsonValue(false))
            break;
    }
    co_return members;
}

// Scans the member list for the signed-in member. A failed read, nobody signed in, a member not
// listed and an empty role all give nothing, so a caller cannot tell them apart.
QCoro::Task<std::optional<QString>> RemoteChatRepository::fetchMyChannelRole(QString channelId)
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> { co_return co_await tousLesMembres(channelId); };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QList<QJsonObject> &members = *answered;
    throwIfGone(guard);
    const QString me = m_myUserId ? m_myUserId() : QString();
    if (me.isEmpty())
        co_return std::nullopt;
    for (const QJsonObject &member : std::as_const(members)) {
        if (textOf(member, "userId") == me) {
            // Upper case lets callers compare with fixed words such as OWNER, whatever case was
            // received.
            const QString role = textOf(member, "role").toUpper();
            if (role.isEmpty())
                co_return std::nullopt;
            co_return role;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> RemoteChatRepository::roomCapabilities(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/capabilities", {channelId});
        co_return co_await m_client.getJson(path);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    co_return json::object(*answered, key("room"));
}

QCoro::Task<std::optional<bool>> RemoteChatRepository::fetchReadOnly(QString channelId)
{
    const std::optional<QJsonObject> room = co_await roomCapabilities(channelId);
    if (!room)
        co_return std::nullopt;
    const QJsonValue readOnly = room->value(key("readOnly"));
    // Only a number counts as known: 1 gives true and 0 gives false, while a missing key or a JSON
    // true gives nothing.
    if (!readOnly.isDouble())
        co_return std::nullopt;
    co_return readOnly.toDouble() == 1.0;
}

QCoro::Task<std::pair<QString, QString>> meetingNumberAndCode(RemoteChatRepository &repository, QString channelId)
{
    const std::optional<MeetingAccess> access = co_await repository.fetchMeetingAccess(channelId);
    // A blank number counts as no meeting, but any other is returned as received, untrimmed. A
    // meeting without a link code still gives its number, with an empty second part.
    if (!access || access->number.trimmed().isEmpty())
        co_return std::pair<QString, QString>();
    co_return std::pair{access->number, access->linkCode().value_or(QString())};
}

QCoro::Task<std::optional<bool>> lectureSeulePourMoi(RemoteChatRepository &repository, QString channelId)
{
    const LifetimeGuard guard(&repository);
    const std::optional<bool> readOnly = co_await repository.fetchReadOnly(channelId);
    // False and unknown are final, which saves reading the member list. Only a read-only channel
    // needs the role: OWNER then gives false, MEMBER gives true.
    if (!readOnly || !*readOnly)
        co_return readOnly;
    // The repository is only a reference held across an await, so it is checked before the next
    // call; its absence counts as unknown.
    if (!guard.alive())
        co_return std::nullopt;
    const std::optional<QString> role = co_await repository.fetchMyChannelRole(channelId);
    if (!role)
        co_return std::nullopt;
    co_return !(*role == QLatin1String("OWNER") || *role == QLatin1String("ADMIN"));
}

// ---- Resynchronisation ---------------------------------------------------------------------

QCoro::Task<SyncDelta> RemoteChatRepository::sync(SyncCursors cursors)
{
    SyncDelta delta;
    const LifetimeGuard guard(this);
    // Every conversation is covered: one request per hundred cursors, in the given order.
    for (qsizetype start = 0; start < cursors.size(); start += kResyncBatch) {
        // With 250 cursors, start takes 0, 100 and 200, and the batches hold 100, 100 and 50. An
        // empty list sends nothing and gives an empty delta.
        const SyncCursors batch = cursors.mid(start, kResyncBatch);
        QJsonArray sent;
        for (const auto &[channelId, seq] : batch)
            sent.append(
                QJsonObject{{QStringLiteral("channelId"), channelId}, {QStringLiteral("afterSeq"), double(seq)}});
        const QJsonObject body{{QStringLiteral("cursors"), sent}};
        const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/vesk/resync"), body);
        throwIfGone(guard);
        // Each answer is decoded with the batch that asked for it. A failure in a later batch
        // throws away what was gathered, so the caller gets the whole delta or none.
        delta.channels += chat::syncDeltaFrom(answer, batch).channels;
    }
    co_return delta;
}

QCoro::Task<qint64> RemoteChatRepository::seedCursor(QString channelId)
{
    const QString path = requiredApiPath(u"/channels/%1/events/snapshot", {channelId});
    // Only the cursor is used, so the snapshot is limited to one message. An answer without a
    // cursor gives 0, while a failed request throws.
    const QueryParams query{{QStringLiteral("messageLimit"), 1}};
    const QJsonObject answer = co_await m_client.getJson(path, query);
    co_return json::integer(answer, key("newCursor"), 0);
}

} // namespace vesk

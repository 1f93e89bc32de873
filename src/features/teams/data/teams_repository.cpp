/*
 * Reads teams and channels from the service's JSON and sends changes back as small request bodies.
 * `read` is the centre: it fetches teams and channels, adds unread counts and members on request,
 * then joins the channels to their teams by `teamId`. `fetchSnapshot`, `fetchTeams` and
 * `fetchJoinableChannels` are built on it. Conversion is kept in the free functions of `teams`,
 * where a null pointer means that part was not read. Calls that answer an optional or a list of
 * joinable channels turn an ApiFailure into nothing or an empty list; the others let it reach the
 * caller.
 */
#include "features/teams/data/teams_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

#include <QJsonArray>
#include <QSet>

namespace vesk {

namespace {

using json::key;

// An answer without a "channels" array gives an empty hash, which still counts as a successful
// read. An entry without an identifier is dropped, one without a readable count becomes 0, and of
// two entries for one channel the later wins.
QHash<QString, int> unreadCountsFrom(const QJsonObject &answer)
{
    QHash<QString, int> counts;
    const QJsonValue channels = answer.value(key("channels"));
    if (!channels.isArray())
        return counts;
    for (const QJsonObject &entry : json::objects(channels.toArray())) {
        const QString channelId = json::id(entry, key("channelId"));
        if (!channelId.isEmpty())
            counts.insert(channelId, int(json::truncatedNumber(entry, key("unreadCount")).value_or(0)));
    }
    return counts;
}

// The unread count of every channel; nothing when they cannot be read (the flags then stay off).
QCoro::Task<std::optional<QHash<QString, int>>> unreadCounts(ApiClient &client)
{
    // Unread flags are an extra, so an ApiFailure here must not cost the caller its teams. Other
    // exceptions still pass through.
    try {
        const QJsonObject answer = co_await client.getJson(QStringLiteral("/me/vesk/unread-counts"));
        co_return unreadCountsFrom(answer);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

// A team's member identifiers; nothing when they cannot be read (the team's members stay unknown).
QCoro::Task<std::optional<QStringList>> teamMembers(ApiClient &client, QString teamId)
{
    try {
        // Built inside the try so that the ApiFailure thrown for an empty identifier also ends as
        // nothing. An empty list means something else: the read succeeded and no row carried a
        // user.
        const QString path = requiredApiPath(u"/teams/%1/members", {teamId});
        const QList<QJsonObject> rows = co_await client.getJsonList(path);
        QStringList ids;
        for (const QJsonObject &row : rows) {
            const QString userId = json::id(row, key("userId"));
            if (!userId.isEmpty())
                ids.append(userId);
        }
        co_return ids;
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

} // namespace

namespace teams {

// Case is ignored here, unlike the other enumerated fields: "mentions" and "MENTIONS" read the
// same. A missing, non-text or unfamiliar value falls back to `all`, so a channel is not silenced
// by an answer that could not be understood.
ChannelNotifications notificationsFrom(const QJsonValue &value)
{
    if (!value.isString())
        return ChannelNotifications::all;
    const QString mode = value.toString().toUpper();
    if (mode == QLatin1String("NONE"))
        return ChannelNotifications::none;
    if (mode == QLatin1String("MENTIONS"))
        return ChannelNotifications::mentions;
    return ChannelNotifications::all;
}

// `unreadCounts` may be null and is used only during the call. Null, or a channel absent from the
// hash, leaves `hasUnread` false. "type" and "conversationLayout" are compared exactly, so
// whatever is not "PRIVATE" reads as standard and whatever is not "THREADS" as posts.
Channel channelFrom(const QJsonObject &row, const QHash<QString, int> *unreadCounts)
{
    Channel channel;
    channel.id = json::id(row, key("id"));
    channel.name = json::text(row, key("name"));
    channel.hasUnread = unreadCounts && unreadCounts->value(channel.id, 0) > 0;
    channel.isPrivate = json::text(row, key("type")) == QLatin1String("PRIVATE");
    channel.topic = json::text(row, key("topic"));
    channel.privacy = channel.isPrivate ? ChannelPrivacy::privateChannel : ChannelPrivacy::standard;
    channel.layout = json::text(row, key("conversationLayout")) == QLatin1String("THREADS") ? ChannelLayout::threads
                                                                                            : ChannelLayout::posts;
    channel.notifications = notificationsFrom(row.value(key("notificationMode")));
    return channel;
}

// The three pointers are optional and borrowed for the call. Null `channelRows` leaves the team
// without channels. Null `memberIds` leaves `membersKnown` unset, whereas a pointer to an empty
// list says that the members were read and there are none.
Team teamFrom(const QJsonObject &row, const QList<QJsonObject> *channelRows, const QStringList *memberIds,
    const QHash<QString, int> *unreadCounts)
{
    Team team;
    team.id = json::id(row, key("id"));
    team.name = json::optionalText(row, key("name")).value_or(QStringLiteral("Équipe"));
    if (channelRows) {
        for (const QJsonObject &channelRow : *channelRows)
            team.channels.append(channelFrom(channelRow, unreadCounts));
    }
    team.description = json::text(row, key("description"));
    // Compared as sent: a role in another case is not one the service gives.
    const QString role = json::text(row, key("myRole"));
    team.role = role == QLatin1String("OWNER") ? TeamRole::owner
        : role == QLatin1String("ADMIN")       ? TeamRole::admin
        : role == QLatin1String("MEMBER")      ? TeamRole::member
                                               : TeamRole::unknown;
    team.archived = json::flag(row, key("archived"));
    if (memberIds) {
        team.members = *memberIds;
        team.membersKnown = true;
    }
    return team;
}

QString privacyWire(ChannelPrivacy privacy)
{
    return privacy == ChannelPrivacy::privateChannel ? QStringLiteral("PRIVATE") : QStringLiteral("PUBLIC");
}

QString layoutWire(ChannelLayout layout)
{
    return layout == ChannelLayout::threads ? QStringLiteral("THREADS") : QStringLiteral("POSTS");
}

QString notificationsWire(ChannelNotifications mode)
{
    // No default label, so a compiler that checks enum switches can point out a mode added later;
    // `all` leaves the switch to share the final return.
    switch (mode) {
    case ChannelNotifications::mentions: return QStringLiteral("MENTIONS");
    case ChannelNotifications::none: return QStringLiteral("NONE");
    case ChannelNotifications::all: break;
    }
    return QStringLiteral("ALL");
}

// Pages are numbered from 0 and read one at a time, since the need for the next is known only from
// the previous answer. The bounds give at most 25 × 200 = 5000 rows; a longer list is cut there.
// An ApiFailure on a later page discards the rows already gathered. `path` is taken by value
// because the coroutine uses it again after suspending.
QCoro::Task<QList<QJsonObject>> allPages(ApiClient &client, QString path)
{
    QList<QJsonObject> rows;
    for (int page = 0; page < RemoteTeamsRepository::kMaxPages; ++page) {
        const QueryParams query{
            {QStringLiteral("limit"), RemoteTeamsRepository::kPageSize}, {QStringLiteral("page"), page}};
        const QJsonObject answer = co_await client.getJson(path, query);
        const QJsonValue content = answer.value(key("content"));
        // An empty page ends the read even if it says "last": false, which avoids asking on to the
        // page limit for nothing.
        if (!content.isArray() || content.toArray().isEmpty())
            break;
        rows.append(json::objects(content.toArray()));
        // Only an explicit "last": false asks for more; an absent one ends the read.
        const QJsonValue last = answer.value(key("last"));
        if (!(last.isBool() && !last.toBool()))
            break;
    }
    co_return rows;
}

} // namespace teams

// The team and channel lists are required: an ApiFailure in either leaves through this call.
// Counts and members are optional: their helpers answer nothing on ApiFailure and the snapshot is
// built without them. `withDetails` false skips both, saving one request for the counts and one
// per team.
QCoro::Task<TeamsSnapshot> RemoteTeamsRepository::read(bool withDetails)
{
    ApiClient &client = m_client;
    // The three reads start together; each is awaited in turn.
    QCoro::Task<QList<QJsonObject>> teamsRead = client.getJsonList(QStringLiteral("/me/vesk/teams"));
    QCoro::Task<QList<QJsonObject>> channelsRead = teams::allPages(client, QStringLiteral("/channels"));
    // The outer optional says whether the counts were asked for, the inner one whether they could
    // be read. Both cases of nothing end up as an empty `counts` below.
    std::optional<QCoro::Task<std::optional<QHash<QString, int>>>> countsRead;
    if (withDetails)
        countsRead.emplace(unreadCounts(client));

    const QList<QJsonObject> teamRows = co_await teamsRead;
    const QList<QJsonObject> channelRows = co_await channelsRead;
    std::optional<QHash<QString, int>> counts;
    if (countsRead)
        counts = co_await *countsRead;

    // Empty identifiers are kept so that `teamIds`, `teamRows` and `members` share the same index.
    QStringList teamIds;
    for (const QJsonObject &row : teamRows)
        teamIds.append(json::id(row, key("id")));

    QList<std::optional<QStringList>> members(teamIds.size());
    if (withDetails) {
        // The member reads are all started before the first is awaited, so they overlap. A
        // std::vector holds them because a task can be moved but not copied.
        std::vector<QCoro::Task<std::optional<QStringList>>> reads;
        // `readFor` leads from a read back to its team, as teams without an identifier get no
        // read. With identifiers "a", "", "c" there are two reads and `readFor` is 0, 2: the
        // second result goes to `members[2]` and `members[1]` stays empty.
        std::vector<qsizetype> readFor;
        for (qsizetype i = 0; i < teamIds.size(); ++i) {
            if (teamIds.at(i).isEmpty())
                continue;
            reads.push_back(teamMembers(client, teamIds.at(i)));
            readFor.push_back(i);
        }
        for (std::size_t k = 0; k < reads.size(); ++k)
            members[readFor.at(k)] = co_await reads.at(k);
    }

    const QSet<QString> known(teamIds.cbegin(), teamIds.cend());
    QHash<QString, QList<QJsonObject>> byTeam;
    TeamsSnapshot snapshot;
    // A channel without a team is left out entirely. One whose team is not in the member's list is
    // grouped but never picked up below, and the `known` test keeps it out of the favourites too.
    // The duplicate check keeps the first position, hence the service's order.
    for (const QJsonObject &row : channelRows) {
        const QString teamId = json::id(row, key("teamId"));
        if (teamId.isEmpty())
            continue;
        byTeam[teamId].append(row);
        const QString channelId = json::id(row, key("id"));
        if (json::flag(row, key("favorite")) && known.contains(teamId) && !channelId.isEmpty()
            && !snapshot.favoriteChannelIds.contains(channelId))
            snapshot.favoriteChannelIds.append(channelId);
    }
    for (qsizetype i = 0; i < teamRows.size(); ++i) {
        const QString &teamId = teamIds.at(i);
        // Stands in for a team without an identifier, so that `rows` can bind to a list without
        // copying one. For a team with no channels `byTeam[teamId]` inserts an empty list; that
        // may move the hash's contents, so `rows` must not be kept beyond this iteration.
        const QList<QJsonObject> noChannels;
        const QList<QJsonObject> &rows = teamId.isEmpty() ? noChannels : byTeam[teamId];
        const std::optional<QStringList> &ids = members.at(i);
        // A team whose members could not be read passes null here and keeps its members unknown,
        // while the other teams keep theirs.
        snapshot.teams.append(
            teams::teamFrom(teamRows.at(i), &rows, ids ? &*ids : nullptr, counts ? &*counts : nullptr));
    }
    co_return snapshot;
}

QCoro::Task<TeamsSnapshot> RemoteTeamsRepository::fetchSnapshot()
{
    co_return co_await read(true);
}

// Without details no channel is flagged unread and no team has known members. Unlike
// `fetchJoinableChannels`, an ApiFailure reaches the caller.
QCoro::Task<QList<Team>> RemoteTeamsRepository::fetchTeams()
{
    const TeamsSnapshot snapshot = co_await read(false);
    co_return snapshot.teams;
}

// Listed channels minus those already found in the member's teams. Only identifiers are compared,
// so the read without details is enough. If either read fails the result is empty: listing without
// the member's own channels would offer those as joinable.
QCoro::Task<QList<Channel>> RemoteTeamsRepository::fetchJoinableChannels()
{
    ApiClient &client = m_client;
    try {
        const QList<QJsonObject> listed = co_await teams::allPages(client, QStringLiteral("/listed-channels"));
        const TeamsSnapshot mine = co_await read(false);
        QSet<QString> inMyTeams;
        for (const Team &team : mine.teams) {
            for (const Channel &channel : team.channels)
                inMyTeams.insert(channel.id);
        }
        QList<Channel> joinable;
        for (const QJsonObject &row : listed) {
            if (!inMyTeams.contains(json::id(row, key("id"))))
                joinable.append(teams::channelFrom(row, nullptr));
        }
        co_return joinable;
    } catch (const ApiFailure &) {
        co_return QList<Channel>();
    }
}

QCoro::Task<Team> RemoteTeamsRepository::createTeam(QString name)
{
    const QJsonObject body{{QStringLiteral("name"), name}};
    const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/teams"), body);
    // The team is built from the answer with no channels and its members unknown.
    co_return teams::teamFrom(answer, nullptr, nullptr, nullptr);
}

QCoro::Task<std::optional<Team>> RemoteTeamsRepository::updateTeam(
    QString teamId, std::optional<QString> name, std::optional<bool> archived)
{
    try {
        const QString path = requiredApiPath(u"/teams/%1", {teamId});
        // Only the given fields are sent, so an absent one is left out rather than cleared.
        // Presence is what counts: `archived` holding false is sent as false, and an empty name is
        // sent too.
        QJsonObject body;
        if (name)
            body.insert(QStringLiteral("name"), *name);
        if (archived)
            body.insert(QStringLiteral("archived"), *archived);
        const QJsonObject answer = co_await m_client.patchJson(path, body);
        co_return teams::teamFrom(answer, nullptr, nullptr, nullptr);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<int>> RemoteTeamsRepository::deleteTeam(QString teamId)
{
    try {
        const QString path = requiredApiPath(u"/teams/%1", {teamId});
        const QJsonObject answer = co_await m_client.deleteJson(path);
        // 0 also stands for an answer without "detachedChannels"; a failed deletion is told apart
        // by answering nothing.
        co_return int(json::truncatedNumber(answer, key("detachedChannels")).value_or(0));
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> RemoteTeamsRepository::addMember(QString teamId, QString userId)
{
    const QString path = requiredApiPath(u"/teams/%1/members", {teamId});
    // `userId` travels in the body, where `requiredApiPath` does not see it, so it is checked by
    // hand to fail with the same kind as an empty `teamId`.
    if (userId.isEmpty())
        throw ApiFailure(ApiFailure(ApiFailureKind::notFound).withCause(QStringLiteral("empty identifier")));
    const QJsonObject body{{QStringLiteral("userId"), userId}, {QStringLiteral("role"), QStringLiteral("MEMBER")}};
    co_await m_client.postJson(path, body);
}

QCoro::Task<> RemoteTeamsRepository::removeMember(QString teamId, QString userId)
{
    const QString path = requiredApiPath(u"/teams/%1/members/%2", {teamId, userId});
    co_await m_client.deleteRequest(path);
}

QCoro::Task<Channel> RemoteTeamsRepository::createChannel(
    QString teamId, ChannelLayout layout, QString name, ChannelPrivacy privacy, QString topic)
{
    // The path here is fixed and `teamId` goes in the body, so the empty check has to be made
    // explicitly before sending.
    if (teamId.isEmpty())
        throw ApiFailure(ApiFailure(ApiFailureKind::notFound).withCause(QStringLiteral("empty identifier")));
    QJsonObject body{{QStringLiteral("type"), teams::privacyWire(privacy)}, {QStringLiteral("name"), name},
        {QStringLiteral("teamId"), teamId}};
    if (!topic.isEmpty())
        body.insert(QStringLiteral("topic"), topic);
    body.insert(QStringLiteral("conversationLayout"), teams::layoutWire(layout));
    const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/channels"), body);

    // Not read through `channelFrom`, because what was asked fills the gaps in the answer. Privacy
    // is taken from the request; name and layout come from the answer when it has them. Asking for
    // threads gives threads if "conversationLayout" is absent, but posts if it says "POSTS". The
    // topic comes from the answer alone.
    Channel channel;
    channel.id = json::id(answer, key("id"));
    channel.name = answer.contains(key("name")) ? json::text(answer, key("name")) : name;
    channel.topic = json::text(answer, key("topic"));
    channel.isPrivate = privacy == ChannelPrivacy::privateChannel;
    channel.privacy = privacy;
    channel.layout = !answer.contains(key("conversationLayout"))
        ? layout
        : (json::text(answer, key("conversationLayout")) == QLatin1String("THREADS") ? ChannelLayout::threads
                                                                                     : ChannelLayout::posts);
    co_return channel;
}

QCoro::Task<std::optional<ChannelJoin>> RemoteTeamsRepository::joinChannel(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/join", {channelId});
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        // A join that succeeds may still leave the member waiting, so callers need to look at
        // `heldInLobby` and not just at whether there is a result.
        co_return ChannelJoin{json::flag(answer, key("alreadyMember")), json::flag(answer, key("heldInLobby"))};
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> RemoteTeamsRepository::setChannelNotifications(QString channelId, ChannelNotifications mode)
{
    const QString path = requiredApiPath(u"/channels/%1/members/me", {channelId});
    // Shares its path with `setConversationFavorite`; each patch carries just its own field, so
    // neither call sends a value for the other's setting.
    const QJsonObject body{{QStringLiteral("notificationMode"), teams::notificationsWire(mode)}};
    co_await m_client.patchJson(path, body);
}

QCoro::Task<> RemoteTeamsRepository::setConversationFavorite(QString channelId, bool favorite)
{
    const QString path = requiredApiPath(u"/channels/%1/members/me", {channelId});
    const QJsonObject body{{QStringLiteral("favorite"), favorite}};
    co_await m_client.patchJson(path, body);
}

} // namespace vesk

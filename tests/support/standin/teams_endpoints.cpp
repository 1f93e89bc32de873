#include "teams_endpoints.h"

#include "chat_endpoints.h"
#include "chat_wire.h"
#include "identity_endpoints.h"

#include <QJsonArray>
#include <QUrl>

namespace vesk::standin {

using namespace wire;

namespace {

Reply ok(const QJsonObject &body = {})
{
    return Reply::json(body);
}

// The one refusal for callers who lack a managing role, shared by the team handlers and
// channelFor(), so the code and wording stay the same for both.
Reply notManager()
{
    return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only owners and admins can do this"));
}

// A whole number in [low, high] under `key`; false when it is missing or another value.
bool wholeIn(const QJsonObject &body, const QString &key, int low, int high, int *out)
{
    const QJsonValue value = body.value(key);
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()) || value.toInteger() < low
        || value.toInteger() > high)
        return false;
    *out = int(value.toInteger());
    return true;
}

} // namespace

// Scans the list by user id and returns a pointer into `members`, or nullptr for someone outside
// the team. Adding or removing members can move the entries, so the pointer must not be kept
// across such a change.
TeamMemberRecord *TeamRecord::member(const QString &userId)
{
    for (TeamMemberRecord &entry : members) {
        if (entry.userId == userId)
            return &entry;
    }
    return nullptr;
}

TeamsEndpoints::TeamsEndpoints(StandInService &service, IdentityEndpoints &identity, ChatEndpoints &chat)
    : m_service(service), m_identity(identity), m_chat(chat)
{
    // Decides whether `user` may create a channel of `type` in a team. The refusals run from
    // unknown team or outsider, through archived team, to a type other than PUBLIC or PRIVATE, so
    // an outsider never learns that a team is archived. `members` is both input and output: it
    // comes in with the people asked for and may grow.
    m_chat.admitTeamChannel = [this](const QString &teamId, const QString &user, const QString &type,
                                  QStringList *members) {
        const auto found = teams.find(teamId);
        TeamRecord *team = found == teams.end() ? nullptr : &found->second;
        if (!team || !team->member(user))
            return notFound(QStringLiteral("team_not_found"), QStringLiteral("No such team"));
        if (team->archived)
            return conflict(QStringLiteral("team_archived"), QStringLiteral("The team is archived"));
        if (type != QLatin1String("PUBLIC") && type != QLatin1String("PRIVATE"))
            return badRequest(QStringLiteral("invalid_type"), QStringLiteral("A team channel is PUBLIC or PRIVATE"));
        // A PUBLIC channel takes in the whole team: with "a" asked for and a team of a, b and c,
        // the list becomes a, b, c. The contains() check keeps someone already named from being
        // listed twice. A PRIVATE channel keeps just the people asked for.
        if (type == QLatin1String("PUBLIC")) {
            for (const TeamMemberRecord &entry : team->members) {
                if (!members->contains(entry.userId))
                    members->append(entry.userId);
            }
        }
        // A Reply starts with status 200, so acceptance is marked with 0, which is no HTTP status
        // and cannot be mistaken for one of the refusals above.
        Reply allowed;
        allowed.status = 0;
        return allowed;
    };
    // Adds the settings kept in `admin` to a channel's JSON. The password itself stays out; only
    // whether one is set is told. The call setting belongs to the viewer, so two members can get
    // different JSON for the same channel, and a viewer who never chose gets true.
    m_chat.decorateChannel = [this](const ChatChannel &channel, const QString &viewer, QJsonObject *json) {
        // value() hands back a default record for a channel without one, so merely describing a
        // channel does not add an entry to `admin`, as operator[] would.
        const ChannelAdminRecord record = admin.value(channel.id);
        json->insert(QStringLiteral("hasPassword"), !record.password.isEmpty());
        json->insert(QStringLiteral("notificationCalls"), record.notifyCalls.value(viewer, true));
        json->insert(QStringLiteral("archived"), record.archived);
    };
    // Registering only stores the handlers. They look up teams and channels when a request
    // arrives, so teams added later through addTeam() are found without registering again.
    registerTeams();
    registerJoining();
    registerModeration();
    registerAdministration();
    registerWebhooks();
}

TeamsEndpoints::~TeamsEndpoints()
{
    // Both hooks capture `this`, so one left in place would run on a destroyed object if the chat
    // side were asked again. This also means the ChatEndpoints object must still exist when this
    // destructor runs.
    m_chat.admitTeamChannel = nullptr;
    m_chat.decorateChannel = nullptr;
}

// Creates a team directly, for the POST route as well as for setting up state without a request.
// An id already in use is not refused: name, description and creation time are overwritten, while
// the members already there stay and new ones are added.
TeamRecord &TeamsEndpoints::addTeam(
    const QString &id, const QString &name, const QStringList &memberIds, const QString &description)
{
    TeamRecord &team = teams[id];
    team.id = id;
    team.name = name;
    team.description = description;
    team.createdAt = now();
    // The first member to enter an empty team becomes OWNER and later ones MEMBER, so the order of
    // `memberIds` matters. For a new team, the ids a, b, a give a as OWNER and b as MEMBER, and
    // the second a is skipped.
    for (const QString &userId : memberIds) {
        if (!team.member(userId))
            team.members.append(
                TeamMemberRecord{userId, team.members.isEmpty() ? QStringLiteral("OWNER") : QStringLiteral("MEMBER")});
    }
    return team;
}

// Adds a channel without the checks of the admitTeamChannel hook: an archived team or another type
// is not refused here. It repeats that hook's rule for PUBLIC channels, so a change to who gets in
// must be made in both places.
ChatChannel &TeamsEndpoints::addTeamChannel(TeamRecord &team, const QString &id, const QString &type,
    const QString &name, const QString &topic, const QStringList &memberIds)
{
    QStringList members = memberIds;
    if (type == QLatin1String("PUBLIC")) {
        for (const TeamMemberRecord &entry : team.members) {
            if (!members.contains(entry.userId))
                members.append(entry.userId);
        }
    }
    ChatChannel &channel = m_chat.addChannel(id, type, name, members, now());
    // Team and topic are no part of addChannel()'s arguments, so they are set on the stored
    // channel afterwards; until `teamId` is set, the team routes do not count the channel as the
    // team's.
    channel.teamId = team.id;
    channel.topic = topic;
    return channel;
}

// Wraps a handler so that it runs only for a known caller. The pattern is given without the
// "/api/v1" prefix, and a request whose bearer token yields no user is answered 401 before the
// handler sees it. Handlers can therefore rely on `user` not being empty.
void TeamsEndpoints::on(const QByteArray &method, const QString &pattern, Authed handler)
{
    m_service.route(method, QStringLiteral("/api/v1") + pattern, [this, handler](const Request &request) {
        const QString user = m_identity.bearerUser(request);
        if (user.isEmpty())
            return Reply::failure(401, QStringLiteral("invalid_token"), QStringLiteral("Sign in again"));
        return handler(request, user);
    });
}

// One counter serves all prefixes, so numbers are not consecutive within a kind: after team t4 the
// next ban is ban5. Ids depend only on the order of calls, which keeps them repeatable from run to
// run.
QString TeamsEndpoints::newId(const QString &prefix)
{
    return prefix + QString::number(++m_nextId);
}

QJsonObject TeamsEndpoints::teamJson(const TeamRecord &team, const QString &viewer) const
{
    QJsonObject json{{QStringLiteral("id"), team.id}, {QStringLiteral("name"), team.name},
        {QStringLiteral("description"), team.description}, {QStringLiteral("archived"), team.archived},
        {QStringLiteral("createdAt"), instant(team.createdAt)}, {QStringLiteral("memberCount"), team.members.size()}};
    // The key "myRole" appears only when the viewer is in the team; for anyone else it is left out
    // rather than sent empty.
    for (const TeamMemberRecord &entry : team.members) {
        if (entry.userId == viewer)
            json.insert(QStringLiteral("myRole"), entry.role);
    }
    return json;
}

// Finds the team named by ":t" for a caller who belongs to it. On nullptr the handler returns
// `failure` as it stands; otherwise team->member(user) is certain to be non-null, which the
// handlers use without checking. Passing no `body` skips reading one, for routes that take none.
TeamRecord *TeamsEndpoints::teamFor(const Request &request, const QString &user, Reply *failure, QJsonObject *body)
{
    const auto it = teams.find(request.params.value(QStringLiteral("t")));
    // An unknown team and one the caller is not in get the same 404, so the answer does not give
    // away that the team exists. The body is read only after this, so an outsider sending bad JSON
    // still gets the 404.
    if (it == teams.end() || !it->second.member(user)) {
        *failure = notFound(QStringLiteral("team_not_found"), QStringLiteral("No such team"));
        return nullptr;
    }
    if (body && !bodyObject(request, body, failure))
        return nullptr;
    return &it->second;
}

// The channel counterpart of teamFor(), with the same contract: nullptr means `failure` is ready
// to return, otherwise the caller is a member. With `manage` set, the role that counts is the one
// held in the channel, not in its team, so a team owner with a plain role in the channel is
// refused.
ChatChannel *TeamsEndpoints::channelFor(
    const Request &request, const QString &user, bool manage, Reply *failure, QJsonObject *body)
{
    ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
    const ChatMember *member = channel ? channel->member(user) : nullptr;
    if (!member) {
        *failure = notFound(QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        return nullptr;
    }
    // Membership comes first, so an outsider gets 404 and only a member without the role gets 403.
    // The body is read last, which means its errors reach only those allowed to make the change.
    if (manage && !isManager(member->role)) {
        *failure = notManager();
        return nullptr;
    }
    if (body && !bodyObject(request, body, failure))
        return nullptr;
    return channel;
}

// Brings a new team member into the team's PUBLIC channels that already exist. PRIVATE ones are
// left alone, and channels the person is already in are skipped, which keeps their present entry
// and avoids a second one.
void TeamsEndpoints::joinTeamChannels(TeamRecord &team, const QString &userId)
{
    for (auto &[id, channel] : m_chat.channels) {
        if (channel.teamId != team.id || channel.type != QLatin1String("PUBLIC") || channel.member(userId))
            continue;
        ChatMember member;
        member.userId = userId;
        member.joinedAt = now();
        channel.members.append(member);
    }
}

// ---- Teams and their members -------------------------------------------------------------

void TeamsEndpoints::registerTeams()
{
    // Archived teams are listed too, with their "archived" flag set. A caller in no team gets an
    // empty array, not an error.
    on("GET", QStringLiteral("/me/vesk/teams"), [this](const Request &, const QString &user) {
        QJsonArray list;
        for (auto &[id, team] : teams) {
            if (team.member(user))
                list.append(teamJson(team, user));
        }
        return Reply::json(list);
    });

    on("POST", QStringLiteral("/teams"), [this](const Request &request, const QString &user) {
        QJsonObject body;
        Reply failure;
        if (!bodyObject(request, &body, &failure))
            return failure;
        // A missing name or one that is not a string turns into an empty string and is refused
        // with the same error as a blank one. Trimming comes before the length check, so
        // surrounding spaces do not count towards the 80.
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty() || name.size() > 80)
            return badRequest(QStringLiteral("invalid_name"), QStringLiteral("A team name holds 1 to 80 characters"));
        // The caller is the only id passed, so addTeam() makes them OWNER. The team must come
        // before its channel, because addTeamChannel() takes the members of a PUBLIC channel from
        // the team.
        TeamRecord &team = addTeam(newId(QStringLiteral("t")), name, {user});
        // Every team starts with its General channel.
        addTeamChannel(team, m_chat.newId(QStringLiteral("c")), QStringLiteral("PUBLIC"), QStringLiteral("General"));
        return Reply::json(teamJson(team, user), 201);
    });

    // Changes only the fields present in the body; an absent key keeps its value. Archiving and
    // its reversal both go through here, and an archived team can still be edited by its managers.
    on("PATCH", QStringLiteral("/teams/:t"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        TeamRecord *team = teamFor(request, user, &failure, &body);
        if (!team)
            return failure;
        if (!isManager(team->member(user)->role))
            return notManager();
        if (body.contains(QStringLiteral("name"))) {
            const QString name = body.value(QStringLiteral("name")).toString().trimmed();
            if (name.isEmpty() || name.size() > 80)
                return badRequest(
                    QStringLiteral("invalid_name"), QStringLiteral("A team name holds 1 to 80 characters"));
            team->name = name;
        }
        if (body.contains(QStringLiteral("archived"))) {
            if (!body.value(QStringLiteral("archived")).isBool())
                return badRequest(QStringLiteral("invalid_archived"), QStringLiteral("\"archived\" is true or false"));
            team->archived = body.value(QStringLiteral("archived")).toBool();
        }
        return ok(teamJson(*team, user));
    });

    on("DELETE", QStringLiteral("/teams/:t"), [this](const Request &request, const QString &user) {
        Reply failure;
        TeamRecord *team = teamFor(request, user, &failure);
        if (!team)
            return failure;
        if (team->member(user)->role != QLatin1String("OWNER"))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only the owner can delete a team"));
        // Its channels stay, as conversations of their own.
        int detached = 0;
        // Clearing `teamId` cuts the link while messages and members remain. Team membership then
        // no longer opens the channel for joining, so a newcomer needs it to be listable.
        for (auto &[id, channel] : m_chat.channels) {
            if (channel.teamId == team->id) {
                channel.teamId.clear();
                ++detached;
            }
        }
        // The id is copied because team->id lives inside the entry being erased; the key must stay
        // readable for the whole call. `team` points at nothing after this line, which is why the
        // answer uses only the count.
        teams.erase(QString(team->id));
        return ok(QJsonObject{{QStringLiteral("detachedChannels"), detached}});
    });

    on("GET", QStringLiteral("/teams/:t/members"), [this](const Request &request, const QString &user) {
        Reply failure;
        TeamRecord *team = teamFor(request, user, &failure);
        if (!team)
            return failure;
        QJsonArray list;
        for (const TeamMemberRecord &entry : team->members)
            list.append(QJsonObject{{QStringLiteral("userId"), entry.userId}, {QStringLiteral("role"), entry.role}});
        return Reply::json(list);
    });

    // A manager adds someone known to the chat side. The role falls back to MEMBER when it is
    // missing or not a string, and OWNER cannot be given this way.
    on("POST", QStringLiteral("/teams/:t/members"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        TeamRecord *team = teamFor(request, user, &failure, &body);
        if (!team)
            return failure;
        if (!isManager(team->member(user)->role))
            return notManager();
        const QString userId = body.value(QStringLiteral("userId")).toString();
        const QString role = body.value(QStringLiteral("role")).toString(QStringLiteral("MEMBER"));
        if (!m_chat.people.contains(userId))
            return notFound(QStringLiteral("user_not_found"), QStringLiteral("No such person"));
        if (role != QLatin1String("MEMBER") && role != QLatin1String("ADMIN"))
            return badRequest(QStringLiteral("invalid_role"), QStringLiteral("MEMBER or ADMIN"));
        if (team->member(userId))
            return conflict(QStringLiteral("already_member"), QStringLiteral("Already in the team"));
        team->members.append(TeamMemberRecord{userId, role});
        // The team entry alone gives no access to conversations, since channels keep member lists
        // of their own; this call adds the person to those.
        joinTeamChannels(*team, userId);
        return Reply::json(QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("role"), role}}, 201);
    });

    on("DELETE", QStringLiteral("/teams/:t/members/:u"), [this](const Request &request, const QString &user) {
        Reply failure;
        TeamRecord *team = teamFor(request, user, &failure);
        if (!team)
            return failure;
        const QString target = request.params.value(QStringLiteral("u"));
        // Leaving on one's own needs no managing role; removing someone else does. The role is
        // checked before the target is looked up, so a plain member gets 403 whether or not the
        // target is in the team.
        if (target != user && !isManager(team->member(user)->role))
            return notManager();
        if (!team->member(target))
            return notFound(QStringLiteral("member_not_found"), QStringLiteral("Not in the team"));
        team->members.removeIf([&](const TeamMemberRecord &entry) { return entry.userId == target; });
        // Removal covers all channels of the team, PRIVATE ones included, so it reaches further
        // than joining, which adds only to PUBLIC ones. Channels outside the team are untouched.
        for (auto &[id, channel] : m_chat.channels) {
            if (channel.teamId == team->id)
                channel.members.removeIf([&](const ChatMember &member) { return member.userId == target; });
        }
        return Reply::empty(204);
    });
}

// ---- Listed channels and joining ---------------------------------------------------------

void TeamsEndpoints::registerJoining()
{
    // Pages through the channels open to be found, whether or not the caller is in them. Either
    // level above 0 lists a channel, and archiving takes it off the list without changing its
    // level.
    on("GET", QStringLiteral("/listed-channels"), [this](const Request &request, const QString &user) {
        int page = 0;
        int limit = 0;
        if (!queryNumber(request, QStringLiteral("page"), 0, 0, 1 << 20, &page)
            || !queryNumber(request, QStringLiteral("limit"), 50, 1, 500, &limit))
            return badRequest(QStringLiteral("invalid_page"), QStringLiteral("page is 0 or more, limit 1 to 500"));
        QList<const ChatChannel *> listed;
        for (const auto &[id, channel] : m_chat.channels) {
            if (admin.value(id).listable > 0 && !admin.value(id).archived)
                listed.append(&channel);
        }
        // With 120 listed channels, page 2 and limit 50, `from` is 100, rows 100 to 119 are sent,
        // and 150 >= 120 makes "last" true. A page past the end sends no rows and also says it is
        // the last.
        const qsizetype from = qsizetype(page) * limit;
        QJsonArray content;
        for (qsizetype index = from; index < std::min(from + limit, listed.size()); ++index)
            content.append(m_chat.channelJson(*listed.at(index), user));
        return Reply::json(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("page"), page},
            {QStringLiteral("last"), from + limit >= listed.size()}});
    });

    // Lets the caller into a channel without an invitation. The checks run in a fixed order:
    // already a member, open to join, banned, lobby. Someone already inside is thus answered at
    // once, with no change, even if the channel has since been closed to joining.
    on("POST", QStringLiteral("/channels/:c/join"), [this](const Request &request, const QString &user) {
        ChatChannel *channel = m_chat.channel(request.params.value(QStringLiteral("c")));
        if (!channel)
            return notFound(QStringLiteral("channel_not_found"), QStringLiteral("No such conversation"));
        const QJsonObject member{{QStringLiteral("channelId"), channel->id}, {QStringLiteral("userId"), user}};
        if (channel->member(user))
            return ok(QJsonObject{{QStringLiteral("member"), member}, {QStringLiteral("alreadyMember"), true},
                {QStringLiteral("heldInLobby"), false}});
        const ChannelAdminRecord &record = admin[channel->id];
        const auto team = teams.find(channel->teamId);
        // A team member may enter the team's PUBLIC channels even when they are not listable. This
        // matters for a channel that was PRIVATE and made public later, as that change adds nobody
        // to it.
        const bool teamPublic
            = team != teams.end() && team->second.member(user) && channel->type == QLatin1String("PUBLIC");
        if (record.listable == 0 && !teamPublic)
            return forbidden(QStringLiteral("not_joinable"), QStringLiteral("This conversation is not open to join"));
        if (std::any_of(record.bans.cbegin(), record.bans.cend(), [&](const auto &ban) { return ban.userId == user; }))
            return forbidden(QStringLiteral("banned"), QStringLiteral("You cannot join this conversation"));
        // With the lobby on, the caller waits in the lobby list and does not become a member.
        // Asking again gives the same answer but no second entry. "heldInLobby" is what tells this
        // success from a real join, since both come with status 200.
        if (record.lobby != 0) {
            if (std::none_of(channel->lobby.cbegin(), channel->lobby.cend(),
                    [&](const ChatLobbyEntry &entry) { return entry.userId == user; }))
                channel->lobby.append(ChatLobbyEntry{user, {}, false, false, now()});
            return ok(QJsonObject{{QStringLiteral("member"), member}, {QStringLiteral("alreadyMember"), false},
                {QStringLiteral("heldInLobby"), true}});
        }
        ChatMember joined;
        joined.userId = user;
        joined.joinedAt = now();
        channel->members.append(joined);
        return ok(QJsonObject{{QStringLiteral("member"), member}, {QStringLiteral("alreadyMember"), false},
            {QStringLiteral("heldInLobby"), false}});
    });
}

// ---- Moderation --------------------------------------------------------------------------

void TeamsEndpoints::registerModeration()
{
    // Lists the bans for managers. "reason" is left out when none was given, so a client must cope
    // with the key being absent.
    on("GET", QStringLiteral("/channels/:c/bans"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        QJsonArray content;
        for (const ChannelBanRecord &ban : admin[channel->id].bans) {
            QJsonObject row{{QStringLiteral("id"), ban.id}, {QStringLiteral("bannedUserId"), ban.userId},
                {QStringLiteral("createdAt"), instant(ban.at)}};
            if (!ban.reason.isEmpty())
                row.insert(QStringLiteral("reason"), ban.reason);
            content.append(row);
        }
        return ok(QJsonObject{{QStringLiteral("content"), content}});
    });

    on("POST", QStringLiteral("/channels/:c/bans"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        const QString target = body.value(QStringLiteral("userId")).toString();
        // A manager cannot ban themselves. The target need not be a member, so a ban can also be
        // set in advance to keep someone from joining.
        if (target.isEmpty() || target == user)
            return badRequest(QStringLiteral("invalid_user"), QStringLiteral("Name someone else to ban"));
        ChannelAdminRecord &record = admin[channel->id];
        if (std::any_of(
                record.bans.cbegin(), record.bans.cend(), [&](const auto &ban) { return ban.userId == target; }))
            return conflict(QStringLiteral("already_banned"), QStringLiteral("Already banned"));
        const ChannelBanRecord ban{
            newId(QStringLiteral("ban")), target, body.value(QStringLiteral("reason")).toString(), now()};
        record.bans.append(ban);
        // The ban record only stops a later join; taking the person out of the channel now is a
        // separate step.
        channel->members.removeIf([&](const ChatMember &member) { return member.userId == target; });
        return Reply::json(QJsonObject{{QStringLiteral("id"), ban.id}, {QStringLiteral("bannedUserId"), target}}, 201);
    });

    // Lifting a ban does not bring the person back into the channel; they have to join or be added
    // again. removeIf() returns how many entries went, so 0 means the id is unknown in this
    // channel.
    on("DELETE", QStringLiteral("/channels/:c/bans/:b"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        const QString banId = request.params.value(QStringLiteral("b"));
        if (admin[channel->id].bans.removeIf([&](const ChannelBanRecord &ban) { return ban.id == banId; }) == 0)
            return notFound(QStringLiteral("ban_not_found"), QStringLiteral("No such ban"));
        return Reply::empty(204);
    });

    // Sets a role within this channel only, leaving the person's team role as it is. Unlike the
    // team route, OWNER is accepted here.
    on("PATCH", QStringLiteral("/channels/:c/members/:u/role"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        const QString role = body.value(QStringLiteral("role")).toString();
        if (role != QLatin1String("OWNER") && role != QLatin1String("ADMIN") && role != QLatin1String("MEMBER"))
            return badRequest(QStringLiteral("invalid_role"), QStringLiteral("OWNER, ADMIN or MEMBER"));
        ChatMember *member = channel->member(request.params.value(QStringLiteral("u")));
        if (!member)
            return notFound(QStringLiteral("member_not_found"), QStringLiteral("Not a member"));
        member->role = role;
        return ok(QJsonObject{{QStringLiteral("userId"), member->userId}, {QStringLiteral("role"), role}});
    });

    on("POST", QStringLiteral("/channels/:c/members/:u/mute"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        int seconds = 0;
        if (!wholeIn(body, QStringLiteral("durationSeconds"), 1, 7 * 24 * 3600, &seconds))
            return badRequest(QStringLiteral("invalid_duration"), QStringLiteral("1 second to 7 days"));
        ChatMember *member = channel->member(request.params.value(QStringLiteral("u")));
        if (!member)
            return notFound(QStringLiteral("member_not_found"), QStringLiteral("Not a member"));
        // The end of the mute is stored, not its length, so nothing has to run when it is over.
        // Muting again replaces the earlier end: 60 seconds sent during an hour's mute shortens it
        // to one minute from now.
        member->modMutedUntil = now().addSecs(seconds);
        return ok(QJsonObject{{QStringLiteral("mutedUntil"), instant(member->modMutedUntil)}});
    });

    on("DELETE", QStringLiteral("/channels/:c/members/:u/mute"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        ChatMember *member = channel->member(request.params.value(QStringLiteral("u")));
        if (!member)
            return notFound(QStringLiteral("member_not_found"), QStringLiteral("Not a member"));
        // A null time stands for "not muted". Lifting a mute that was never set succeeds as well,
        // so the call can be repeated.
        member->modMutedUntil = QDateTime();
        return Reply::empty(204);
    });

    on("PUT", QStringLiteral("/channels/:c/read-only"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        int state = 0;
        if (!wholeIn(body, QStringLiteral("state"), 0, 1, &state))
            return badRequest(QStringLiteral("invalid_state"), QStringLiteral("\"state\" is 0 or 1"));
        // The state travels as the number 0 or 1 but is kept as a bool. JSON true or false is
        // refused, because wholeIn() accepts numbers only.
        channel->readOnly = state == 1;
        return ok(QJsonObject{{QStringLiteral("readOnly"), state}});
    });

    on("PUT", QStringLiteral("/channels/:c/message-expiration"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        int seconds = 0;
        // The upper end is 31,536,000 seconds, 365 days. 0 is accepted here, unlike for a mute,
        // which needs at least 1 second.
        if (!wholeIn(body, QStringLiteral("seconds"), 0, 365 * 24 * 3600, &seconds))
            return badRequest(QStringLiteral("invalid_seconds"), QStringLiteral("0 to one year"));
        channel->messageExpirationSeconds = seconds;
        return ok(QJsonObject{{QStringLiteral("seconds"), seconds}});
    });

    on("PATCH", QStringLiteral("/channels/:c"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty() || name.size() > 80)
            return badRequest(QStringLiteral("invalid_name"), QStringLiteral("A name holds 1 to 80 characters"));
        channel->name = name;
        return ok(m_chat.channelJson(*channel, user));
    });

    on("POST", QStringLiteral("/channels/:c/archive"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        // Only the flag in `admin` changes: the channel keeps its members and messages, and
        // decorateChannel reports the new state.
        admin[channel->id].archived = true;
        return ok(m_chat.channelJson(*channel, user));
    });

    on("DELETE", QStringLiteral("/channels/:c"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        // channelFor() lets admins through as well, so the stricter owner rule is checked here.
        // member(user) cannot be null at this point.
        if (channel->member(user)->role != QLatin1String("OWNER"))
            return forbidden(QStringLiteral("not_allowed"), QStringLiteral("Only the owner can delete a channel"));
        // The settings go first because `channel`, and the id inside it, no longer exist once the
        // channel is erased.
        admin.remove(channel->id);
        m_chat.channels.erase(channel->id);
        return Reply::empty(204);
    });
}

// ---- Administration ----------------------------------------------------------------------

void TeamsEndpoints::registerAdministration()
{
    // A level read and written as a number of 0..max under its own path.
    const auto level = [this](const QString &path, const QString &readKey, const QString &writeKey, int max,
                           int ChannelAdminRecord::*field) {
        // Any member may read a level, so `manage` is false here and true for the PUT below. The
        // captures are copies because the handlers outlive this lambda's parameters; `field` picks
        // which number of the record the route works on.
        on("GET", path, [this, readKey, field](const Request &request, const QString &user) {
            Reply failure;
            ChatChannel *channel = channelFor(request, user, false, &failure);
            if (!channel)
                return failure;
            return ok(QJsonObject{{readKey, admin[channel->id].*field}});
        });
        // Reading and writing can use different keys: for recording consent, {"consent": 1} is
        // stored and answered as {"recordingConsent": 1}, while a 3 is refused as
        // "invalid_consent".
        on("PUT", path, [this, readKey, writeKey, max, field](const Request &request, const QString &user) {
            Reply failure;
            QJsonObject body;
            ChatChannel *channel = channelFor(request, user, true, &failure, &body);
            if (!channel)
                return failure;
            int value = 0;
            if (!wholeIn(body, writeKey, 0, max, &value))
                return badRequest(QStringLiteral("invalid_") + writeKey, QStringLiteral("A level of 0 to %1").arg(max));
            admin[channel->id].*field = value;
            return ok(QJsonObject{{readKey, value}});
        });
    };
    // This level drives the listing and join routes: 0 keeps a channel out of the list and open
    // only to its team when PUBLIC, while 1 and 2 are treated alike there.
    level(QStringLiteral("/channels/:c/listable"), QStringLiteral("listable"), QStringLiteral("scope"), 2,
        &ChannelAdminRecord::listable);
    level(QStringLiteral("/channels/:c/recording-consent"), QStringLiteral("recordingConsent"),
        QStringLiteral("consent"), 2, &ChannelAdminRecord::recordingConsent);
    // Turning the lobby on affects later joins only; present members stay. Turning it off does not
    // admit those already waiting in the list.
    level(QStringLiteral("/channels/:c/lobby"), QStringLiteral("state"), QStringLiteral("state"), 1,
        &ChannelAdminRecord::lobby);

    // Kept apart from the levels above because this value is stored on the ChatChannel itself, not
    // in the `admin` record their member pointer refers to.
    on("PUT", QStringLiteral("/channels/:c/mention-permissions"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        int value = 0;
        if (!wholeIn(body, QStringLiteral("mentionPermissions"), 0, 2, &value))
            return badRequest(QStringLiteral("invalid_mention_permissions"), QStringLiteral("A level of 0 to 2"));
        channel->mentionPermissions = value;
        return ok(QJsonObject{{QStringLiteral("mentionPermissions"), value}});
    });

    on("POST", QStringLiteral("/channels/:c/clear-history"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        // The count has to be taken before clearing, or the answer would report 0.
        const qsizetype cleared = channel->messages.size();
        channel->messages.clear();
        return ok(QJsonObject{{QStringLiteral("clearedCount"), cleared}});
    });

    on("GET", QStringLiteral("/channels/:c/invites"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        QJsonArray list;
        for (const ChannelInviteRecord &invite : admin[channel->id].invites)
            list.append(QJsonObject{{QStringLiteral("id"), invite.id}, {QStringLiteral("token"), invite.token},
                {QStringLiteral("usesCount"), invite.usesCount}});
        return ok(QJsonObject{{QStringLiteral("content"), list}});
    });

    on("POST", QStringLiteral("/channels/:c/invites"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        // Braced values are evaluated left to right, so the id takes the next number and the token
        // the one after: with the counter at 4 they are inv5 and tok6.
        const ChannelInviteRecord invite{newId(QStringLiteral("inv")), newId(QStringLiteral("tok")), 0};
        admin[channel->id].invites.append(invite);
        // The token is also entered on the chat side, mapped to the channel id. The list here and
        // `inviteCodes` describe the same invitations and must change together.
        m_chat.inviteCodes.insert(invite.token, channel->id);
        return Reply::json(QJsonObject{{QStringLiteral("id"), invite.id}, {QStringLiteral("token"), invite.token},
                               {QStringLiteral("usesCount"), 0}},
            201);
    });

    on("DELETE", QStringLiteral("/channels/:c/invites/:i"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        const QString inviteId = request.params.value(QStringLiteral("i"));
        QList<ChannelInviteRecord> &invites = admin[channel->id].invites;
        for (qsizetype i = 0; i < invites.size(); ++i) {
            if (invites.at(i).id == inviteId) {
                // The token is withdrawn while the entry can still be read; after removeAt(),
                // index i would mean the next invitation or lie past the end. Returning at once
                // also keeps the loop from running on over a changed list.
                m_chat.inviteCodes.remove(invites.at(i).token);
                invites.removeAt(i);
                return Reply::empty(204);
            }
        }
        return notFound(QStringLiteral("invite_not_found"), QStringLiteral("No such invitation"));
    });

    on("PUT", QStringLiteral("/channels/:c/password"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        const QJsonValue password = body.value(QStringLiteral("password"));
        // An explicit null removes the password. A body without the key gives an undefined value,
        // which isNull() does not match, so it falls through to the 400 below and does not clear
        // the password by accident.
        if (password.isNull()) {
            admin[channel->id].password.clear();
            return ok(QJsonObject{{QStringLiteral("hasPassword"), false}});
        }
        if (!password.isString() || password.toString().size() < 4)
            return badRequest(
                QStringLiteral("weak_password"), QStringLiteral("A password holds at least 4 characters"));
        admin[channel->id].password = password.toString();
        return ok(QJsonObject{{QStringLiteral("hasPassword"), true}});
    });

    // Shared by the two routes below, which differ only in the direction. Other kinds of
    // conversation are refused with 409. Only the type changes: nobody is added or removed, and
    // asking for the type it already has succeeds.
    const auto visibility = [this](const Request &request, const QString &user, bool makePublic) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        if (channel->type != QLatin1String("PUBLIC") && channel->type != QLatin1String("PRIVATE"))
            return conflict(QStringLiteral("not_a_channel"), QStringLiteral("Only channels change visibility"));
        channel->type = makePublic ? QStringLiteral("PUBLIC") : QStringLiteral("PRIVATE");
        return ok(QJsonObject{{QStringLiteral("type"), channel->type}});
    };
    // The handler copies `visibility` because that variable is local to this function, while the
    // handler is called long after it has returned.
    on("POST", QStringLiteral("/channels/:c/public"),
        [visibility](const Request &request, const QString &user) { return visibility(request, user, true); });
    on("DELETE", QStringLiteral("/channels/:c/public"),
        [visibility](const Request &request, const QString &user) { return visibility(request, user, false); });

    // A personal choice, so any member may make it. It is stored under the caller's id and comes
    // back as "notificationCalls" in the channel JSON that this caller gets.
    on("POST", QStringLiteral("/channels/:c/notify-calls"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, false, &failure, &body);
        if (!channel)
            return failure;
        if (!body.value(QStringLiteral("enabled")).isBool())
            return badRequest(QStringLiteral("invalid_enabled"), QStringLiteral("\"enabled\" is true or false"));
        admin[channel->id].notifyCalls.insert(user, body.value(QStringLiteral("enabled")).toBool());
        return ok(QJsonObject{{QStringLiteral("enabled"), body.value(QStringLiteral("enabled"))}});
    });

    on("POST", QStringLiteral("/channels/:c/notify"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, false, &failure, &body);
        if (!channel)
            return failure;
        const QString mode = body.value(QStringLiteral("level")).toString();
        if (mode != QLatin1String("ALL") && mode != QLatin1String("MENTIONS") && mode != QLatin1String("NONE"))
            return badRequest(QStringLiteral("invalid_level"), QStringLiteral("ALL, MENTIONS or NONE"));
        // The level is kept on the caller's own member entry, so it goes when they leave the
        // channel and does not affect anyone else.
        channel->member(user)->notificationMode = mode;
        return ok(QJsonObject{{QStringLiteral("level"), mode}});
    });
}

// ---- Webhooks ----------------------------------------------------------------------------

void TeamsEndpoints::registerWebhooks()
{
    on("GET", QStringLiteral("/channels/:c/webhooks"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        // Revoked webhooks stay in the list, told apart by a "revokedAt" that is not null.
        QJsonArray content;
        // The secret is shown once, at creation.
        for (const WebhookRecord &hook : admin[channel->id].webhooks)
            content.append(QJsonObject{{QStringLiteral("id"), hook.id}, {QStringLiteral("targetUrl"), hook.targetUrl},
                {QStringLiteral("direction"), QStringLiteral("OUTBOUND")},
                {QStringLiteral("createdAt"), instant(hook.createdAt)},
                {QStringLiteral("revokedAt"), instantOrNull(hook.revokedAt)}});
        return ok(QJsonObject{{QStringLiteral("content"), content}});
    });

    on("POST", QStringLiteral("/channels/:c/webhooks"), [this](const Request &request, const QString &user) {
        Reply failure;
        QJsonObject body;
        ChatChannel *channel = channelFor(request, user, true, &failure, &body);
        if (!channel)
            return failure;
        // Strict mode refuses malformed input that QUrl would otherwise try to repair. A valid URL
        // can still lack a host or use another scheme, hence the further checks.
        const QUrl target(body.value(QStringLiteral("targetUrl")).toString(), QUrl::StrictMode);
        if (!target.isValid() || (target.scheme() != QLatin1String("https") && target.scheme() != QLatin1String("http"))
            || target.host().isEmpty())
            return badRequest(QStringLiteral("invalid_target_url"), QStringLiteral("An http(s) address is needed"));
        if (body.value(QStringLiteral("direction")).toString() != QLatin1String("OUTBOUND"))
            return badRequest(QStringLiteral("invalid_direction"), QStringLiteral("Only OUTBOUND webhooks"));
        // The trailing empty braces leave `revokedAt` null, which marks the webhook as active. The
        // id and the secret each take a number from the shared counter.
        const WebhookRecord hook{newId(QStringLiteral("wh")), target.toString(),
            QStringLiteral("whsec-") + newId(QString()) + QStringLiteral("-k9"), now(), {}};
        admin[channel->id].webhooks.append(hook);
        return Reply::json(
            QJsonObject{{QStringLiteral("id"), hook.id}, {QStringLiteral("targetUrl"), hook.targetUrl},
                {QStringLiteral("direction"), QStringLiteral("OUTBOUND")}, {QStringLiteral("events"), QJsonArray()},
                {QStringLiteral("secret"), hook.secret}, {QStringLiteral("createdAt"), instant(hook.createdAt)},
                {QStringLiteral("revokedAt"), QJsonValue::Null}},
            201);
    });

    on("DELETE", QStringLiteral("/channels/:c/webhooks/:w"), [this](const Request &request, const QString &user) {
        Reply failure;
        ChatChannel *channel = channelFor(request, user, true, &failure);
        if (!channel)
            return failure;
        for (WebhookRecord &hook : admin[channel->id].webhooks) {
            // Revoking marks the record and keeps it for the list. Only an active webhook matches,
            // so a second DELETE of the same id ends in the 404 below and the first revocation
            // time is preserved.
            if (hook.id == request.params.value(QStringLiteral("w")) && !hook.revokedAt.isValid()) {
                hook.revokedAt = now();
                return Reply::empty(204);
            }
        }
        return notFound(QStringLiteral("webhook_not_found"), QStringLiteral("No such webhook"));
    });
}

} // namespace vesk::standin

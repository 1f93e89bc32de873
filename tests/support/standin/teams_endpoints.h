#pragma once

#include "standin_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <map>

namespace vesk::standin {

class ChatEndpoints;
class IdentityEndpoints;
struct ChatChannel;

struct TeamMemberRecord {
    QString userId;
    QString role = QStringLiteral("MEMBER"); // OWNER, ADMIN, MEMBER
};

struct TeamRecord {
    QString id;
    QString name;
    QString description;
    bool archived = false;
    QDateTime createdAt;
    QList<TeamMemberRecord> members;

    TeamMemberRecord *member(const QString &userId);
};

struct ChannelBanRecord {
    QString id;
    QString userId;
    QString reason;
    QDateTime at;
};

struct ChannelInviteRecord {
    QString id;
    QString token;
    int usesCount = 0;
};

struct WebhookRecord {
    QString id;
    QString targetUrl;
    QString secret;
    QDateTime createdAt;
    QDateTime revokedAt;
};

// What the teams part of the service keeps about a channel beside the chat.
struct ChannelAdminRecord {
    int listable = 0; // 0 nobody, 1 members of the organisation, 2 everyone
    int recordingConsent = 0;
    int lobby = 0;
    QString password; // empty: none
    bool archived = false;
    QHash<QString, bool> notifyCalls; // member -> calls ring them (absent: true)
    QList<ChannelBanRecord> bans;
    QList<ChannelInviteRecord> invites;
    QList<WebhookRecord> webhooks;
};

// The teams part of the service under "/api/v1": teams and their members, team channels (made
// through the chat's POST /channels), listed channels and joining, channel moderation and
// administration, webhooks. Team channels are chat channels with a team; members of a team are
// in its public channels. The acting member is the bearer token's.
class TeamsEndpoints {
public:
    TeamsEndpoints(StandInService &service, IdentityEndpoints &identity, ChatEndpoints &chat);
    ~TeamsEndpoints();

    std::map<QString, TeamRecord> teams; // nodes stay put
    QHash<QString, ChannelAdminRecord> admin; // by channel

    // Building blocks for the sample world and tests.
    TeamRecord &addTeam(
        const QString &id, const QString &name, const QStringList &memberIds, const QString &description = {});
    // A channel of `team` ("PUBLIC": every member of the team is in it; "PRIVATE": only `memberIds`).
    ChatChannel &addTeamChannel(TeamRecord &team, const QString &id, const QString &type, const QString &name,
        const QString &topic = {}, const QStringList &memberIds = {});

private:
    using Authed = std::function<Reply(const Request &, const QString &user)>;
    void on(const QByteArray &method, const QString &pattern, Authed handler);
    void registerTeams();
    void registerJoining();
    void registerModeration();
    void registerAdministration();
    void registerWebhooks();

    QJsonObject teamJson(const TeamRecord &team, const QString &viewer) const;
    QString newId(const QString &prefix);
    // The team of ":t" when `user` is in it (and its body is an object, when `body` is asked
    // for); otherwise null with `failure` set.
    TeamRecord *teamFor(const Request &request, const QString &user, Reply *failure, QJsonObject *body = nullptr);
    // The channel of ":c" that `user` is a member of (and, with `manage`, an owner or admin of);
    // otherwise null with `failure` set. With `body`, the request's body must be an object too.
    ChatChannel *channelFor(
        const Request &request, const QString &user, bool manage, Reply *failure, QJsonObject *body = nullptr);
    void joinTeamChannels(TeamRecord &team, const QString &userId);

    StandInService &m_service;
    IdentityEndpoints &m_identity;
    ChatEndpoints &m_chat;
    qint64 m_nextId = 5000;
};

} // namespace vesk::standin

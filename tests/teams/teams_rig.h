#pragma once

#include "../chat/chat_rig.h"
#include "call_endpoints.h"
#include "features/teams/data/channel_admin_repository.h"
#include "features/teams/data/teams_repository.h"
#include "teams_endpoints.h"

#include <QJsonDocument>
#include <memory>

namespace vesk::test {

// A member of the stand-in with the teams area's clients beside the chat's.
struct TeamsMember {
    std::unique_ptr<ChatMember> chat;
    std::unique_ptr<RemoteTeamsRepository> teams;
    std::unique_ptr<RemoteChannelSettingsRepository> settings;
    std::unique_ptr<RemoteWebhookRepository> webhooks;
};

inline void retire(TeamsMember &member)
{
    // The repositories hold the member's client: they go with it, at the end of the process.
    static std::vector<TeamsMember> kept;
    if (member.chat)
        member.chat->stream->dispose();
    kept.push_back(std::move(member));
}

// The chat rig with the teams part of the service: Ada owns "Alpha" (t-alpha: Ada, Bo; the public
// channels "ch-general" and "ch-news", Ada's private "ch-secret") and is a member of "Beta"
// (t-beta: Cy owns it; Ada, Cy, Dee; public "ch-beta"); "ch-open" is a listed channel of "Gamma"
// (t-gamma: Dee only).
struct TeamsRig : ChatRig {
    std::unique_ptr<standin::CallEndpoints> calls;
    std::unique_ptr<standin::TeamsEndpoints> teams;

    TeamsRig()
    {
        calls = std::make_unique<standin::CallEndpoints>(service, *identity, *chat);
        chat->people.insert(QStringLiteral("u-dee"),
            standin::ChatPerson{QStringLiteral("u-dee"), QStringLiteral("Dee"), QStringLiteral("Test"), {}});
        teams = std::make_unique<standin::TeamsEndpoints>(service, *identity, *chat);
        const QString ada = QStringLiteral("u-ada"), bo = QStringLiteral("u-bo"), cy = QStringLiteral("u-cy"),
                      dee = QStringLiteral("u-dee");
        standin::TeamRecord &alpha = teams->addTeam(QStringLiteral("t-alpha"), QStringLiteral("Alpha"), {ada, bo});
        teams->addTeamChannel(alpha, QStringLiteral("ch-general"), QStringLiteral("PUBLIC"), QStringLiteral("General"));
        teams->addTeamChannel(alpha, QStringLiteral("ch-news"), QStringLiteral("PUBLIC"), QStringLiteral("News"),
            QStringLiteral("Weekly"));
        teams->addTeamChannel(
            alpha, QStringLiteral("ch-secret"), QStringLiteral("PRIVATE"), QStringLiteral("Secret"), {}, {ada});
        standin::TeamRecord &beta = teams->addTeam(QStringLiteral("t-beta"), QStringLiteral("Beta"), {cy, ada, dee});
        teams->addTeamChannel(beta, QStringLiteral("ch-beta"), QStringLiteral("PUBLIC"), QStringLiteral("Beta talk"));
        standin::TeamRecord &gamma = teams->addTeam(QStringLiteral("t-gamma"), QStringLiteral("Gamma"), {dee});
        teams->addTeamChannel(gamma, QStringLiteral("ch-open"), QStringLiteral("PUBLIC"), QStringLiteral("Open"));
        teams->admin[QStringLiteral("ch-open")].listable = 2;
    }

    TeamsMember teamsMember(const QString &userId, std::chrono::milliseconds receiveTimeout = std::chrono::seconds(10))
    {
        TeamsMember out;
        out.chat = member(userId, receiveTimeout);
        out.teams = std::make_unique<RemoteTeamsRepository>(*out.chat->client);
        out.settings = std::make_unique<RemoteChannelSettingsRepository>(*out.chat->client);
        out.webhooks = std::make_unique<RemoteWebhookRepository>(*out.chat->client);
        return out;
    }

    // Requests to `pattern` (a route pattern under /api/v1) with their bodies as JSON objects.
    QList<standin::Request> sent(const QByteArray &method, const QString &pattern) const
    {
        return service.requestsTo(method, QStringLiteral("/api/v1") + pattern);
    }
};

inline QJsonObject bodyOf(const standin::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace vesk::test

#pragma once

#include "standin_service.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace vesk::standin {

class IdentityEndpoints;

struct BotRecord {
    QString id;
    QString workspaceId;
    QString name;
    QStringList scopes;
    QStringList features;
    QByteArray tokenDigest; // SHA-256 of the token, which was answered once and is kept nowhere
};

// An app installed for an organisation; `iconKey` empty leaves the key out.
struct InstalledAppRecord {
    QString organizationId;
    QString id;
    QString name;
    QString iconKey;
};

struct OrganisationRecord {
    QString id;
    QString name;
    QString status; // "ACTIVE", "SUSPENDED", ...
    QStringList members;
};

// The More area of the service under "/api/v1": the bots of the bearer's workspace (GET, POST,
// DELETE "/bots"; a new bot's token is in the creation answer and nowhere else), the apps
// installed for an organisation (GET "/apps?organizationId=", only the bearer's own workspace)
// and the member's organisations (GET "/me/organizations"). Tests change the state directly.
class MoreEndpoints {
public:
    MoreEndpoints(StandInService &service, IdentityEndpoints &identity);

    // The sample world: the apps of the default workspace ("drive" among apps the client has no
    // page for) and three organisations of every sample member, one suspended, the current one
    // listed last.
    void seedSample();

    QList<BotRecord> bots; // newest first
    QList<InstalledAppRecord> apps;
    QList<OrganisationRecord> organisations;
    // The last token a creation answered, for tests that check where it went.
    QString lastIssuedToken;

private:
    Reply createBot(const Request &request);

    IdentityEndpoints &m_identity;
    int m_counter = 0;
};

} // namespace vesk::standin

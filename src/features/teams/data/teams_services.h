#pragma once

#include "features/teams/data/channel_admin_repository.h"
#include "features/teams/data/teams_repository.h"

namespace vesk {

// The teams area's clients of the service, one each per process over the main ApiClient. One
// channel settings repository serves both moderation and administration.
class TeamsServices {
public:
    explicit TeamsServices(ApiClient &client) : m_teams(client), m_channelSettings(client), m_webhooks(client) { }

    RemoteTeamsRepository &teamsRepository() { return m_teams; }
    RemoteChannelSettingsRepository &channelSettingsRepository() { return m_channelSettings; }
    RemoteWebhookRepository &webhookRepository() { return m_webhooks; }

private:
    RemoteTeamsRepository m_teams;
    RemoteChannelSettingsRepository m_channelSettings;
    RemoteWebhookRepository m_webhooks;
};

} // namespace vesk

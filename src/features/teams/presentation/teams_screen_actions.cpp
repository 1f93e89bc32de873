#include "features/teams/presentation/teams_screen_actions.h"

#include "features/teams/application/teams_cubit.h"
#include "features/teams/presentation/channel_settings_session.h"
#include "features/teams/presentation/webhooks_session.h"

#include <QQmlEngine>

namespace vesk {

TeamsScreenActions::TeamsScreenActions(TeamsDialogServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

void TeamsScreenActions::setCubit(TeamsCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

bool TeamsScreenActions::managementAvailable() const
{
    return m_services.present() && m_cubit && m_cubit->isRemote();
}

ChannelSettingsSession *TeamsScreenActions::channelSettings(
    QObject *owner, const QString &channelId, const QString &channelName)
{
    if (!m_services.present())
        return nullptr;
    QString name = channelName;
    if (name.isEmpty() && m_cubit) {
        if (const std::optional<Channel> channel = m_cubit->channel(channelId))
            name = channel->name;
    }
    const QString me = m_cubit && m_cubit->myUserId() ? *m_cubit->myUserId() : m_services.myUserId;
    auto *session = new ChannelSettingsSession(m_services, channelId, name, me, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

WebhooksSession *TeamsScreenActions::webhooks(QObject *owner, const QString &channelId)
{
    if (!m_services.present())
        return nullptr;
    auto *session = new WebhooksSession(m_services, channelId, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

void TeamsScreenActions::reloadTeams()
{
    if (m_cubit)
        m_cubit->reload();
}

} // namespace vesk

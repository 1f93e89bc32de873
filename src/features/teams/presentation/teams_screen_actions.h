#pragma once

#include "features/teams/presentation/teams_dialog_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChannelSettingsSession;
class TeamsCubit;
class WebhooksSession;

// What the teams screens' menus and dialogs ask beyond the plain operations of the page's state
// holder: each dialog that awaits the service gets its state from here, owned by the dialog's
// host, so its answers end with it. Made by the container (AppScope.createTeamsScreenActions);
// without one it has no services and the dialogs that need them are not offered.
class TeamsScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made through AppScope.createTeamsScreenActions")
    Q_MOC_INCLUDE("features/teams/application/teams_cubit.h")
    Q_MOC_INCLUDE("features/teams/presentation/channel_settings_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/webhooks_session.h")
    Q_PROPERTY(vesk::TeamsCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // A container's services are at hand.
    Q_PROPERTY(bool hasServices READ hasServices CONSTANT)
    // The channel menu offers its settings and webhooks: the holder works with the service and
    // the container is there.
    Q_PROPERTY(bool managementAvailable READ managementAvailable NOTIFY cubitChanged)
public:
    explicit TeamsScreenActions(TeamsDialogServices services, QObject *parent = nullptr);

    TeamsCubit *cubit() const { return m_cubit; }
    void setCubit(TeamsCubit *cubit);
    bool hasServices() const { return m_services.present(); }
    bool managementAvailable() const;

    // The settings of a channel for the dialog host `owner`; `channelName` "" takes the holder's
    // name of the channel. Null without services.
    Q_INVOKABLE vesk::ChannelSettingsSession *channelSettings(
        QObject *owner, const QString &channelId, const QString &channelName);
    // The webhooks of a channel for the dialog host `owner`; null without services.
    Q_INVOKABLE vesk::WebhooksSession *webhooks(QObject *owner, const QString &channelId);
    // Reloads the holder's teams (after the channel settings closed), when there is a holder.
    Q_INVOKABLE void reloadTeams();

signals:
    void cubitChanged();

private:
    TeamsDialogServices m_services;
    QPointer<TeamsCubit> m_cubit;
};

} // namespace vesk

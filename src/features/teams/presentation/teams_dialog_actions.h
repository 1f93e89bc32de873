#pragma once

#include "features/teams/presentation/teams_dialog_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class AddMemberSession;
class AllChannelsSession;
class ChannelSettingsSession;
class CreateChannelForm;
class JoinOrCreateSession;
class ManageTeamSession;
class TeamsCubit;
class WebhooksSession;

// What the teams screens' menus and dialogs ask beyond the plain operations of the page's state
// holder: each dialog that awaits the service gets its state from here, owned by the dialog's
// host, so its answers end with it. Made by the container (AppScope.createTeamsDialogActions);
// without one it has no services and the dialogs that need them are not offered.
class TeamsDialogActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made through AppScope.createTeamsDialogActions")
    Q_MOC_INCLUDE("features/teams/application/teams_cubit.h")
    Q_MOC_INCLUDE("features/teams/presentation/channel_settings_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/webhooks_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/add_member_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/all_channels_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/create_channel_form.h")
    Q_MOC_INCLUDE("features/teams/presentation/join_or_create_session.h")
    Q_MOC_INCLUDE("features/teams/presentation/manage_team_session.h")
    Q_PROPERTY(vesk::TeamsCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // A container's services are at hand.
    Q_PROPERTY(bool hasServices READ hasServices CONSTANT)
    // The channel menu offers its settings and webhooks: the holder works with the service and
    // the container is there.
    Q_PROPERTY(bool managementAvailable READ managementAvailable NOTIFY cubitChanged)
    // Changes with every state of the holder: bindings that call the readers below name it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    explicit TeamsDialogActions(TeamsDialogServices services, QObject *parent = nullptr);

    TeamsCubit *cubit() const { return m_cubit; }
    void setCubit(TeamsCubit *cubit);
    bool hasServices() const { return m_services.present(); }
    bool managementAvailable() const;
    int revision() const { return m_revision; }

    // The settings of a channel for the dialog host `owner`; `channelName` "" takes the holder's
    // name of the channel. Null without services.
    Q_INVOKABLE vesk::ChannelSettingsSession *channelSettings(
        QObject *owner, const QString &channelId, const QString &channelName);
    // The webhooks of a channel for the dialog host `owner`; null without services.
    Q_INVOKABLE vesk::WebhooksSession *webhooks(QObject *owner, const QString &channelId);
    // Reloads the holder's teams (after the channel settings closed), when there is a holder.
    Q_INVOKABLE void reloadTeams();

    // The holder's readings and operations the menus and dialogs use; nothing without a holder.
    Q_INVOKABLE int notificationsOf(const QString &channelId) const;
    Q_INVOKABLE void setChannelNotifications(const QString &channelId, int level);
    Q_INVOKABLE bool isChannelPinned(const QString &channelId) const;
    Q_INVOKABLE QString teamName(const QString &teamId) const;
    Q_INVOKABLE void leaveTeam(const QString &teamId);
    Q_INVOKABLE void createTeam(const QString &name);
    // Adds the form's channel to its team (the dialog has closed with it).
    Q_INVOKABLE void createChannel(vesk::CreateChannelForm *form);

    // The states of the team dialogs for their host `owner`.
    Q_INVOKABLE vesk::ManageTeamSession *manageTeam(QObject *owner, const QString &teamId);
    Q_INVOKABLE vesk::AddMemberSession *addMember(QObject *owner, const QString &teamId);
    Q_INVOKABLE vesk::JoinOrCreateSession *joinOrCreate(QObject *owner);
    Q_INVOKABLE vesk::AllChannelsSession *allChannels(QObject *owner, const QString &teamId);
    // The form over the holder's teams of this moment, `teamId` chosen in advance ("" none).
    Q_INVOKABLE vesk::CreateChannelForm *createChannelForm(QObject *owner, const QString &teamId);
    // A channel type's label: "Standard: Everyone on the team has access", ...
    Q_INVOKABLE static QString channelPrivacyLabel(bool french, int privacy);

signals:
    void cubitChanged();
    void revisionChanged();

private:
    TeamsDialogServices m_services;
    QPointer<TeamsCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
    int m_revision = 0;
};

} // namespace vesk

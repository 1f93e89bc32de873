/*
 * Gives the teams menus and dialogs their actions and per-dialog state, using one replaceable
 * state holder and a services bundle set at construction. Plain operations forward to the holder
 * and do nothing without one, while the readers fall back to a default. The factories build a new
 * object on every call, parented to the dialog host, and those that need the holder pass on the
 * one set at that moment. State changes in the holder raise a revision number so that QML reads
 * the values again.
 */
#include "features/teams/presentation/teams_dialog_actions.h"

#include "features/teams/application/teams_cubit.h"
#include "features/teams/presentation/add_member_session.h"
#include "features/teams/presentation/all_channels_session.h"
#include "features/teams/presentation/channel_settings_session.h"
#include "features/teams/presentation/create_channel_form.h"
#include "features/teams/presentation/join_or_create_session.h"
#include "features/teams/presentation/manage_team_session.h"
#include "features/teams/presentation/webhooks_session.h"

#include <QQmlEngine>

namespace vesk {

TeamsDialogActions::TeamsDialogActions(TeamsDialogServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

void TeamsDialogActions::setCubit(TeamsCubit *cubit)
{
    // Setting the same holder again must stop here, or bindings would be notified for nothing.
    if (cubit == m_cubit)
        return;
    // The earlier holder may live on, and its state changes would still raise the revision if this
    // connection stayed. On the first call the handle is empty and disconnecting it has no effect.
    QObject::disconnect(m_stateConnection);
    m_cubit = cubit;
    if (cubit) {
        m_stateConnection = connect(cubit, &CubitBase::stateChanged, this, [this] {
            // QML cannot see what an invokable such as teamName() reads, so only a changed
            // property makes a binding call it again. The number itself carries no meaning.
            ++m_revision;
            emit revisionChanged();
        });
    }
    emit cubitChanged();
}

bool TeamsDialogActions::managementAvailable() const
{
    return m_services.present() && m_cubit && m_cubit->isRemote();
}

ChannelSettingsSession *TeamsDialogActions::channelSettings(
    QObject *owner, const QString &channelId, const QString &channelName)
{
    if (!m_services.present())
        return nullptr;
    QString name = channelName;
    // The caller's name wins. A channel the holder does not know leaves the name empty, and the
    // session is still made.
    if (name.isEmpty() && m_cubit) {
        if (const std::optional<Channel> channel = m_cubit->channel(channelId))
            name = channel->name;
    }
    // The holder's user id comes first; the services' id stands in when there is no holder or the
    // holder has no id.
    const QString me = m_cubit && m_cubit->myUserId() ? *m_cubit->myUserId() : m_services.myUserId;
    auto *session = new ChannelSettingsSession(m_services, channelId, name, me, owner);
    // QML may garbage-collect an object returned from an invokable when it has no parent. Explicit
    // C++ ownership rules that out even when `owner` is null.
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

WebhooksSession *TeamsDialogActions::webhooks(QObject *owner, const QString &channelId)
{
    if (!m_services.present())
        return nullptr;
    auto *session = new WebhooksSession(m_services, channelId, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

void TeamsDialogActions::reloadTeams()
{
    if (m_cubit)
        m_cubit->reload();
}

int TeamsDialogActions::notificationsOf(const QString &channelId) const
{
    // Without a holder, a channel reads as having all notifications on.
    return int(m_cubit ? m_cubit->notificationsOf(channelId) : ChannelNotifications::all);
}

void TeamsDialogActions::setChannelNotifications(const QString &channelId, int level)
{
    // The level comes from QML as a plain int, so it is checked before the cast and an
    // out-of-range value is dropped. An enumerator added after `none` would be refused until this
    // bound moves.
    if (m_cubit && level >= 0 && level <= int(ChannelNotifications::none))
        m_cubit->setChannelNotifications(channelId, ChannelNotifications(level));
}

bool TeamsDialogActions::isChannelPinned(const QString &channelId) const
{
    return m_cubit && m_cubit->state().isChannelPinned(channelId);
}

QString TeamsDialogActions::teamName(const QString &teamId) const
{
    if (m_cubit) {
        for (const Team &team : m_cubit->state().teams) {
            if (team.id == teamId)
                return team.name;
        }
    }
    return {};
}

void TeamsDialogActions::leaveTeam(const QString &teamId)
{
    if (m_cubit)
        m_cubit->leaveTeam(teamId);
}

void TeamsDialogActions::createTeam(const QString &name)
{
    if (m_cubit)
        m_cubit->createTeam(name);
}

void TeamsDialogActions::createChannel(CreateChannelForm *form)
{
    // Checked again here whatever the dialog did: a name of only spaces fails canCreate() and
    // nothing is added.
    if (!m_cubit || !form || !form->canCreate())
        return;
    // Description goes before name, and both are strings, so swapping them would still compile. A
    // name typed as " Design " is sent as "Design".
    m_cubit->addChannel(form->teamId(), form->description().trimmed(), ChannelLayout(form->layout()),
        form->name().trimmed(), ChannelPrivacy(form->privacy()), form->share());
}

ManageTeamSession *TeamsDialogActions::manageTeam(QObject *owner, const QString &teamId)
{
    // Unlike channelSettings(), this does not test for services or a holder: the caller gets a
    // session even when both are missing.
    auto *session = new ManageTeamSession(m_services, m_cubit, teamId, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

AddMemberSession *TeamsDialogActions::addMember(QObject *owner, const QString &teamId)
{
    auto *session = new AddMemberSession(m_services, m_cubit, teamId, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

JoinOrCreateSession *TeamsDialogActions::joinOrCreate(QObject *owner)
{
    auto *session = new JoinOrCreateSession(m_cubit, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

AllChannelsSession *TeamsDialogActions::allChannels(QObject *owner, const QString &teamId)
{
    auto *session = new AllChannelsSession(m_cubit, teamId, owner);
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

CreateChannelForm *TeamsDialogActions::createChannelForm(QObject *owner, const QString &teamId)
{
    QVariantList teams;
    if (m_cubit) {
        // Copies ids and names, so a team added while the form is open does not appear in it.
        // Without a holder the list stays empty.
        for (const Team &team : m_cubit->state().teams)
            teams.append(QVariantMap{{QStringLiteral("id"), team.id}, {QStringLiteral("name"), team.name}});
    }
    auto *form = new CreateChannelForm(teams, teamId, owner);
    QQmlEngine::setObjectOwnership(form, QQmlEngine::CppOwnership);
    return form;
}

QString TeamsDialogActions::channelPrivacyLabel(bool french, int privacy)
{
    // There is no default case; a number that matches no enumerator, such as 7, drops out of the
    // switch and gives an empty label.
    switch (ChannelPrivacy(privacy)) {
    case ChannelPrivacy::standard:
        return french ? QStringLiteral("Standard : Tout le monde dans l'équipe a accès")
                      : QStringLiteral("Standard: Everyone on the team has access");
    case ChannelPrivacy::privateChannel:
        return french ? QStringLiteral("Privé : Seules les personnes invitées ont accès")
                      : QStringLiteral("Private: Only invited people have access");
    case ChannelPrivacy::shared:
        return french ? QStringLiteral(
                   "Partagé : Personnes ou les équipes de votre organisation ou en dehors de celle-là ont accès")
                      : QStringLiteral("Shared: People or teams inside or outside your organization have access");
    }
    return {};
}

} // namespace vesk

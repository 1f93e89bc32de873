// Team and channel operations of the teams state holder: through the service when it has the
// teams repository, on local data otherwise.
#include "core/api/api_failure.h"
#include "features/teams/application/teams_cubit.h"
#include "features/teams/data/teams_repository.h"

namespace vesk {

namespace {

Channel localChannel(const QString &id, const QString &name)
{
    Channel channel;
    channel.id = id;
    channel.name = name;
    return channel;
}

} // namespace

// Turns a refusal into an empty optional after reporting it, so callers need one check for "no
// answer". Exceptions other than ApiFailure pass through. The template is defined in this source
// file, so code that needs a new instantiation has to be here as well.
template<typename T>
QCoro::Task<std::optional<T>> TeamsCubit::reported(QCoro::Task<T> request)
{
    const LifetimeGuard guard(this);
    std::optional<ApiFailure> failure;
    try {
        T answer = co_await std::move(request);
        co_return answer;
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    // `failure` is set whenever this is reached, as a successful answer has returned above. When
    // the object is gone the failure is dropped and the caller still gets an empty optional.
    if (guard.alive())
        reportFailure(*failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TeamsCubit::createTeam(QString name)
{
    const LifetimeGuard guard(this);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    Team team;
    if (m_teams) {
        QCoro::Task<Team> request = m_teams->createTeam(trimmed);
        const std::optional<Team> answered = co_await reported(std::move(request));
        if (!answered || !guard.alive())
            co_return std::nullopt;
        team = *answered;
    } else {
        // Local ids come from a counter: the first team is "team-1" and its channel
        // "team-1-general".
        team.id = QStringLiteral("team-%1").arg(++m_teamCounter);
        team.name = trimmed;
        team.channels = {localChannel(team.id + QStringLiteral("-general"), QStringLiteral("General"))};
    }
    TeamsState next = state();
    // The new team goes to the front of the list without a reload, and its id is returned so that
    // the caller can open it.
    next.teams.prepend(team);
    publish(next);
    co_return team.id;
}

QCoro::Task<bool> TeamsCubit::renameTeam(QString teamId, QString name)
{
    const LifetimeGuard guard(this);
    const QString trimmed = name.trimmed();
    if (!m_teams || trimmed.isEmpty())
        co_return false;
    // Not wrapped in reported(): an ApiFailure goes on to the caller, while an empty answer gives
    // false. The empty third argument leaves the other setting, the one archiveTeam sends,
    // unspecified.
    const std::optional<Team> answered = co_await m_teams->updateTeam(teamId, trimmed, std::nullopt);
    if (!answered || !guard.alive())
        co_return false;
    TeamsState next = state();
    for (Team &team : next.teams) {
        // The name comes from the service's answer, not from the text typed, so the list shows
        // what was stored.
        if (team.id == teamId)
            team.name = answered->name;
    }
    publish(next);
    co_return true;
}

QCoro::Task<bool> TeamsCubit::archiveTeam(QString teamId)
{
    const LifetimeGuard guard(this);
    if (!m_teams)
        co_return false;
    const std::optional<Team> answered = co_await m_teams->updateTeam(teamId, std::nullopt, true);
    if (!answered || !guard.alive())
        co_return false;
    // The list is fetched again instead of edited here. load() handles its own ApiFailure, so a
    // failed reload is reported there and this still returns true: the archiving itself went
    // through.
    co_await load();
    co_return true;
}

QCoro::Task<std::optional<int>> TeamsCubit::deleteTeam(QString teamId)
{
    const LifetimeGuard guard(this);
    if (!m_teams)
        co_return std::nullopt;
    // The number is passed on as the service gave it. Empty means that nothing was deleted or that
    // the object went away during the wait, so 0 and empty are different answers.
    const std::optional<int> detached = co_await m_teams->deleteTeam(teamId);
    if (!detached || !guard.alive())
        co_return std::nullopt;
    co_await load();
    co_return detached;
}

QCoro::Task<int> TeamsCubit::addMembers(QString teamId, QList<Person> people)
{
    const LifetimeGuard guard(this);
    if (!m_teams || people.isEmpty())
        co_return 0;
    // The loop resumes after each await without asking the guard, so it must not read members of
    // an object that may be gone; this local copy of the pointer lets the remaining additions go
    // on.
    TeamsRepository *repository = m_teams;
    int added = 0;
    std::optional<ApiFailure> lastFailure;
    for (const Person &person : std::as_const(people)) {
        try {
            co_await repository->addMember(teamId, person.id);
            ++added;
        } catch (const ApiFailure &failure) {
            // One refusal does not stop the others, and the last one is kept for the report. With
            // three people and the second refused, the result is 2, one reload and one failure.
            lastFailure = failure;
        }
    }
    if (!guard.alive())
        co_return added;
    // The reload comes before the report because a successful load() clears the failure; in the
    // other order the message would vanish at once.
    if (added > 0)
        co_await load();
    if (guard.alive() && lastFailure)
        reportFailure(*lastFailure);
    co_return added;
}

QCoro::Task<bool> TeamsCubit::removeMember(QString teamId, QString userId)
{
    const LifetimeGuard guard(this);
    // Without both identifiers nobody can be removed; the refusal of an empty path segment must
    // not pass for "already gone".
    if (!m_teams || teamId.isEmpty() || userId.isEmpty())
        co_return false;
    std::optional<ApiFailure> failure;
    try {
        co_await m_teams->removeMember(teamId, userId);
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    if (!guard.alive())
        co_return false;
    // A member already gone is what was asked for.
    if (failure && failure->kind() != ApiFailureKind::notFound) {
        // Reported here, so leaveTeam just passes the false on without a second report.
        reportFailure(*failure);
        co_return false;
    }
    co_await load();
    co_return true;
}

QCoro::Task<bool> TeamsCubit::leaveTeam(QString teamId)
{
    const LifetimeGuard guard(this);
    if (m_teams && m_myUserId) {
        // removeMember has already reloaded the teams when it returns true; the removal below then
        // matters if that reload failed.
        const bool left = co_await removeMember(teamId, *m_myUserId);
        if (!left || !guard.alive())
            co_return false;
    } else {
        const bool known = std::any_of(
            state().teams.cbegin(), state().teams.cend(), [&](const Team &team) { return team.id == teamId; });
        if (!known)
            co_return false;
    }
    // The team goes, and so do its pinned channels: a reload that failed would otherwise keep
    // showing a team the member left.
    TeamsState next = state();
    next.teams.removeIf([&](const Team &team) { return team.id == teamId; });
    next.pinnedChannelsTeams.removeIf([&](const Team &entry) { return entry.id == teamId; });
    publish(next);
    co_return true;
}

QCoro::Task<std::optional<QString>> TeamsCubit::addChannel(QString teamId, QString description, ChannelLayout layout,
    QString name, ChannelPrivacy privacy, bool sharedWithTeam)
{
    const LifetimeGuard guard(this);
    const QString trimmed = name.trimmed();
    // Reads state() at each call, so the same test serves before the request and again after the
    // wait, when the team may have gone.
    const auto hasTeam = [&] {
        return std::any_of(state().teams.cbegin(), state().teams.cend(), [&](const Team &t) { return t.id == teamId; });
    };
    if (trimmed.isEmpty() || !hasTeam())
        co_return std::nullopt;
    // Only a shared channel is shared with the team; the flag never goes to the service.
    const bool shared = privacy == ChannelPrivacy::shared && sharedWithTeam;
    Channel created;
    if (m_teams) {
        QCoro::Task<Channel> request = m_teams->createChannel(teamId, layout, trimmed, privacy, description.trimmed());
        const std::optional<Channel> answered = co_await reported(std::move(request));
        if (!answered || !guard.alive())
            co_return std::nullopt;
        created = *answered;
    } else {
        // The counter runs across all teams: "team-1-c1" may be followed by "team-2-c2".
        created = localChannel(QStringLiteral("%1-c%2").arg(teamId).arg(++m_channelCounter), trimmed);
        created.topic = description.trimmed();
        created.privacy = privacy;
        created.layout = layout;
    }
    // Set on the service's answer too, since the request did not carry the flag.
    created.sharedWithTeam = shared;
    if (!hasTeam())
        co_return std::nullopt;
    TeamsState next = state();
    for (Team &team : next.teams) {
        if (team.id == teamId) {
            team.channels.append(created);
            break;
        }
    }
    publish(next);
    co_return created.id;
}

QCoro::Task<bool> TeamsCubit::joinChannel(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!m_teams)
        co_return false;
    const std::optional<ChannelJoin> joined = co_await m_teams->joinChannel(channelId);
    if (!joined || !guard.alive())
        co_return false;
    // Someone waiting in the lobby is not in the channel yet: nothing to reload.
    if (!joined->heldInLobby)
        co_await load();
    // True also for someone held in the lobby: the request was accepted, though the channel list
    // stays as it was.
    co_return true;
}

QCoro::Task<QList<Channel>> TeamsCubit::joinableChannels()
{
    if (!m_teams)
        co_return QList<Channel>();
    co_return co_await m_teams->fetchJoinableChannels();
}

QList<Team> TeamsCubit::withPinToggled(const QString &channelId) const
{
    QList<Team> pinned;
    bool dropped = false;
    // Each entry is a copy, so removing the channel leaves the state alone. With pins t1:{c1} and
    // t2:{c5, c6}, toggling c5 leaves t2:{c6}, and toggling c1 drops the t1 entry altogether. If
    // nothing was removed the channel was not pinned, and an entry for it is appended at the end.
    for (Team entry : state().pinnedChannelsTeams) {
        const qsizetype before = entry.channels.size();
        entry.channels.removeIf([&](const Channel &c) { return c.id == channelId; });
        dropped = dropped || entry.channels.size() != before;
        if (!entry.channels.isEmpty())
            pinned.append(entry);
    }
    if (dropped)
        return pinned;
    for (const Team &team : state().teams) {
        for (const Channel &channel : team.channels) {
            if (channel.id == channelId)
                pinned.append(pinnedEntry(team, channel));
        }
    }
    return pinned;
}

QCoro::Task<> TeamsCubit::togglePinnedChannel(QString channelId)
{
    const LifetimeGuard guard(this);
    // Read before the publish below, which flips it: this is the value to send and the one
    // stillShown looks for later.
    const bool favorite = !state().isChannelPinned(channelId);
    TeamsState next = state();
    next.pinnedChannelsTeams = withPinToggled(channelId);
    publish(next);
    if (!m_teams)
        co_return;
    const std::function<bool()> stillShown
        = [this, channelId, favorite] { return state().isChannelPinned(channelId) == favorite; };
    // Toggling again is a valid undo only because confirmOrUndo asks stillShown first; if the user
    // had already toggled back, a second toggle would bring the refused change back.
    const std::function<void()> undo = [this, channelId] {
        TeamsState undone = state();
        undone.pinnedChannelsTeams = withPinToggled(channelId);
        publish(undone);
    };
    QCoro::Task<> request = m_teams->setConversationFavorite(channelId, favorite);
    co_await confirmOrUndo(std::move(request), stillShown, undo);
}

ChannelNotifications TeamsCubit::notificationsOf(const QString &channelId) const
{
    const std::optional<Channel> found = channel(channelId);
    return found ? found->notifications : ChannelNotifications::all;
}

QList<Team> TeamsCubit::withNotifications(const QString &channelId, ChannelNotifications mode) const
{
    QList<Team> teams = state().teams;
    for (Team &team : teams) {
        for (Channel &candidate : team.channels) {
            if (candidate.id == channelId)
                candidate.notifications = mode;
        }
    }
    return teams;
}

QCoro::Task<> TeamsCubit::setChannelNotifications(QString channelId, ChannelNotifications mode)
{
    const LifetimeGuard guard(this);
    const std::optional<Channel> found = channel(channelId);
    if (!found || found->notifications == mode)
        co_return;
    // Unlike a pin, a mode cannot be undone by toggling, so the old one is kept. If "all" is
    // changed to a second mode and then to a third before the first request is refused, stillShown
    // is false and the third mode stays.
    const ChannelNotifications previous = found->notifications;
    TeamsState next = state();
    next.teams = withNotifications(channelId, mode);
    publish(next);
    if (!m_teams)
        co_return;
    const std::function<bool()> stillShown = [this, channelId, mode] { return notificationsOf(channelId) == mode; };
    const std::function<void()> undo = [this, channelId, previous] {
        TeamsState undone = state();
        undone.teams = withNotifications(channelId, previous);
        publish(undone);
    };
    QCoro::Task<> request = m_teams->setChannelNotifications(channelId, mode);
    co_await confirmOrUndo(std::move(request), stillShown, undo);
}

QCoro::Task<> TeamsCubit::confirmOrUndo(
    QCoro::Task<> request, std::function<bool()> stillShown, std::function<void()> undo)
{
    const LifetimeGuard guard(this);
    std::optional<ApiFailure> failure;
    try {
        co_await std::move(request);
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    // The guard is asked before either callback runs, because both capture the object.
    if (!failure || !guard.alive())
        co_return;
    // Undone only while the state still shows what this change did: a later change stays.
    if (stillShown())
        undo();
    reportFailure(*failure);
}

} // namespace vesk

/*
 * Holds the state behind several teams dialogs, each session reading the cubit's state and sending
 * its actions back to it. Sessions that show live data rebuild their rows when the cubit reports a
 * change, and their row models receive the new list as a whole. Work that waits runs in coroutines
 * that share one pattern: make a lifetime guard, mark the work as running where needed, wait, then
 * drop the answer if the session is gone or closed. The create-channel form stands apart, since it
 * only gathers values and never calls the cubit.
 */
#include "features/teams/presentation/team_sessions.h"

#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_cache.h"
#include "features/teams/application/teams_cubit.h"

namespace vesk {

namespace {

// Returns a copy, so callers may keep it across a wait while the cubit's state moves on. A null
// cubit and an unknown id give the same empty result.
std::optional<Team> teamOf(const TeamsCubit *cubit, const QString &teamId)
{
    if (!cubit)
        return std::nullopt;
    for (const Team &team : cubit->state().teams) {
        if (team.id == teamId)
            return team;
    }
    return std::nullopt;
}

} // namespace

// ---- Manage team ---------------------------------------------------------------------------

ManageTeamSession::ManageTeamSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_cubit(cubit),
      m_teamId(std::move(teamId)),
      m_memberModel({"key", "userId", "person", "me"}, this)
{
    // Passing `this` as context ends the connection with the session, so the lambda cannot run on
    // a deleted one.
    if (cubit) {
        connect(cubit, &CubitBase::stateChanged, this, [this] {
            refreshMembers();
            emit changed();
        });
    }
    refreshMembers();
    // Started without waiting: the constructor returns at the first suspension, and the names
    // follow later through `refreshMembers` and `changed`.
    resolve();
}

// Built afresh on each call, with enums as ints and each channel cut down to id and name.
QVariantMap ManageTeamSession::team() const
{
    // A team gone from the holder shows as an empty one of the same id.
    const Team team
        = teamOf(m_cubit, m_teamId)
              .value_or(Team{m_teamId, {}, {}, {}, TeamRole::unknown, false, TeamVisibility::unknown, {}, false});
    QVariantList channels;
    for (const Channel &channel : team.channels)
        channels.append(QVariantMap{{QStringLiteral("id"), channel.id}, {QStringLiteral("name"), channel.name}});
    return QVariantMap{{QStringLiteral("id"), team.id}, {QStringLiteral("name"), team.name},
        {QStringLiteral("description"), team.description}, {QStringLiteral("role"), int(team.role)},
        {QStringLiteral("archived"), team.archived}, {QStringLiteral("visibility"), int(team.visibility)},
        {QStringLiteral("membersKnown"), team.membersKnown}, {QStringLiteral("channels"), channels}};
}

bool ManageTeamSession::isRemote() const
{
    return m_cubit && m_cubit->isRemote();
}

QString ManageTeamSession::failureMessage() const
{
    return m_cubit ? m_cubit->failureText() : QString();
}

void ManageTeamSession::setNameText(const QString &text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    emit changed();
}

// Combines three sources: the member ids from the cubit, the persons already looked up, and the
// user's own id. If the team is gone or its membership unknown, the list is emptied. The user id
// doubles as the row key, so a rebuild that only adds a person still concerns the same row.
void ManageTeamSession::refreshMembers()
{
    const std::optional<Team> team = teamOf(m_cubit, m_teamId);
    const QString me = m_cubit ? m_cubit->myUserIdText() : QString();
    QList<QVariantMap> rows;
    if (team && team->membersKnown) {
        for (const QString &userId : team->members) {
            const auto found = m_people.constFind(userId);
            rows.append(QVariantMap{{QStringLiteral("key"), userId}, {QStringLiteral("userId"), userId},
                {QStringLiteral("person"), found != m_people.cend() ? QVariant::fromValue(*found) : QVariant()},
                {QStringLiteral("me"), !me.isEmpty() && userId == me}});
        }
    }
    m_memberModel.update(rows);
}

// Runs at opening and again after a removal. Without a directory, a team or any member there is
// nothing to ask, and the rows stay as they are.
QCoro::Task<> ManageTeamSession::resolve()
{
    DirectoryCache *directory = m_services.directory;
    const std::optional<Team> team = teamOf(m_cubit, m_teamId);
    if (!directory || !team || team->members.isEmpty())
        co_return;
    const LifetimeGuard guard(this);
    const QHash<QString, Person> found = co_await directory->ensure(team->members);
    // Order matters: `live()` reads a member, so it may be called only once the guard has said the
    // session still exists.
    if (!guard.alive() || !live())
        co_return;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        m_people.insert(it.key(), it.value());
    refreshMembers();
    emit changed();
}

// Silently does nothing while another action runs, for a blank name, for the name the team already
// has, or without a cubit.
void ManageTeamSession::rename()
{
    const QString name = m_nameText.trimmed();
    const std::optional<Team> team = teamOf(m_cubit, m_teamId);
    if (!m_busy.isEmpty() || name.isEmpty() || (team && name == team->name) || !m_cubit)
        return;
    renameNow(name);
}

// The name is a by-value parameter because `rename` passes a local that is gone once it returns,
// while this coroutine may still be waiting.
QCoro::Task<> ManageTeamSession::renameNow(QString name)
{
    const LifetimeGuard guard(this);
    m_busy = QStringLiteral("nom");
    emit changed();
    const bool accepted = co_await m_cubit->renameTeam(m_teamId, name);
    if (!guard.alive() || !live())
        co_return;
    m_busy.clear();
    // Overwritten by each answered rename, so the flag tells of the latest answer and not of any
    // earlier refusal.
    m_refused = !accepted;
    emit changed();
}

void ManageTeamSession::archive()
{
    if (m_busy.isEmpty() && m_cubit)
        archiveNow();
}

// Shares the marker with rename, delete and remove, so none of them can start until this one has
// answered.
QCoro::Task<> ManageTeamSession::archiveNow()
{
    const LifetimeGuard guard(this);
    m_busy = QStringLiteral("archive");
    emit changed();
    const bool archived = co_await m_cubit->archiveTeam(m_teamId);
    if (!guard.alive() || !live())
        co_return;
    m_busy.clear();
    m_refused = !archived;
    emit changed();
}

void ManageTeamSession::deleteTeam()
{
    if (m_busy.isEmpty() && m_cubit)
        deleteNow();
}

// The optional carries two facts: whether the team was deleted and, if so, how many channels were
// detached. Only a refusal resets the marker; on success `deleted` is emitted and the session
// accepts no further action.
QCoro::Task<> ManageTeamSession::deleteNow()
{
    const LifetimeGuard guard(this);
    m_busy = QStringLiteral("suppression");
    emit changed();
    const std::optional<int> detached = co_await m_cubit->deleteTeam(m_teamId);
    if (!guard.alive() || !live())
        co_return;
    if (!detached) {
        m_busy.clear();
        m_refused = true;
        emit changed();
        co_return;
    }
    emit deleted(*detached);
}

void ManageTeamSession::remove(const QString &userId)
{
    if (m_busy.isEmpty() && m_cubit)
        removeNow(userId);
}

// `m_refused` is left as it was, since this call's result is not looked at. Clearing the marker
// comes before the lookup, so the dialog is usable again while names are still being fetched.
QCoro::Task<> ManageTeamSession::removeNow(QString userId)
{
    const LifetimeGuard guard(this);
    m_busy = userId;
    emit changed();
    co_await m_cubit->removeMember(m_teamId, userId);
    if (!guard.alive() || !live())
        co_return;
    m_busy.clear();
    emit changed();
    co_await resolve();
}

void ManageTeamSession::retry()
{
    if (m_cubit)
        m_cubit->reload();
}

// ---- Add member ----------------------------------------------------------------------------

AddMemberSession::AddMemberSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_cubit(cubit), m_teamId(std::move(teamId))
{
    // The team's name and members are copied once here; a team missing from the state leaves the
    // name empty and excludes nobody.
    if (const std::optional<Team> team = teamOf(cubit, m_teamId)) {
        m_teamName = team->name;
        for (const QString &id : team->members)
            m_excluded.insert(id);
    }
    // The user's own id is excluded separately, which also covers a team whose member list does
    // not contain it.
    if (cubit && cubit->myUserId())
        m_excluded.insert(*cubit->myUserId());
}

QVariantList AddMemberSession::picked() const
{
    QVariantList out;
    for (const Person &person : m_picked)
        out.append(QVariant::fromValue(person));
    return out;
}

// Entries that are not a `Person` are dropped before the comparison, so a list differing only by
// such entries counts as unchanged. The order does count: the same people rearranged emit
// `changed`.
void AddMemberSession::setPicked(const QVariantList &people)
{
    QList<Person> next;
    for (const QVariant &value : people) {
        if (value.canConvert<Person>())
            next.append(value.value<Person>());
    }
    if (next == m_picked)
        return;
    m_picked = next;
    emit changed();
}

QVariantList AddMemberSession::suggestions() const
{
    QVariantList out;
    for (const Person &person : m_suggestions)
        out.append(QVariant::fromValue(person));
    return out;
}

// Depends on its arguments alone and keeps the order of the input. A person is left out for either
// reason: being the user, or having an id in the excluded set.
QList<Person> AddMemberSession::withoutKnownMembers(const QList<Person> &people, const QSet<QString> &excluded)
{
    QList<Person> out;
    for (const Person &person : people) {
        if (!person.isMe && !excluded.contains(person.id))
            out.append(person);
    }
    return out;
}

// The text is trimmed before it is compared, so typing a space after "ann" starts no second
// search. `m_lastQuery` must be set before the search starts, because the answer is checked
// against it.
void AddMemberSession::search(const QString &text)
{
    const QString query = text.trimmed();
    if (!m_services.directory || query == m_lastQuery)
        return;
    m_lastQuery = query;
    searchNow(query);
}

// Searches may overlap and answer out of order. If "an" answers after "ann" was typed,
// `m_lastQuery` is "ann" and the late result is dropped, leaving the suggestions alone.
QCoro::Task<> AddMemberSession::searchNow(QString query)
{
    const LifetimeGuard guard(this);
    const QList<Person> found = co_await m_services.directory->search(query);
    // Only the answer for the latest text counts.
    if (!guard.alive() || m_closed || query != m_lastQuery)
        co_return;
    m_suggestions = withoutKnownMembers(found, m_excluded);
    emit changed();
}

// Hands the picked people to the cubit and does not wait for the outcome; the picked list itself
// is kept.
void AddMemberSession::submit()
{
    if (m_cubit && !m_picked.isEmpty())
        m_cubit->addMembers(m_teamId, m_picked);
}

// ---- Join or create ------------------------------------------------------------------------

JoinOrCreateSession::JoinOrCreateSession(TeamsCubit *cubit, QObject *parent)
    : QObject(parent), m_cubit(cubit), m_channelModel({"key", "channelId", "name", "joining"}, this)
{
}

void JoinOrCreateSession::setNameText(const QString &text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    emit changed();
}

// Clears the typed name even when the step stays the same, so text from one step never shows up in
// the next.
void JoinOrCreateSession::goTo(int step)
{
    m_nameText.clear();
    m_step = step;
    emit changed();
}

void JoinOrCreateSession::load()
{
    if (m_cubit)
        loadNow();
}

// The old list stays visible until the answer arrives and is then replaced whole. `m_joining` is
// left alone, so a channel whose join is still running keeps its mark after a reload.
QCoro::Task<> JoinOrCreateSession::loadNow()
{
    const LifetimeGuard guard(this);
    const QList<Channel> channels = co_await m_cubit->joinableChannels();
    if (!guard.alive() || m_closed)
        co_return;
    m_channels.clear();
    for (const Channel &channel : channels)
        m_channels.append({channel.id, channel.name});
    publishRows();
}

// The joining flag lives in a set apart from the channel list, so rows have to be published again
// after a change to either. `changed` is emitted even if the rows turn out the same.
void JoinOrCreateSession::publishRows()
{
    QList<QVariantMap> rows;
    for (const auto &[id, name] : std::as_const(m_channels))
        rows.append(QVariantMap{{QStringLiteral("key"), id}, {QStringLiteral("channelId"), id},
            {QStringLiteral("name"), name}, {QStringLiteral("joining"), m_joining.contains(id)}});
    m_channelModel.update(rows);
    emit changed();
}

// Only a join of the same channel is turned away; others may run side by side.
void JoinOrCreateSession::join(const QString &channelId)
{
    if (m_cubit && !m_joining.contains(channelId))
        joinNow(channelId);
}

// Publishes twice: before the wait to show the row as joining, and afterwards to drop the row or
// make it available again.
QCoro::Task<> JoinOrCreateSession::joinNow(QString channelId)
{
    const LifetimeGuard guard(this);
    m_joining.insert(channelId);
    publishRows();
    const bool joined = co_await m_cubit->joinChannel(channelId);
    if (!guard.alive() || m_closed)
        co_return;
    // Taken out on refusal too, otherwise `join` would ignore that channel from then on.
    m_joining.remove(channelId);
    if (joined)
        m_channels.removeIf([&channelId](const auto &entry) { return entry.first == channelId; });
    publishRows();
}

// ---- All channels -------------------------------------------------------------------------

AllChannelsSession::AllChannelsSession(TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent),
      m_cubit(cubit),
      m_teamId(std::move(teamId)),
      m_channelModel({"key", "channelId", "name", "shown"}, this)
{
    // The connection only covers later changes, so the call below fills the rows for the state at
    // opening.
    if (cubit)
        connect(cubit, &CubitBase::stateChanged, this, &AllChannelsSession::refresh);
    refresh();
}

void AllChannelsSession::refresh()
{
    QList<QVariantMap> rows;
    // A found team also proves that the cubit is not null, which is why the loop can use `m_cubit`
    // without a check of its own. With no team, the model receives an empty list.
    if (const std::optional<Team> team = teamOf(m_cubit, m_teamId)) {
        for (const Channel &channel : team->channels)
            rows.append(QVariantMap{{QStringLiteral("key"), channel.id}, {QStringLiteral("channelId"), channel.id},
                {QStringLiteral("name"), channel.name},
                {QStringLiteral("shown"), !m_cubit->state().isChannelHidden(channel.id)}});
    }
    m_channelModel.update(rows);
}

// Touches no row itself: the `shown` flag is read from the cubit's state in `refresh`, which runs
// when that state changes.
void AllChannelsSession::toggle(const QString &channelId)
{
    if (m_cubit)
        m_cubit->toggleChannelHidden(channelId);
}

// ---- Create channel ------------------------------------------------------------------------

CreateChannelForm::CreateChannelForm(QVariantList teams, const QString &teamId, QObject *parent)
    : QObject(parent), m_teams(std::move(teams))
{
    // A team chosen in advance counts only when it is among the teams offered.
    for (const QVariant &entry : std::as_const(m_teams)) {
        // With teams "a" and "b", preselecting "b" stores it, while "c" or "" leaves the choice
        // empty and `canCreate` false.
        if (entry.toMap().value(QStringLiteral("id")).toString() == teamId && !teamId.isEmpty())
            m_teamId = teamId;
    }
}

void CreateChannelForm::setTeamId(const QString &teamId)
{
    if (teamId != m_teamId) {
        m_teamId = teamId;
        emit changed();
    }
}

// Searches the teams offered at opening, so a team renamed since then still shows the name it had.
QString CreateChannelForm::teamName() const
{
    for (const QVariant &entry : m_teams) {
        const QVariantMap team = entry.toMap();
        if (team.value(QStringLiteral("id")).toString() == m_teamId)
            return team.value(QStringLiteral("name")).toString();
    }
    return {};
}

void CreateChannelForm::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        emit changed();
    }
}

void CreateChannelForm::setDescription(const QString &description)
{
    if (description != m_description) {
        m_description = description;
        emit changed();
    }
}

// Both values are stored before the single signal, so a listener never sees a private channel with
// the share box still ticked.
void CreateChannelForm::setPrivacy(int privacy)
{
    // The share box belongs to shared channels only.
    const bool share = privacy == int(ChannelPrivacy::shared) && m_share;
    if (privacy != m_privacy || share != m_share) {
        m_privacy = privacy;
        m_share = share;
        emit changed();
    }
}

void CreateChannelForm::setLayout(int layout)
{
    if (layout != m_layout) {
        m_layout = layout;
        emit changed();
    }
}

// Stores the tick whatever the current type is; the tie to shared channels is applied when the
// type is set.
void CreateChannelForm::setShare(bool share)
{
    if (share != m_share) {
        m_share = share;
        emit changed();
    }
}

} // namespace vesk

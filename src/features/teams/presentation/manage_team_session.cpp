/*
 * Drives a manage-team dialog from the cubit's live state instead of a copy of the team. Each
 * state change rebuilds the member rows and emits `changed`, so the getters are read again.
 * Rename, archive, delete and remove share one `m_busy` marker: each public method checks it, then
 * starts a coroutine that sets it, waits for the cubit and clears it, except after a successful
 * delete. Names from the directory arrive separately and are kept in `m_people` for later
 * rebuilds.
 */
#include "features/teams/presentation/manage_team_session.h"

#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_cache.h"
#include "features/teams/application/teams_cubit.h"

namespace vesk {

// The rows are built at once from ids alone; `resolve` then fills in the persons when the
// directory answers.
ManageTeamSession::ManageTeamSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_cubit(cubit),
      m_teamId(std::move(teamId)),
      m_memberModel({"key", "userId", "person", "me"}, this)
{
    if (cubit) {
        connect(cubit, &CubitBase::stateChanged, this, [this] {
            refreshMembers();
            emit changed();
        });
    }
    refreshMembers();
    resolve();
}

// Looked up again on each call, so the result follows the cubit's state. With no cubit or no such
// team, the other fields keep their defaults.
ManagedTeam ManageTeamSession::team() const
{
    if (const std::optional<Team> team = m_cubit ? m_cubit->state().teamById(m_teamId) : std::nullopt)
        return ManagedTeam::of(*team);
    ManagedTeam gone;
    gone.id = m_teamId;
    return gone;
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

// Rows appear only once the membership is known. A member not yet found in `m_people` gets a null
// person, and an empty own id marks nobody as "me".
void ManageTeamSession::refreshMembers()
{
    const std::optional<Team> team = (m_cubit ? m_cubit->state().teamById(m_teamId) : std::nullopt);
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

// Asks for all members in one call. The local team copy keeps the id list alive during the wait,
// even if the cubit's state changes meanwhile.
QCoro::Task<> ManageTeamSession::resolve()
{
    DirectoryCache *directory = m_services.directory;
    const std::optional<Team> team = (m_cubit ? m_cubit->state().teamById(m_teamId) : std::nullopt);
    if (!directory || !team || team->members.isEmpty())
        co_return;
    const LifetimeGuard guard(this);
    const QHash<QString, Person> found = co_await directory->ensure(team->members);
    if (!guard.alive() || !live())
        co_return;
    // Results are merged, not swapped in, so people found by an earlier lookup stay known.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        m_people.insert(it.key(), it.value());
    refreshMembers();
    emit changed();
}

// Names are compared after trimming: " Sales " for a team called "Sales" starts nothing. If the
// team is not in the state, the comparison is skipped and the cubit is still asked.
void ManageTeamSession::rename()
{
    const QString name = m_nameText.trimmed();
    const std::optional<Team> team = (m_cubit ? m_cubit->state().teamById(m_teamId) : std::nullopt);
    if (!m_busy.isEmpty() || name.isEmpty() || (team && name == team->name) || !m_cubit)
        return;
    renameNow(name);
}

// The marker is set before the first wait, so it already blocks other actions when `rename`
// returns. A later success clears an earlier refusal.
QCoro::Task<> ManageTeamSession::renameNow(QString name)
{
    const LifetimeGuard guard(this);
    m_busy = QStringLiteral("nom");
    emit changed();
    const bool accepted = co_await m_cubit->renameTeam(m_teamId, name);
    if (!guard.alive() || !live())
        co_return;
    m_busy.clear();
    m_refused = !accepted;
    emit changed();
}

void ManageTeamSession::archive()
{
    if (m_busy.isEmpty() && m_cubit)
        archiveNow();
}

// After the wait the guard is tested before `live()`, which itself reads a member of the session.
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

// An empty answer means refusal and frees the marker. A value, even 0 detached channels, means
// success.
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
    // The marker stays set here, so no other action can start on the deleted team while the dialog
    // goes away.
    emit deleted(*detached);
}

void ManageTeamSession::remove(const QString &userId)
{
    if (m_busy.isEmpty() && m_cubit)
        removeNow(userId);
}

// The member's id serves as the marker, which lets the dialog tell which row is busy. The outcome
// is not recorded in `m_refused`.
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
    // The marker is cleared before this lookup, so a slow directory does not hold back the next
    // action.
    co_await resolve();
}

void ManageTeamSession::retry()
{
    if (m_cubit)
        m_cubit->reload();
}

} // namespace vesk

/*
 * Searches the directory for people to add to a team and hands the chosen ones to the TeamsCubit.
 * The constructor takes one snapshot of the team's name and members. search() then starts
 * searchNow() for a new text, and the answer is filtered against that snapshot before it becomes
 * the suggestions. The two share m_lastQuery, which stops repeated searches and marks older
 * answers as stale.
 */
#include "features/teams/presentation/add_member_session.h"

#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_cache.h"
#include "features/teams/application/teams_cubit.h"

namespace vesk {

AddMemberSession::AddMemberSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_cubit(cubit), m_teamId(std::move(teamId))
{
    // With a null cubit or an unknown team the name stays empty and no team member is excluded.
    if (const std::optional<Team> team = (cubit ? cubit->state().teamById(m_teamId) : std::nullopt)) {
        m_teamName = team->name;
        for (const QString &id : team->members)
            m_excluded.insert(id);
    }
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

void AddMemberSession::setPicked(const QVariantList &people)
{
    QList<Person> next;
    for (const QVariant &value : people) {
        if (value.canConvert<Person>())
            next.append(value.value<Person>());
    }
    // Writing back an equal list, in the same order, emits nothing, so a two-way binding settles.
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

QList<Person> AddMemberSession::withoutKnownMembers(const QList<Person> &people, const QSet<QString> &excluded)
{
    QList<Person> out;
    for (const Person &person : people) {
        if (!person.isMe && !excluded.contains(person.id))
            out.append(person);
    }
    return out;
}

void AddMemberSession::search(const QString &text)
{
    const QString query = text.trimmed();
    if (!m_services.directory || query == m_lastQuery)
        return;
    // Set before the request because searchNow() compares against it on return: after "an" then
    // "ann", the answer for "an" finds "ann" here and is dropped.
    m_lastQuery = query;
    searchNow(query);
}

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

void AddMemberSession::submit()
{
    // m_closed is not checked, so this still works after close(); the pointer is null once the
    // cubit is destroyed.
    if (m_cubit && !m_picked.isEmpty())
        m_cubit->addMembers(m_teamId, m_picked);
}

} // namespace vesk

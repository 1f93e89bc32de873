/*
 * Holds what the member picks and types in the dialog and derives the rest on reading. search()
 * empties the old results and starts chercher(), which asks the directory and stores the answer if
 * no newer search has begun. suggestions() filters those results by the excluded and selected
 * people, while the addresses are cut out of the text field at each call. Setters compare first
 * and signal only a real change.
 */
#include "features/meeting/presentation/add_people_session.h"

#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/application/meeting_cubit.h"

#include <QRegularExpression>

namespace vesk::meeting {

QList<Person> peopleFromVariants(const QVariantList &values)
{
    QList<Person> people;
    for (const QVariant &value : values) {
        if (value.canConvert<Person>())
            people.append(value.value<Person>());
    }
    return people;
}

QVariantList variantsOfPeople(const QList<Person> &people)
{
    QVariantList out;
    out.reserve(people.size());
    for (const Person &person : people)
        out.append(QVariant::fromValue(person));
    return out;
}

QVariantList AddPeopleChoice::peopleList() const
{
    return variantsOfPeople(people);
}

AddPeopleSession::AddPeopleSession(QObject *parent) : QObject(parent) { }

MeetingCubit *AddPeopleSession::cubit() const
{
    return m_cubit;
}

void AddPeopleSession::setCubit(MeetingCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    // The directory of the meeting's services, or none: then nobody is suggested.
    m_directory = cubit ? cubit->directory() : nullptr;
    emit cubitChanged();
}

void AddPeopleSession::setExcludedIds(const QStringList &ids)
{
    // Compared as sets, so the same ids in another order or with repeats signal nothing.
    const QSet<QString> next(ids.cbegin(), ids.cend());
    if (next == m_excluded)
        return;
    m_excluded = next;
    emit changed();
}

QVariantList AddPeopleSession::selected() const
{
    return variantsOfPeople(m_selected);
}

void AddPeopleSession::setSelected(const QVariantList &people)
{
    const QList<Person> next = peopleFromVariants(people);
    if (next == m_selected)
        return;
    m_selected = next;
    emit changed();
}

QVariantList AddPeopleSession::suggestions() const
{
    // Filtered at each read and m_results is left whole, so a person taken out of the selection is
    // offered again without a new search.
    return variantsOfPeople(offered(m_results, m_excluded, m_selected));
}

void AddPeopleSession::setEmailField(const QString &text)
{
    if (text == m_emailField)
        return;
    m_emailField = text;
    emit changed();
}

void AddPeopleSession::search(const QString &typed)
{
    const QString query = typed.trimmed();
    // Spaces around the text do not count: "ann " after "ann" starts nothing and keeps the results
    // shown.
    if (query == m_lastQuery)
        return;
    m_lastQuery = query;
    // Emptied before the answer comes, so that people found for the old text are not offered under
    // the new one.
    m_results.clear();
    emit changed();
    chercher(query);
}

QCoro::Task<> AddPeopleSession::chercher(QString query)
{
    // Numbered before the empty check, so clearing the text also retires a search still running.
    // If "an" is search 1 and the cleared text 2, the answer to 1 finds m_generation at 2 and is
    // not stored.
    const quint64 generation = ++m_generation;
    if (query.isEmpty() || !m_directory)
        co_return;
    const LifetimeGuard guard(this);
    QPointer<DirectoryCache> directory = m_directory;
    QCoro::Task<QList<Person>> searching = directory->search(query, 10);
    const QList<Person> found = co_await std::move(searching);
    // The dialog may have closed during the wait; no member may be touched after that.
    if (!guard.alive())
        co_return;
    ++m_answered;
    // An answer to an older text is dropped: only the latest search is shown.
    if (generation == m_generation)
        m_results = found;
    emit changed();
}

QStringList AddPeopleSession::emailsIn(const QString &text)
{
    // A line break of two characters, or a doubled separator, leaves an empty piece that is
    // dropped below: "a, b;;c" gives a, b and c.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,;]"));
    QStringList out;
    for (const QString &piece : text.split(separators)) {
        const QString address = piece.trimmed();
        if (!address.isEmpty())
            out.append(address);
    }
    return out;
}

QList<Person> AddPeopleSession::offered(
    const QList<Person> &results, const QSet<QString> &excluded, const QList<Person> &selected)
{
    // People are matched by id alone, so a differing name does not bring a chosen person back.
    QSet<QString> chosen;
    for (const Person &person : selected)
        chosen.insert(person.id);
    QList<Person> out;
    for (const Person &person : results) {
        if (!excluded.contains(person.id) && !chosen.contains(person.id))
            out.append(person);
    }
    return out;
}

} // namespace vesk::meeting

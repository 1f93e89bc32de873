/*
 * Keeps two lists of people, converting them from and to QML variants, and filters the candidates
 * by typed text. Both setters compare the converted lists first, so assigning an equal list emits
 * nothing. The selection is stored as given, without checking it against the candidates.
 */
#include "features/meeting/presentation/invite_people_session.h"

#include "features/meeting/presentation/add_people_session.h"

namespace vesk::meeting {

InvitePeopleSession::InvitePeopleSession(QObject *parent) : QObject(parent) { }

QVariantList InvitePeopleSession::candidates() const
{
    return variantsOfPeople(m_candidates);
}

void InvitePeopleSession::setCandidates(const QVariantList &people)
{
    const QList<Person> next = peopleFromVariants(people);
    if (next == m_candidates)
        return;
    m_candidates = next;
    emit changed();
}

QVariantList InvitePeopleSession::selected() const
{
    return variantsOfPeople(m_selected);
}

void InvitePeopleSession::setSelected(const QVariantList &people)
{
    const QList<Person> next = peopleFromVariants(people);
    if (next == m_selected)
        return;
    m_selected = next;
    emit changed();
}

QVariantList InvitePeopleSession::suggestionsFor(const QString &typed) const
{
    return variantsOfPeople(matching(m_candidates, typed));
}

QList<Person> InvitePeopleSession::matching(const QList<Person> &candidates, const QString &typed)
{
    // Empty text is contained in every name and so returns all candidates; "AN" becomes "an" and
    // finds both "Anna" and "Joanna".
    const QString wanted = typed.toLower();
    QList<Person> out;
    for (const Person &person : candidates) {
        if (person.name.toLower().contains(wanted))
            out.append(person);
    }
    return out;
}

} // namespace vesk::meeting

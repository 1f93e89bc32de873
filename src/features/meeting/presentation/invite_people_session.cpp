#include "features/meeting/presentation/invite_people_session.h"

namespace vesk::meeting {

namespace {

QList<Person> invitePeopleFrom(const QVariantList &values)
{
    QList<Person> people;
    for (const QVariant &value : values) {
        if (value.canConvert<Person>())
            people.append(value.value<Person>());
    }
    return people;
}

QVariantList invitePeopleVariants(const QList<Person> &people)
{
    QVariantList out;
    for (const Person &person : people)
        out.append(QVariant::fromValue(person));
    return out;
}

} // namespace

InvitePeopleSession::InvitePeopleSession(QObject *parent) : QObject(parent) { }

QVariantList InvitePeopleSession::candidates() const
{
    return invitePeopleVariants(m_candidates);
}

void InvitePeopleSession::setCandidates(const QVariantList &people)
{
    const QList<Person> next = invitePeopleFrom(people);
    if (next == m_candidates)
        return;
    m_candidates = next;
    emit changed();
}

QVariantList InvitePeopleSession::selected() const
{
    return invitePeopleVariants(m_selected);
}

void InvitePeopleSession::setSelected(const QVariantList &people)
{
    const QList<Person> next = invitePeopleFrom(people);
    if (next == m_selected)
        return;
    m_selected = next;
    emit changed();
}

QVariantList InvitePeopleSession::suggestionsFor(const QString &typed) const
{
    return invitePeopleVariants(matching(m_candidates, typed));
}

QList<Person> InvitePeopleSession::matching(const QList<Person> &candidates, const QString &typed)
{
    const QString wanted = typed.toLower();
    QList<Person> out;
    for (const Person &person : candidates) {
        if (person.name.toLower().contains(wanted))
            out.append(person);
    }
    return out;
}

} // namespace vesk::meeting

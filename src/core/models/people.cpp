/*
 * Derives values from person and conversation records without altering them. Each `copyWith`
 * copies the record and overwrites the fields present in `Changes`, so an empty text or false is a
 * real new value, while an absent one keeps the old.
 */
#include "core/models/people.h"

#include <QRegularExpression>

namespace vesk {

QString Person::emailAddress(const QString &placeholderDomain) const
{
    if (!email.isEmpty())
        return email;
    // Lower case comes first because the filter keeps only a-z, digits, hyphens and whitespace.
    // Spaces are joined last, so `Ann & O'Lee` becomes `ann.olee`: the gap left by `&` collapses
    // into one dot.
    QString local = name.trimmed().toLower();
    static const QRegularExpression unwanted(QStringLiteral("[^a-z0-9\\s-]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    local.remove(unwanted);
    local.replace(spaces, QStringLiteral("."));
    return local + QLatin1Char('@') + placeholderDomain;
}

Person Person::copyWith(const Changes &changes) const
{
    Person next = *this;
    if (changes.name)
        next.name = *changes.name;
    return next;
}

Conversation Conversation::copyWith(const Changes &changes) const
{
    Conversation next = *this;
    if (changes.participants)
        next.participants = *changes.participants;
    if (changes.preview)
        next.preview = *changes.preview;
    if (changes.timeLabel)
        next.timeLabel = *changes.timeLabel;
    if (changes.unread)
        next.unread = *changes.unread;
    if (changes.pinned)
        next.pinned = *changes.pinned;
    if (changes.muted)
        next.muted = *changes.muted;
    if (changes.hidden)
        next.hidden = *changes.hidden;
    return next;
}

int Conversation::unreadWeight() const
{
    if (!unread || muted)
        return 0;
    // An unread conversation without a positive count still adds 1; a count of 5 adds 5.
    return unreadCount > 0 ? unreadCount : 1;
}

QVariantList Conversation::participantList() const
{
    QVariantList list;
    list.reserve(participants.size());
    for (const Person &person : participants)
        list.append(QVariant::fromValue(person));
    return list;
}

} // namespace vesk

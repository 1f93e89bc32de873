#include "design/people/name_initials.h"

#include <QRegularExpression>
#include <QStringList>

namespace vesk {

namespace {

QString lettersOf(const QString &word)
{
    QString letters;
    for (const QChar c : word) {
        if (c.isLetter())
            letters += c;
    }
    return letters;
}

// Up to two words' worth of initials: the first character of each of the first two pieces, or
// the first one or two characters of a single piece.
QString initialsOfPieces(const QStringList &pieces, SingleWordInitials single)
{
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1)
        return pieces.first().left(single == SingleWordInitials::twoLetters ? 2 : 1).toUpper();
    return (pieces.at(0).left(1) + pieces.at(1).left(1)).toUpper();
}

} // namespace

QString nameInitials(const QString &name, SingleWordInitials single)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    QStringList lettered;
    for (const QString &word : words) {
        const QString letters = lettersOf(word);
        if (!letters.isEmpty())
            lettered << letters;
    }
    return initialsOfPieces(lettered.isEmpty() ? words : lettered, single);
}

} // namespace vesk

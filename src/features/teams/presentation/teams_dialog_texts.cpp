/*
 * Builds the dialog sentences that contain a count. Each method picks French or English, answers
 * the counts with their own wording directly, and leaves the others to counted(), which chooses
 * singular or plural by the locale's rules and fills in the number.
 */
#include "features/teams/presentation/teams_dialog_texts.h"

#include "l10n/icu_format.h"

namespace vesk {

namespace {

// Matches on the prefix, so "fr" and "fr_CA" both count as French; every other locale name,
// including an empty one, gets the English texts.
bool isFrench(const QString &localeName)
{
    return localeName.startsWith(QLatin1String("fr"));
}

// The form for `count` by the language's rules: `one` for its "one" category, else `other`;
// "#" stands for the count.
QString counted(const QString &localeName, int count, const QString &one, QString other)
{
    // The plural category decides, not a test for 1, because languages differ: French puts 0 in
    // "one" as well, English does not. With "en" and 3, "Used # times" becomes "Used 3 times".
    const bool single = icu_format::pluralCategory(localeName, count) == QLatin1String("one");
    QString form = single ? one : std::move(other);
    return form.replace(QLatin1Char('#'), QString::number(count));
}

} // namespace

QString TeamsDialogTexts::inviteUses(const QString &localeName, int count) const
{
    const bool french = isFrench(localeName);
    if (count == 0)
        return french ? QStringLiteral("Jamais utilisé") : QStringLiteral("Never used");
    if (count == 1)
        return french ? QStringLiteral("Utilisé 1 fois") : QStringLiteral("Used once");
    // Both French forms are the same because "fois" does not change in the plural.
    return french ? counted(localeName, count, QStringLiteral("Utilisé # fois"), QStringLiteral("Utilisé # fois"))
                  : counted(localeName, count, QStringLiteral("Used # time"), QStringLiteral("Used # times"));
}

QString TeamsDialogTexts::historyCleared(const QString &localeName, int count) const
{
    const bool french = isFrench(localeName);
    if (count == 0)
        return french ? QStringLiteral("Aucun message à effacer.") : QStringLiteral("No messages to delete.");
    if (count == 1)
        return french ? QStringLiteral("1 message effacé.") : QStringLiteral("1 message deleted.");
    return french
        ? counted(localeName, count, QStringLiteral("# message effacé."), QStringLiteral("# messages effacés."))
        : counted(localeName, count, QStringLiteral("# message deleted."), QStringLiteral("# messages deleted."));
}

QString TeamsDialogTexts::teamDeleted(const QString &localeName, int count) const
{
    const bool french = isFrench(localeName);
    // Only 0 has its own sentence here; 1 goes through counted() and takes the singular form, "1
    // channel is now standalone".
    if (count == 0)
        return french ? QStringLiteral("Équipe supprimée.") : QStringLiteral("Team deleted.");
    return french ? counted(localeName, count, QStringLiteral("Équipe supprimée ; # canal est devenu autonome."),
               QStringLiteral("Équipe supprimée ; # canaux sont devenus autonomes."))
                  : counted(localeName, count, QStringLiteral("Team deleted; # channel is now standalone."),
                      QStringLiteral("Team deleted; # channels are now standalone."));
}

} // namespace vesk

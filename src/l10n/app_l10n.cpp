#include "l10n/app_l10n.h"

#include "l10n/icu_format.h"

#include <stdexcept>

namespace vesk {

bool AppL10n::isFrench() const
{
    return localeName() == QLatin1String("fr");
}

QString AppL10n::plural(qint64 count, const QVariantMap &forms) const
{
    const QString category = icu_format::pluralCategory(localeName(), count);
    QString form = forms.value(category, forms.value(QStringLiteral("other"))).toString();
    return form.replace(QLatin1Char('#'), icu_format::formatInteger(localeName(), count));
}

QString AppL10n::formatDate(const QDateTime &moment, const QString &skeleton) const
{
    return icu_format::formatSkeleton(moment, skeleton, localeName());
}

QString AppL10nEn::systemMemberMuted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" muted ") + target + QLatin1Char('.');
}

QString AppL10nEn::systemMemberUnmuted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" unmuted ") + target + QLatin1Char('.');
}

QString AppL10nEn::systemMemberBanned(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" banned ") + target + QLatin1Char('.');
}

QString AppL10nEn::systemMemberUnbanned(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" unbanned ") + target + QLatin1Char('.');
}

QString AppL10nEn::systemModPromoted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" made ") + target + QStringLiteral(" a moderator.");
}

QString AppL10nEn::systemModDemoted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" removed ") + target + QStringLiteral(" as moderator.");
}

QString AppL10nFr::systemMemberMuted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a réduit ") + target + QStringLiteral(" au silence.");
}

QString AppL10nFr::systemMemberUnmuted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a rendu la parole à ") + target + QLatin1Char('.');
}

QString AppL10nFr::systemMemberBanned(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a banni ") + target + QLatin1Char('.');
}

QString AppL10nFr::systemMemberUnbanned(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a levé le bannissement de ") + target + QLatin1Char('.');
}

QString AppL10nFr::systemModPromoted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a promu ") + target + QStringLiteral(" modérateur.");
}

QString AppL10nFr::systemModDemoted(const QString &actor, const QString &target) const
{
    return actor + QStringLiteral(" a retiré son rôle de modérateur à ") + target + QLatin1Char('.');
}

AppL10n &lookupAppL10n(const QString &localeTag)
{
    // Constants of the process, handed to QML as C++-owned objects.
    static AppL10nEn english;
    static AppL10nFr french;
    const QString language = icu_format::languageCode(localeTag);
    if (language == QLatin1String("en"))
        return english;
    if (language == QLatin1String("fr"))
        return french;
    throw std::invalid_argument("no localisation for the unsupported locale \"" + localeTag.toStdString() + '"');
}

bool AppL10nDelegate::isSupported(const QString &localeTag)
{
    const QString language = icu_format::languageCode(localeTag);
    return language == QLatin1String("en") || language == QLatin1String("fr");
}

} // namespace vesk

/*
 * Builds the texts that take parameters, in English or French, and picks the localisation for a
 * locale tag. The moderation notices all go through compose, which sets the two names between
 * fragments that the language's subclass supplies through notices(). Plurals and dates pass
 * localeName() on to icu_format, so the subclass decides their language too.
 */
#include "l10n/app_l10n.h"

#include "l10n/icu_format.h"

#include <stdexcept>

namespace vesk {

bool AppL10n::isFrench() const
{
    // An exact match is enough, because the subclasses return bare codes without a region.
    return localeName() == QLatin1String("fr");
}

QString AppL10n::plural(qint64 count, const QVariantMap &forms) const
{
    const QString category = icu_format::pluralCategory(localeName(), count);
    // Tries the language's category, then "other"; with neither, the result is an empty string.
    // For 1234 in English, "# messages" becomes "1,234 messages". French counts 0 as "one", so its
    // singular form is used there.
    QString form = forms.value(category, forms.value(QStringLiteral("other"))).toString();
    return form.replace(QLatin1Char('#'), icu_format::formatInteger(localeName(), count));
}

QString AppL10n::formatDate(const QDateTime &moment, const QString &skeleton) const
{
    return icu_format::formatSkeleton(moment, skeleton, localeName());
}

QString AppL10n::compose(const Notice &notice, const QString &actor, const QString &target)
{
    // The names are joined in, not substituted into a pattern, so a "%1" or "#" inside one stays
    // as typed. The fragments need UTF-8 decoding for the French accents. Promoting gives "Ana" +
    // " made " + "Leo" + " a moderator."
    return actor + QString::fromUtf8(notice.between) + target + QString::fromUtf8(notice.after);
}

QString AppL10n::systemMemberMuted(const QString &actor, const QString &target) const
{
    return compose(notices().muted, actor, target);
}

QString AppL10n::systemMemberUnmuted(const QString &actor, const QString &target) const
{
    return compose(notices().unmuted, actor, target);
}

QString AppL10n::systemMemberBanned(const QString &actor, const QString &target) const
{
    return compose(notices().banned, actor, target);
}

QString AppL10n::systemMemberUnbanned(const QString &actor, const QString &target) const
{
    return compose(notices().unbanned, actor, target);
}

QString AppL10n::systemModPromoted(const QString &actor, const QString &target) const
{
    return compose(notices().promoted, actor, target);
}

QString AppL10n::systemModDemoted(const QString &actor, const QString &target) const
{
    return compose(notices().demoted, actor, target);
}

const AppL10n::Notices &AppL10nEn::notices() const
{
    // Static because a reference to it is returned. The initialisers must keep the order in which
    // Notices declares its fields.
    static const Notices english{
        .muted = {" muted ", "."},
        .unmuted = {" unmuted ", "."},
        .banned = {" banned ", "."},
        .unbanned = {" unbanned ", "."},
        .promoted = {" made ", " a moderator."},
        .demoted = {" removed ", " as moderator."},
    };
    return english;
}

const AppL10n::Notices &AppL10nFr::notices() const
{
    static const Notices french{
        .muted = {" a réduit ", " au silence."},
        .unmuted = {" a rendu la parole à ", "."},
        .banned = {" a banni ", "."},
        .unbanned = {" a levé le bannissement de ", "."},
        .promoted = {" a promu ", " modérateur."},
        .demoted = {" a retiré son rôle de modérateur à ", "."},
    };
    return french;
}

AppL10n &lookupAppL10n(const QString &localeTag)
{
    // Constants of the process, handed to QML as C++-owned objects.
    static AppL10nEn english;
    static AppL10nFr french;
    // Reduced to the language first, so "fr", "fr-CA" and "fr_CA" all give the same object.
    const QString language = icu_format::languageCode(localeTag);
    if (language == QLatin1String("en"))
        return english;
    if (language == QLatin1String("fr"))
        return french;
    // A tag that cannot be read gives an empty language and ends here too, so check doubtful tags
    // with isSupported first.
    throw std::invalid_argument("no localisation for the unsupported locale \"" + localeTag.toStdString() + '"');
}

bool AppL10nDelegate::isSupported(const QString &localeTag)
{
    // Must accept the same languages as lookupAppL10n: one added only here would make load throw.
    const QString language = icu_format::languageCode(localeTag);
    return language == QLatin1String("en") || language == QLatin1String("fr");
}

} // namespace vesk

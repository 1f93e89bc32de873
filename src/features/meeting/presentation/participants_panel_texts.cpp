/*
 * Turns the counts and outcomes of participant actions into the finished English or French
 * sentences a member reads. The functions keep no state and take all they need as arguments, so
 * the order of calls does not matter. Counts go through countedText, which hands two plural forms
 * to the l10n object, while fixed sentences go through pick with the English text first. Outcomes
 * without a sentence of their own end in a general one, so a failure still says something.
 */
#include "participants_panel_texts.h"

#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/app_l10n.h"

#include <QVariantMap>

namespace vesk::meeting {

namespace {

// The form of `count` by the language's plural rules, "#" standing for the number.
QString countedText(const AppL10n &l10n, qint64 count, const char *oneEnglish, const char *otherEnglish,
    const char *oneFrench, const char *otherFrench)
{
    // Both forms come from one language and l10n then chooses between them: 1 takes "one" in both,
    // but 0 takes "other" in English and "one" in French.
    const bool french = l10n.isFrench();
    return l10n.plural(count,
        {{QStringLiteral("one"), QString::fromUtf8(french ? oneFrench : oneEnglish)},
            {QStringLiteral("other"), QString::fromUtf8(french ? otherFrench : otherEnglish)}});
}

} // namespace

QString lobbyHeader(const AppL10n &l10n, int waiting)
{
    return countedText(
        l10n, waiting, "# person waiting", "# people waiting", "# personne attend", "# personnes attendent");
}

QString removedHeader(const AppL10n &l10n, int removed)
{
    return countedText(
        l10n, removed, "# person removed", "# people removed", "# personne exclue", "# personnes exclues");
}

QString presentHeader(const AppL10n &l10n, int present)
{
    // The number stands in brackets after a fixed phrase, so no plural form is needed: 3 gives "In
    // this meeting (3)".
    return pick(l10n, "In this meeting (", "Dans cette réunion (") + QString::number(present) + QLatin1Char(')');
}

QString ringNotice(const AppL10n &l10n, std::optional<qint64> rung)
{
    if (!rung)
        return pick(l10n, "Couldn't ring.", "La sonnerie n'a pas pu partir.");
    // Tested before the count is worded, since 0 would otherwise read "Ringing 0 people".
    if (*rung <= 0)
        return pick(
            l10n, "No one to ring: everyone is already here.", "Personne à faire sonner : tout le monde est déjà là.");
    return countedText(l10n, *rung, "Ringing # person", "Ringing # people", "# personne sonne", "# personnes sonnent");
}

QString inviteFaultText(const AppL10n &l10n, MeetingInviteFault fault)
{
    switch (fault) {
    case MeetingInviteFault::forbidden:
        return pick(l10n, "Only a channel moderator can add people.",
            "Seul un modérateur du canal peut ajouter des personnes.");
    case MeetingInviteFault::rateLimited:
        return pick(l10n, "Too many invitations sent. Try again in a minute.",
            "Trop d'invitations envoyées. Réessayez dans une minute.");
    case MeetingInviteFault::tooLarge:
        return pick(l10n, "Too many addresses: at most 500 at a time.", "Trop d'adresses : 500 au plus par envoi.");
    case MeetingInviteFault::noValidAddress:
        return pick(l10n, "No valid e-mail address.", "Aucune adresse e-mail valide.");
    // Leaves the switch for the general sentence below; without a default label the compiler can
    // warn when a fault is added.
    case MeetingInviteFault::unavailable: break;
    }
    return pick(l10n, "This person could not be added.", "Impossible d'ajouter cette personne.");
}

QString addPeopleNotice(const AppL10n &l10n, int added, qint64 invitationsSent, std::optional<MeetingInviteFault> fault)
{
    // Zero counts are left out, so 2 added, 1 sent and no fault give "2 people added · 1
    // invitation sent"; a fault comes last, after what did succeed.
    QStringList parts;
    if (added > 0)
        parts << countedText(
            l10n, added, "# person added", "# people added", "# personne ajoutée", "# personnes ajoutées");
    if (invitationsSent > 0)
        parts << countedText(l10n, invitationsSent, "# invitation sent", "# invitations sent", "# invitation envoyée",
            "# invitations envoyées");
    if (fault)
        parts << inviteFaultText(l10n, *fault);
    return parts.join(QStringLiteral(" · "));
}

QString linkCopyNotice(const AppL10n &l10n, MeetingLinkCopy outcome)
{
    if (outcome == MeetingLinkCopy::copied)
        return pick(l10n, "Link copied", "Lien copié");
    return pick(l10n, "No meeting link for this conversation.", "Aucun lien de réunion pour cette conversation.");
}

QString linkRevokeNotice(const AppL10n &l10n, MeetingLinkRevoke outcome)
{
    switch (outcome) {
    case MeetingLinkRevoke::revoked:
        return pick(l10n, "Meeting link revoked. Guests who had joined were removed.",
            "Lien de réunion révoqué. Les invités entrés sont sortis.");
    // The break keeps this case from falling into the refused text; it ends in the sentence
    // linkCopyNotice also gives when nothing was copied.
    case MeetingLinkRevoke::unavailable: break;
    case MeetingLinkRevoke::refused:
        return pick(l10n, "The setting wasn't saved.", "Le réglage n'a pas été enregistré.");
    }
    return pick(l10n, "No meeting link for this conversation.", "Aucun lien de réunion pour cette conversation.");
}

QString moderationFailureText(const AppL10n &l10n, const QString &action)
{
    // Names are compared exactly, case included, so a renamed action still compiles but drops to
    // the general sentence at the end.
    if (action == QLatin1String("admit"))
        return pick(l10n, "You are not allowed to admit people in this channel.",
            "Vous n'avez pas le droit d'admettre dans ce canal.");
    if (action == QLatin1String("deny"))
        return pick(l10n, "Couldn't deny entry.", "Le refus n'a pas abouti.");
    if (action == QLatin1String("admitAll"))
        return pick(l10n, "Couldn't admit everyone.", "L'admission n'a pas abouti.");
    if (action == QLatin1String("readmit"))
        return pick(l10n, "The readmission was refused.", "La réadmission a été refusée.");
    return pick(l10n, "The service refused this action.", "Le service a refusé cette action.");
}

} // namespace vesk::meeting

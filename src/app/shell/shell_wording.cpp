/*
 * Turns a refusal code, a chosen duration or a sign-out result into a sentence in French or
 * English. The static functions hold the wording and need a valid localisation. The const methods
 * are their QML-facing counterparts: they take a pointer, return an empty string when it is null,
 * and otherwise delegate. No text is cached, so each call reads the language afresh.
 */
#include "app/shell/shell_wording.h"

#include "app/di/dnd_registry.h"
#include "app/session/session_cubit.h"
#include "core/state/qml_singleton.h"
#include "l10n/app_l10n.h"

namespace vesk {

namespace {

// French is used only when isFrench() says so; any other language gets the English text. Both
// literals must be null-terminated, because fromUtf16 is given no length.
QString pick(const AppL10n &l10n, const char16_t *english, const char16_t *french)
{
    return QString::fromUtf16(l10n.isFrench() ? french : english);
}

} // namespace

ShellWording *ShellWording::create(QQmlEngine *, QJSEngine *)
{
    // Built on the first call and kept until the process exits, so every later call lends the same
    // object. It has no parent that could delete it.
    static ShellWording wording(nullptr);
    return lendToQml(wording);
}

QString ShellWording::policyDeniedExplanation(const AppL10n &l10n, const QString &code)
{
    if (code == QLatin1String("access_policy_denied")) {
        return pick(l10n,
            u"Your network is not allowed by your organization’s access policy. Your session is kept: try again "
            u"from an allowed network.",
            u"Votre réseau n’est pas autorisé par la politique d’accès de votre organisation. Votre session est "
            u"conservée : réessayez depuis un réseau autorisé.");
    }
    if (code == QLatin1String("mfa_enrollment_required")) {
        return pick(l10n, u"Your organization requires a second factor (MFA) that is not enrolled on your account yet.",
            u"Votre organisation exige un second facteur (MFA) qui n’est pas encore configuré sur votre compte.");
    }
    // Any other code, even an empty one, ends here, so a refusal always has an explanation.
    return pick(l10n, u"Your organization denied access. Your session is kept: try again from an allowed network.",
        u"Votre organisation a refusé l’accès. Votre session est conservée : réessayez depuis un réseau autorisé.");
}

QString ShellWording::statusExpiryLabel(const AppL10n &l10n, int expiry)
{
    // The value comes in as a plain int: one that matches no case falls out of the switch and
    // yields an empty string.
    switch (expiry) {
    case StatusExpiry::Never: return pick(l10n, u"Never", u"Jamais");
    case StatusExpiry::OneHour: return pick(l10n, u"1 hour", u"1 heure");
    case StatusExpiry::FourHours: return pick(l10n, u"4 hours", u"4 heures");
    case StatusExpiry::Today: return pick(l10n, u"Today", u"Aujourd'hui");
    case StatusExpiry::ThisWeek: return pick(l10n, u"This week", u"Cette semaine");
    }
    return {};
}

QString ShellWording::dndDurationLabel(const AppL10n &l10n, int duration)
{
    switch (duration) {
    // The enumerators are cast because the duration is an int. For example,
    // int(DndDuree::deuxHeures) gives "2 heures" in French and "2 hours" otherwise.
    case int(DndDuree::trenteMinutes): return pick(l10n, u"30 minutes", u"30 minutes");
    case int(DndDuree::uneHeure): return pick(l10n, u"1 hour", u"1 heure");
    case int(DndDuree::deuxHeures): return pick(l10n, u"2 hours", u"2 heures");
    case int(DndDuree::jusquADemain): return pick(l10n, u"Until tomorrow", u"Jusqu'à demain");
    }
    return {};
}

QString ShellWording::signOutOutcome(const AppL10n &l10n, bool serviceNotified)
{
    // Both outcomes tell the user that this device is signed out; the flag only decides whether
    // the unreached service is mentioned.
    if (serviceNotified)
        return pick(l10n, u"You have been signed out on this device.", u"Vous êtes déconnecté de cet appareil.");
    return pick(l10n, u"Signed out locally; the service could not be notified.",
        u"Déconnexion locale effectuée ; le service n'a pas pu être prévenu.");
}

QString ShellWording::policyDenied(AppL10n *l10n, const QString &code) const
{
    return l10n ? policyDeniedExplanation(*l10n, code) : QString();
}

QString ShellWording::statusExpiry(AppL10n *l10n, int expiry) const
{
    return l10n ? statusExpiryLabel(*l10n, expiry) : QString();
}

QString ShellWording::dndDuration(AppL10n *l10n, int duration) const
{
    return l10n ? dndDurationLabel(*l10n, duration) : QString();
}

QString ShellWording::signedOut(AppL10n *l10n, bool serviceNotified) const
{
    return l10n ? signOutOutcome(*l10n, serviceNotified) : QString();
}

} // namespace vesk

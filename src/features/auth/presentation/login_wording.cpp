/*
 * Chooses the sentence the sign-in page shows for a LoginState, in French or English. The helpers
 * return nothing for a value that has no sentence of its own, and failureText uses that to move on
 * from fault to refusal, then to the service's message, then to a general sentence. QML reaches
 * the same static functions through the singleton's invokable methods.
 */
#include "features/auth/presentation/login_wording.h"

#include "core/state/qml_singleton.h"
#include "l10n/app_l10n.h"

namespace vesk {

namespace {

using Fault = LoginTypes::Fault;
using Refusal = LoginTypes::Refusal;

// Both arguments must be null-terminated UTF-16 literals, since fromUtf16 is given no length. A
// language other than French gets English.
QString pick(const AppL10n &l10n, const char16_t *english, const char16_t *french)
{
    return QString::fromUtf16(l10n.isFrench() ? french : english);
}

// The switches have no default, so a compiler that warns about unhandled enumerators can point out
// a new value without a sentence.
std::optional<QString> faultText(const AppL10n &l10n, Fault fault)
{
    switch (fault) {
    case Fault::Email: return pick(l10n, u"Enter a valid email address.", u"Saisissez une adresse e-mail valide.");
    case Fault::Password:
        return pick(l10n, u"The password must be 8 to 128 characters long.",
            u"Le mot de passe doit contenir entre 8 et 128 caractères.");
    case Fault::MfaCode:
        return pick(l10n, u"The verification code is 6 digits long.", u"Le code de vérification compte 6 chiffres.");
    case Fault::NoFault: break;
    }
    return std::nullopt;
}

std::optional<QString> refusalText(const AppL10n &l10n, Refusal refusal, int retryAfterSeconds)
{
    switch (refusal) {
    case Refusal::InvalidCredentials:
        return pick(l10n, u"Incorrect email address or password.", u"Adresse e-mail ou mot de passe incorrect.");
    case Refusal::MfaRequired:
        return pick(l10n, u"Enter the verification code from your authenticator app.",
            u"Saisissez le code de vérification de votre application d'authentification.");
    case Refusal::MfaInvalid:
        return pick(l10n, u"Incorrect or expired verification code.", u"Code de vérification incorrect ou expiré.");
    case Refusal::EmailNotVerified:
        return pick(l10n,
            u"Your email address is not verified yet. Open the verification message, enter the code, then try again.",
            u"Votre adresse e-mail n'est pas encore vérifiée. Ouvrez le message de vérification reçu, saisissez le "
            u"code, puis réessayez.");
    case Refusal::PolicyDenied:
        return pick(l10n,
            u"Your organisation refused this sign-in: network not allowed, or second factor required. Contact your "
            u"administrator.",
            u"Votre organisation refuse cette connexion : réseau non autorisé, ou second facteur exigé. Adressez-vous "
            u"à votre administrateur.");
    case Refusal::RateLimited:
        // LoginState gives -1 when the service named no delay, and then no number is shown. A
        // delay of 30000 ms arrives here as 30 and is put into the sentence.
        if (retryAfterSeconds < 0) {
            return pick(l10n, u"Too many attempts. Try again in a moment.",
                u"Trop de tentatives. Réessayez dans quelques instants.");
        }
        return l10n.isFrench()
            ? QStringLiteral("Trop de tentatives. Réessayez dans %1 secondes.").arg(retryAfterSeconds)
            : QStringLiteral("Too many attempts. Try again in %1 seconds.").arg(retryAfterSeconds);
    case Refusal::Server:
        return pick(l10n, u"The authentication service is unavailable. Try again in a moment.",
            u"Le service d'authentification est indisponible. Réessayez dans un instant.");
    case Refusal::Network:
        return pick(l10n, u"No response from the service. Check your network connection.",
            u"Aucune réponse du service. Vérifiez votre connexion réseau.");
    case Refusal::Unavailable:
        return pick(l10n, u"This build has no identity address configured, so it cannot request a token.",
            u"Ce build ne sait pas où demander un jeton : aucune adresse d'identité n'est configurée.");
    // Unknown has no sentence on purpose: returning nothing lets failureText show the service's
    // message, which may say more.
    case Refusal::Unknown:
    case Refusal::NoRefusal: break;
    }
    return std::nullopt;
}

} // namespace

LoginWording *LoginWording::create(QQmlEngine *, QJSEngine *)
{
    // Built on the first call and shared by later ones. Being static, it must never be deleted by
    // a QML engine.
    static LoginWording wording(nullptr);
    return lendToQml(wording);
}

QString LoginWording::failureText(const AppL10n &l10n, const LoginState &state)
{
    if (state.status != LoginTypes::Status::Failed)
        return {};
    // The fault comes first because it concerns what was typed. NoFault, which stands for an
    // absent fault, yields nothing and leads on to the refusal.
    if (const std::optional<QString> text = faultText(l10n, state.faultValue()))
        return *text;
    if (const std::optional<QString> text = refusalText(l10n, state.refusalValue(), state.retryAfterSeconds()))
        return *text;
    // A message of spaces alone counts as none, so the page does not show a blank notice.
    if (state.message && !state.message->trimmed().isEmpty())
        return *state.message;
    return pick(l10n, u"Sign-in failed.", u"La connexion a échoué.");
}

bool LoginWording::informative(const LoginState &state)
{
    // Only the first request for a code qualifies; MfaInvalid means a code was tried and refused,
    // which is an error. An absent refusal compares unequal and gives false.
    return state.refusal == Refusal::MfaRequired;
}

bool LoginWording::complete(const QString &email, const QString &password)
{
    // Looser than LoginFormLimits::faute: "a" with a one-character password is complete here, and
    // it is submitting that reports the fault. The password is not trimmed, so spaces alone count.
    return !email.trimmed().isEmpty() && !password.isEmpty();
}

QString LoginWording::message(AppL10n *l10n, const LoginState &state) const
{
    // A binding may be evaluated before the translations exist, so a null l10n gives an empty
    // text.
    return l10n ? failureText(*l10n, state) : QString();
}

} // namespace vesk

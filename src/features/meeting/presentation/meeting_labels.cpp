/*
 * Supplies the meeting's wording in English or French, chosen by the current localisation.
 * Failures, audio devices, audio modes, microphones and cameras are looked up in constant tables
 * indexed by the enum's number, so each table must keep its enum's order and length. The schedule
 * label is the exception: it is formatted for the locale, with an English fallback.
 */
#include "meeting_labels.h"

#include "l10n/app_l10n.h"
#include "l10n/icu_format.h"

namespace vesk::meeting {

namespace {

struct Pair {
    const char *english;
    const char *french;
};

QString pick(const AppL10n &l10n, const Pair &pair)
{
    // The French literals contain accented letters, so they have to be decoded as UTF-8.
    return QString::fromUtf8(l10n.isFrench() ? pair.french : pair.english);
}

// By the failure's declared order.
constexpr Pair connectionMessages[] = {
    {"Can't call: this person isn't identified.", "Impossible d'appeler : cette personne n'est pas identifiée."},
    {"This meeting has no online room: there's no QuenorVesk meeting link in its location or description.",
        "Cette réunion n'a pas de salle en ligne : aucun lien de réunion QuenorVesk dans son lieu ni dans sa "
        "description."},
    {"This meeting can't be found.", "Cette réunion est introuvable."},
    {"The calling service can't be reached: the call couldn't be opened.",
        "Le service d'appel est injoignable : l'appel n'a pas pu être ouvert."},
    {"The service refused to open this call.", "Le service a refusé d'ouvrir cet appel."},
    {"You joined the call, but audio and video couldn't start.",
        "Vous avez rejoint l'appel, mais le son et la vidéo n'ont pas pu démarrer."},
    {"The meeting hasn't started yet. You'll join as soon as the organizer starts it.",
        "La réunion n'a pas encore commencé. Vous entrerez dès que l'organisateur la démarrera."},
    {"This meeting is locked: no one else can join.",
        "Cette réunion est verrouillée : personne d'autre ne peut la rejoindre."},
    {"Camera or microphone access is denied: allow it in your device settings, then join again.",
        "L'accès à la caméra ou au microphone est refusé : autorisez-le dans les réglages de votre appareil, puis "
        "rejoignez à nouveau."},
};

// Position is the only link to MeetingAudioDevice: swapping two enum values without swapping these
// rows would show the wrong label with no compile error.
constexpr Pair audioDeviceLabels[] = {
    {"Computer audio", "Audio de l'ordinateur"},
    {"Phone audio", "Audio par téléphone"},
    {"Room audio", "Audio de la salle"},
};

// Kept apart from the device labels because the French wording differs and there is a fourth
// choice, joining without audio.
constexpr Pair audioModeLabels[] = {
    {"Computer audio", "Son de l'ordinateur"},
    {"Phone audio", "Son par téléphone"},
    {"Room audio", "Son de la salle"},
    {"Don't use audio", "Ne pas utiliser le son"},
};

constexpr Pair microphoneLabels[] = {
    {"Default microphone", "Microphone par défaut"},
    {"Headset microphone", "Micro du casque"},
};

constexpr Pair cameraLabels[] = {
    {"Default camera", "Caméra par défaut"},
    {"External camera", "Caméra externe"},
};

// Both start and end must be set, as they are dereferenced unchecked. An empty result means the
// locale could not be formatted, which the caller uses to try another one.
QString scheduleIn(const QString &locale, const MeetingTarget &target)
{
    const QDateTime start = target.start->toLocalTime();
    // A fixed pattern, so the day precedes the month in every locale; only the names are
    // translated.
    const QString date = icu_format::formatPattern(start, QStringLiteral("EEEE d MMM"), locale);
    if (date.isEmpty())
        return {};
    // An all-day meeting shows no hours, so it returns before the times are formatted.
    if (target.isAllDay)
        return date;
    // The j in the skeleton asks ICU for the locale's own hour style: half past two in the
    // afternoon reads 14:30 in French and 2:30 PM in American English.
    const QString from = icu_format::formatSkeleton(start, QStringLiteral("jm"), locale);
    const QString to = icu_format::formatSkeleton(target.end->toLocalTime(), QStringLiteral("jm"), locale);
    // One missing time discards the whole label, so a half-finished range is never shown.
    if (from.isEmpty() || to.isEmpty())
        return {};
    // Only the start's date appears; a meeting that runs past midnight shows its end as a time
    // alone.
    return date + QStringLiteral("  •  ") + from + QStringLiteral(" – ") + to;
}

} // namespace

QString meetingTitleOf(const AppL10n &l10n, const MeetingTarget &target)
{
    // A title that is set wins over the kind of meeting, even if its text is empty.
    if (target.title)
        return *target.title;
    if (target.kind == MeetingTargetKind::meetNow)
        return pick(l10n, {"Meet now", "Réunion immédiate"});
    return pick(l10n, {"Meeting", "Réunion"});
}

QString meetingConnectionMessage(const AppL10n &l10n, MeetingConnectionFailure failure)
{
    // The index is not range-checked: a failure added to the enum needs its message in the table
    // at the same position, or this reads past the end.
    return pick(l10n, connectionMessages[int(failure)]);
}

bool meetingConnectionRetryable(MeetingConnectionFailure failure)
{
    // Lists the failures that can be retried, so a new one counts as final until it is added here.
    return failure == MeetingConnectionFailure::unavailable || failure == MeetingConnectionFailure::callRefused
        || failure == MeetingConnectionFailure::mediaFailed;
}

QString meetingAudioDeviceLabel(const AppL10n &l10n, MeetingAudioDevice device)
{
    return pick(l10n, audioDeviceLabels[int(device)]);
}

QString meetingAudioModeLabel(const AppL10n &l10n, MeetingAudioMode mode)
{
    return pick(l10n, audioModeLabels[int(mode)]);
}

QString microphoneLabel(const AppL10n &l10n, MicrophoneDevice device)
{
    return pick(l10n, microphoneLabels[int(device)]);
}

QString cameraLabel(const AppL10n &l10n, CameraDevice device)
{
    return pick(l10n, cameraLabels[int(device)]);
}

std::optional<QString> prejoinScheduleLabel(const AppL10n &l10n, const MeetingTarget &target)
{
    // Nullopt stands only for a missing start or end, which also protects the dereferences in
    // `scheduleIn`.
    if (!target.start || !target.end)
        return std::nullopt;
    const QString label = scheduleIn(l10n.localeName(), target);
    if (!label.isEmpty())
        return label;
    // The whole label is built again in American English, so names and hour style never mix two
    // locales.
    return scheduleIn(QStringLiteral("en_US"), target);
}

} // namespace vesk::meeting

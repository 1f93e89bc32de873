/*
 * Turns the outcomes of meeting actions into short English or French texts. Each function depends
 * only on its arguments, so the caller decides when to show a notice and has to skip an empty one.
 */
#include "meeting_notices.h"

#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/app_l10n.h"

namespace vesk::meeting {

QString recordingNotice(const AppL10n &l10n, RecordingOutcome outcome)
{
    // The switch has no default, so compilers that check enum switches can report an outcome added
    // later without a text.
    switch (outcome) {
    case RecordingOutcome::demarre:
        return pick(l10n, "This meeting is being recorded", "Cette réunion est enregistrée");
    case RecordingOutcome::repris: return pick(l10n, "Recording resumed", "Enregistrement repris");
    case RecordingOutcome::enPause:
        return pick(l10n, "Recording paused — it will resume where it stopped",
            "Enregistrement en pause — il reprendra là où il s'est arrêté");
    // A stopped recording gives no notice.
    case RecordingOutcome::arrete: return {};
    case RecordingOutcome::consentementRequis:
        return pick(l10n, "Recording is waiting for every participant to allow it.",
            "L'enregistrement attend l'autorisation de tous les participants.");
    case RecordingOutcome::dejaEnCours:
        return pick(l10n, "A recording is already in progress.", "Un enregistrement est déjà en cours.");
    case RecordingOutcome::refus:
        return pick(l10n, "Recording could not be started.", "L'enregistrement n'a pas pu démarrer.");
    }
    // Reached only by a value outside the listed outcomes, which also gives no notice.
    return {};
}

QString consentRequestNotice(const AppL10n &l10n, bool sent)
{
    return sent
        ? pick(l10n, "Consent request sent to participants.", "Demande d'autorisation envoyée aux participants.")
        : pick(l10n, "The consent request could not be sent.", "La demande d'autorisation n'a pas pu être envoyée.");
}

QString consentNotice(const AppL10n &l10n, bool given)
{
    return given ? pick(l10n, "You allowed this meeting to be recorded.",
               "Vous avez autorisé l'enregistrement de cette réunion.")
                 : pick(l10n, "Your consent could not be sent.", "Votre autorisation n'a pas pu être envoyée.");
}

QString endFailedNotice(const AppL10n &l10n)
{
    return pick(l10n, "The meeting could not be ended.", "La réunion n'a pas pu être terminée.");
}

QString shareFailedNotice(const AppL10n &l10n)
{
    return pick(l10n, "Screen sharing couldn't start.", "Le partage d'écran n'a pas pu démarrer.");
}

QString lockNotice(const AppL10n &l10n, bool changed, bool locked)
{
    // When the change failed, `locked` is not read, so the text is the same for a failed lock and
    // a failed unlock.
    if (!changed)
        return pick(l10n, "Couldn't change the meeting lock.", "Le verrouillage n'a pas abouti.");
    return locked
        ? pick(l10n, "Meeting locked: no one else can join.", "Réunion verrouillée : personne d'autre ne peut entrer.")
        : pick(l10n, "Meeting unlocked.", "Réunion déverrouillée.");
}

QString mutedNotice(const AppL10n &l10n, int count)
{
    // Zero gets its own sentence, and a negative count is treated the same way.
    if (count <= 0)
        return pick(l10n, "No open microphone to mute.", "Aucun micro ouvert à couper.");
    if (count == 1)
        return pick(l10n, "1 microphone muted", "1 micro coupé");
    // The number is joined to a text that starts with a space: 3 gives "3 microphones muted". Keep
    // that space in both languages. The singular needs its own branch above, since the noun and,
    // in French, the participle change.
    return QString::number(count) + pick(l10n, " microphones muted", " micros coupés");
}

// Zero has no special case here, unlike the mute notice: it would read "0 people waiting", so call
// this only when someone is in the lobby.
QString lobbyNotice(const AppL10n &l10n, int count)
{
    if (count == 1)
        return pick(l10n, "1 person waiting", "1 personne attend");
    return QString::number(count) + pick(l10n, " people waiting", " personnes attendent");
}

} // namespace vesk::meeting

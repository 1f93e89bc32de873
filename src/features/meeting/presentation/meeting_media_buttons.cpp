/*
 * Derives the toolbar's camera, microphone and share buttons from one meeting state, with no state
 * of its own. Each button is enabled first, and its tooltip then follows from that: a disabled
 * button explains who blocked it, an enabled one names what a click does.
 */
#include "meeting_media_buttons.h"

#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/app_l10n.h"

namespace vesk::meeting {

MeetingMediaButtons MeetingMediaButtons::of(const AppL10n &l10n, const MeetingState &state)
{
    const bool limited = state.rightsApplyToMe;
    MeetingMediaButtons buttons;

    // With the camera right withdrawn and the camera on, the button stays enabled to turn it off;
    // once off, it is disabled until the right returns.
    buttons.cameraEnabled = !limited || state.attendeeRights.camera || state.cameraOn;
    if (!buttons.cameraEnabled)
        buttons.cameraTooltip = pick(l10n, "The organizer turned off participants' cameras.",
            "L'organisateur a désactivé les caméras des participants.");
    else
        buttons.cameraTooltip = state.cameraOn ? pick(l10n, "Turn camera off", "Couper la caméra")
                                               : pick(l10n, "Turn camera on", "Activer la caméra");

    buttons.micShownOff = state.forceMuted || !state.micOn;
    // A moderator's mute is tested before the rights and the member's own switch, so it disables
    // the button even when `micOn` is true.
    if (state.forceMuted) {
        buttons.micEnabled = false;
        buttons.micTooltip = pick(l10n, "Muted by a moderator: only a moderator can unmute you.",
            "Micro coupé par un modérateur : seul un modérateur peut le rouvrir.");
    } else {
        buttons.micEnabled = !limited || state.attendeeRights.mic || state.micOn;
        if (!buttons.micEnabled)
            buttons.micTooltip = pick(l10n, "The organizer turned off participants' microphones.",
                "L'organisateur a désactivé les micros des participants.");
        else
            buttons.micTooltip
                = state.micOn ? pick(l10n, "Mute", "Couper le micro") : pick(l10n, "Unmute", "Activer le micro");
    }

    // An ongoing share skips the rights check, so it can be stopped after the right is withdrawn.
    if (state.sharing) {
        buttons.shareEnabled = true;
        buttons.shareLabel = pick(l10n, "Stop sharing", "Arrêter le partage");
        buttons.shareTooltip = buttons.shareLabel;
    } else {
        buttons.shareEnabled = !limited || state.attendeeRights.screen;
        buttons.shareLabel = pick(l10n, "Share", "Partager");
        buttons.shareTooltip = buttons.shareEnabled
            ? buttons.shareLabel
            : pick(l10n, "The organizer turned off screen sharing for participants.",
                "L'organisateur a désactivé le partage d'écran des participants.");
    }
    return buttons;
}

} // namespace vesk::meeting

/*
 * Works out which More menu entries a meeting shows and their wording. offeredFor() tells what the
 * scene can do, and of() combines that with the live flag and the member's role, so an entry can
 * be offered and still stay hidden from a member who is not a moderator.
 */
#include "meeting_more_menu.h"

#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/app_l10n.h"

namespace vesk::meeting {

MeetingMoreMenu::Offered MeetingMoreMenu::offeredFor(const MeetingState &state)
{
    Offered offered;
    offered.recordings = state.live;
    offered.lock = state.live;
    offered.hostControls = state.live;
    offered.breakout = state.live && state.channelId.has_value();
    offered.entryPolicy = state.live && state.channelId.has_value();
    return offered;
}

MeetingMoreMenu MeetingMoreMenu::of(
    const AppL10n &l10n, const MeetingState &state, bool fullScreen, const Offered &offered)
{
    const bool live = state.live;
    const bool moderator = state.moderator;
    MeetingMoreMenu menu;
    menu.fullScreenText = fullScreen ? pick(l10n, "Exit full screen", "Quitter le plein écran")
                                     : pick(l10n, "Full screen", "Plein écran");
    // Captions appear only when the meeting is not live.
    menu.captions = !live;
    menu.recordingEntry = !live || moderator || state.recordingAllowed;
    // An active recording is tested before a paused one, so Stop wins if both flags are set.
    if (state.recording)
        menu.recordingText = pick(l10n, "Stop recording", "Arrêter l'enregistrement");
    else if (state.recordingPaused)
        menu.recordingText = pick(l10n, "Resume recording", "Reprendre l'enregistrement");
    else
        menu.recordingText = pick(l10n, "Start recording", "Démarrer l'enregistrement");
    menu.consent = live;
    menu.requestConsent = live && moderator;
    menu.recordings = live && offered.recordings;
    menu.breakout = live && moderator && offered.breakout;
    menu.entryPolicy = live && moderator && offered.entryPolicy;
    menu.hostControls = live && moderator && offered.hostControls;
    menu.lock = live && moderator && offered.lock;
    menu.lockText = state.locked ? pick(l10n, "Unlock the meeting", "Déverrouiller la réunion")
                                 : pick(l10n, "Lock the meeting", "Verrouiller la réunion");
    // Anyone can end a meeting that is not live; a live one needs a moderator. The recording entry
    // follows the same rule, but `recordingAllowed` also opens it.
    menu.end = !live || moderator;
    return menu;
}

} // namespace vesk::meeting

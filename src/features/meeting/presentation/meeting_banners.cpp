/*
 * Derives which banners show, and their texts, from one meeting state and the outage flag, keeping
 * nothing between calls. Visibility flags and texts are set separately, so a text can be filled
 * while its banner is hidden.
 */
#include "meeting_banners.h"

#include "design/people/person_display.h"
#include "features/meeting/presentation/meeting_labels.h"
#include "l10n/app_l10n.h"

namespace vesk::meeting {

MeetingBanners MeetingBanners::of(const AppL10n &l10n, const MeetingState &state, bool realtimeCut)
{
    const bool french = l10n.isFrench();
    MeetingBanners banners;
    banners.ended = state.endedByService;
    if (state.removedByModerator)
        banners.endedText = french ? QStringLiteral("Un organisateur vous a retiré de la réunion.")
                                   : QStringLiteral("An organizer removed you from the meeting.");
    else
        banners.endedText
            = french ? QStringLiteral("La réunion a été terminée.") : QStringLiteral("The meeting has ended.");

    // The ended banner suppresses this one, and a meeting that is not live never shows it.
    banners.connection = !state.endedByService && state.live
        && (state.connection == MeetingConnection::connecting || state.connection == MeetingConnection::failed);
    // A failure without a known reason falls through to the connecting text.
    if (state.connection == MeetingConnection::failed && state.connectionFailure) {
        banners.connectionText = meetingConnectionMessage(l10n, *state.connectionFailure);
        banners.connectionRetry = meetingConnectionRetryable(*state.connectionFailure);
    } else {
        banners.connectionText
            = french ? QStringLiteral("Connexion à la réunion…") : QStringLiteral("Connecting to the meeting…");
    }

    banners.realtimeLost = realtimeCut;
    banners.weakConnection = state.weakConnection;
    banners.sharing = state.sharing;
    const auto presenter = state.presenter();
    // The member's own sharing takes precedence over the banner naming another presenter.
    banners.presenter = !state.sharing && state.live && presenter.has_value();
    if (presenter)
        banners.presenterText = personDisplayName(l10n, presenter->person)
            + (french ? QStringLiteral(" partage son écran") : QStringLiteral(" is sharing their screen"));
    // The request disappears as soon as consent is given, even while it is still marked as
    // requested.
    banners.consent = state.live && state.consentRequested && !state.recordingConsentGiven;
    banners.captions = state.captionsOn && !state.live;
    return banners;
}

} // namespace vesk::meeting

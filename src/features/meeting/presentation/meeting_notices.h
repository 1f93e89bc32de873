#pragma once

#include "features/meeting/application/meeting_state.h"

#include <QString>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// The transient notices of the meeting scene, each in the language of `l10n`. An empty text
// is no notice.

QString recordingNotice(const AppL10n &l10n, RecordingOutcome outcome);
QString consentRequestNotice(const AppL10n &l10n, bool sent);
QString consentNotice(const AppL10n &l10n, bool given);
QString endFailedNotice(const AppL10n &l10n);
QString shareFailedNotice(const AppL10n &l10n);
QString lockNotice(const AppL10n &l10n, bool changed, bool locked);
// After muting everyone: how many microphones were muted.
QString mutedNotice(const AppL10n &l10n, int count);
// Someone arrived in the lobby, which now holds `count` people.
QString lobbyNotice(const AppL10n &l10n, int count);

} // namespace vesk::meeting

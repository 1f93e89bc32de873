#pragma once

#include "core/settings/app_settings.h"
#include "features/meeting/application/meeting_state.h"

#include <QString>
#include <optional>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// The texts of the meeting screens, each in the language of `l10n`.

// The target's title when it has one, even an empty one; else "Meet now" for an instant
// meeting, "Meeting" otherwise.
QString meetingTitleOf(const AppL10n &l10n, const MeetingTarget &target);
QString meetingConnectionMessage(const AppL10n &l10n, MeetingConnectionFailure failure);
// Whether the connection banner offers Retry for the failure.
bool meetingConnectionRetryable(MeetingConnectionFailure failure);
QString meetingAudioDeviceLabel(const AppL10n &l10n, MeetingAudioDevice device);
QString meetingAudioModeLabel(const AppL10n &l10n, MeetingAudioMode mode);
QString microphoneLabel(const AppL10n &l10n, MicrophoneDevice device);
QString cameraLabel(const AppL10n &l10n, CameraDevice device);

// The pre-join header's date line: weekday, day and month, then for a meeting with hours
// "  •  " and the start and end times joined by " – "; none without both times. Formatted in
// the language of `l10n`, or as "en_US" when that language cannot format it.
std::optional<QString> prejoinScheduleLabel(const AppL10n &l10n, const MeetingTarget &target);

} // namespace vesk::meeting

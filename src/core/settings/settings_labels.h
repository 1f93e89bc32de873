#pragma once

#include "core/settings/settings_enums.h"

#include <QString>

namespace vesk {

// The texts of the settings' choices, French when `french` is true. The meeting's device
// dialogs show the microphone and camera choices with the same texts.
QString ringtoneLabel(bool french, Ringtone value);
QString callForwardingLabel(bool french, CallForwarding value);
QString microphoneLabel(bool french, MicrophoneDevice value);
QString speakerDeviceLabel(bool french, SpeakerDevice value);
QString cameraDeviceLabel(bool french, CameraDevice value);
// The languages by their own names, whatever the interface's language.
QString captionLanguageLabel(bool french, CaptionLanguage value);
QString fileOpenTargetLabel(bool french, FileOpenTarget value);
QString notificationAlertLabel(bool french, NotificationAlert value);
QString notificationFrequencyLabel(bool french, NotificationFrequency value);
QString meetingChatAlertLabel(bool french, MeetingChatAlert value);
QString appNotificationKindLabel(bool french, AppNotificationKind value);

} // namespace vesk

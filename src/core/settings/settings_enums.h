#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesk {

// The choices of the settings. The declared order is the order every drop-down offers them in;
// the names of `Ringtone` and `AppNotificationKind` are what the saved preference and the per-app
// alert keys hold.
namespace settings_enum {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsChoice)

enum class CallForwarding { off, voicemail, contact };
Q_ENUM_NS(CallForwarding)
// Sound of the incoming-call ringtone.
enum class Ringtone { standard, calm, urgent };
Q_ENUM_NS(Ringtone)
enum class MicrophoneDevice { defaultDevice, headset };
Q_ENUM_NS(MicrophoneDevice)
enum class SpeakerDevice { defaultDevice, headset };
Q_ENUM_NS(SpeakerDevice)
enum class CameraDevice { defaultDevice, external };
Q_ENUM_NS(CameraDevice)
enum class CaptionLanguage { french, english };
Q_ENUM_NS(CaptionLanguage)
enum class FileOpenTarget { app, desktop, browser };
Q_ENUM_NS(FileOpenTarget)
enum class NotificationFrequency { immediate, hourly, daily };
Q_ENUM_NS(NotificationFrequency)
enum class NotificationAlert { activityAndBanner, activityOnly, off };
Q_ENUM_NS(NotificationAlert)
enum class MeetingChatAlert { unmuted, muted };
Q_ENUM_NS(MeetingChatAlert)
enum class AppNotificationKind { announcements, mentions, taskAssigned, taskUpdates, newTasks, activity };
Q_ENUM_NS(AppNotificationKind)
} // namespace settings_enum

using settings_enum::AppNotificationKind;
using settings_enum::CallForwarding;
using settings_enum::CameraDevice;
using settings_enum::CaptionLanguage;
using settings_enum::FileOpenTarget;
using settings_enum::MeetingChatAlert;
using settings_enum::MicrophoneDevice;
using settings_enum::NotificationAlert;
using settings_enum::NotificationFrequency;
using settings_enum::Ringtone;
using settings_enum::SpeakerDevice;

QString ringtoneName(Ringtone ringtone);
// The ringtone of that name, or nothing for an unknown name.
std::optional<Ringtone> ringtoneFromName(const QString &name);
QString appNotificationKindName(AppNotificationKind kind);

} // namespace vesk

#pragma once

#include "core/platform/ui_thread.h"

#include <QString>

#include <optional>

namespace vesk {

// Sound of the incoming-call ringtone; the value names are what the saved preference holds.
enum class Ringtone { standard, calm, urgent };

// Device kinds and the caption language the meetings read; kept as chosen.
enum class MicrophoneDevice { defaultDevice, headset };
enum class CameraDevice { defaultDevice, external };
enum class CaptionLanguage { english, french };

QString ringtoneName(Ringtone ringtone);
// The ringtone of that name, or nothing for an unknown name.
std::optional<Ringtone> ringtoneFromName(const QString &name);

// The user's application settings. Only the fields that core code reads live here; the settings
// screens add theirs beside them.
struct AppSettings {
    // A close request of the main window hides it to the tray instead of quitting.
    bool closeToTray = true;
    Ringtone ringtone = Ringtone::standard;
    MicrophoneDevice microphone = MicrophoneDevice::defaultDevice;
    CameraDevice camera = CameraDevice::defaultDevice;
    bool liveCaptions = false;
    CaptionLanguage captionLanguage = CaptionLanguage::english;

    [[nodiscard]] AppSettings withRingtone(Ringtone next) const
    {
        AppSettings copy = *this;
        copy.ringtone = next;
        return copy;
    }

    [[nodiscard]] AppSettings withMicrophone(MicrophoneDevice next) const
    {
        AppSettings copy = *this;
        copy.microphone = next;
        return copy;
    }
    [[nodiscard]] AppSettings withCamera(CameraDevice next) const
    {
        AppSettings copy = *this;
        copy.camera = next;
        return copy;
    }

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

enum class NotificationFrequency { immediate, hourly, daily };

struct NotificationSettings {
    // Desktop notifications of new messages are raised only while this is `immediate`.
    NotificationFrequency frequency = NotificationFrequency::immediate;

    friend bool operator==(const NotificationSettings &, const NotificationSettings &) = default;
};

// A process-wide holder of the current settings of one kind, made with the defaults on first
// use. In memory only; it tells nobody of a change, readers take the current value each time
// they need it.
template<typename Settings>
class SettingsStore {
public:
    static SettingsStore &instance()
    {
        VESK_ASSERT_UI_THREAD();
        static SettingsStore store;
        return store;
    }

    [[nodiscard]] Settings settings() const { return m_settings; }
    void replace(const Settings &settings) { m_settings = settings; }

private:
    SettingsStore() = default;
    Settings m_settings;
};

using AppSettingsStore = SettingsStore<AppSettings>;
using NotificationSettingsStore = SettingsStore<NotificationSettings>;

} // namespace vesk

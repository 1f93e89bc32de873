#pragma once

#include <QString>

#include <optional>

namespace vesk {

// Sound of the incoming-call ringtone; the value names are what the saved preference holds.
enum class Ringtone { standard, calm, urgent };

QString ringtoneName(Ringtone ringtone);
// The ringtone of that name, or nothing for an unknown name.
std::optional<Ringtone> ringtoneFromName(const QString &name);

// The user's application settings. Only the fields that core code reads live here; the settings
// screens add theirs beside them.
struct AppSettings {
    // A close request of the main window hides it to the tray instead of quitting.
    bool closeToTray = true;
    Ringtone ringtone = Ringtone::standard;

    [[nodiscard]] AppSettings withRingtone(Ringtone next) const
    {
        AppSettings copy = *this;
        copy.ringtone = next;
        return copy;
    }

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

// The process-wide holder of the current settings. In memory only; it tells nobody of a change,
// readers take the current value each time they need it.
class AppSettingsStore {
public:
    static AppSettingsStore &instance();

    [[nodiscard]] AppSettings settings() const { return m_settings; }
    void replace(const AppSettings &settings) { m_settings = settings; }

private:
    AppSettingsStore() = default;
    AppSettings m_settings;
};

enum class NotificationFrequency { immediate, hourly, daily };

struct NotificationSettings {
    // Desktop notifications of new messages are raised only while this is `immediate`.
    NotificationFrequency frequency = NotificationFrequency::immediate;

    friend bool operator==(const NotificationSettings &, const NotificationSettings &) = default;
};

// The process-wide holder of the user's notification settings, in memory only.
class NotificationSettingsStore {
public:
    static NotificationSettingsStore &instance();

    [[nodiscard]] NotificationSettings settings() const { return m_settings; }
    void replace(const NotificationSettings &settings) { m_settings = settings; }

private:
    NotificationSettingsStore() = default;
    NotificationSettings m_settings;
};

} // namespace vesk

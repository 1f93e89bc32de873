#include "core/settings/app_settings.h"

#include "core/platform/ui_thread.h"

namespace vesk {

QString ringtoneName(Ringtone ringtone)
{
    switch (ringtone) {
    case Ringtone::standard: return QStringLiteral("standard");
    case Ringtone::calm: return QStringLiteral("calm");
    case Ringtone::urgent: return QStringLiteral("urgent");
    }
    return QStringLiteral("standard");
}

std::optional<Ringtone> ringtoneFromName(const QString &name)
{
    for (const Ringtone ringtone : {Ringtone::standard, Ringtone::calm, Ringtone::urgent}) {
        if (ringtoneName(ringtone) == name)
            return ringtone;
    }
    return std::nullopt;
}

AppSettingsStore &AppSettingsStore::instance()
{
    VESK_ASSERT_UI_THREAD();
    static AppSettingsStore store;
    return store;
}

NotificationSettingsStore &NotificationSettingsStore::instance()
{
    VESK_ASSERT_UI_THREAD();
    static NotificationSettingsStore store;
    return store;
}

} // namespace vesk

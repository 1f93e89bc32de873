/*
 * Derives changed copies of the notification settings and looks up per-app alerts, with one key
 * builder shared by writing and reading.
 */
#include "core/settings/notification_settings.h"

#include "core/settings/settings_fields.h"

namespace vesk {

QString NotificationSettings::appAlertKey(const QString &appId, AppNotificationKind kind)
{
    return appId + QLatin1Char('/') + appNotificationKindName(kind);
}

NotificationSettings NotificationSettings::withAppAlert(
    const QString &appId, AppNotificationKind kind, NotificationAlert alert) const
{
    NotificationSettings copy = *this;
    copy.appAlerts.insert(appAlertKey(appId, kind), alert);
    return copy;
}

NotificationAlert NotificationSettings::appAlert(const QString &appId, AppNotificationKind kind) const
{
    return appAlerts.value(appAlertKey(appId, kind), NotificationAlert::activityOnly);
}

NotificationSettings NotificationSettings::withField(const QString &field, const QVariant &value) const
{
    NotificationSettings copy = *this;
    // The result is ignored, so a refused write returns an equal copy. `appAlerts` is not a
    // property and cannot be changed by this route.
    writeSettingsField(staticMetaObject, &copy, field, value);
    return copy;
}

} // namespace vesk

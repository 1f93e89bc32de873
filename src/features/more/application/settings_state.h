#pragma once

#include "core/settings/app_settings.h"
#include "core/settings/notification_settings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// What the settings screens show: the current value of each settings store.
struct SettingsState {
    Q_GADGET
    QML_VALUE_TYPE(settingsState)
    Q_PROPERTY(vesk::NotificationSettings notifications MEMBER notifications)
    Q_PROPERTY(vesk::AppSettings app MEMBER app)
public:
    NotificationSettings notifications;
    AppSettings app;

    friend bool operator==(const SettingsState &, const SettingsState &) = default;
};

} // namespace vesk

#pragma once

#include "features/more/application/settings_state.h"

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class DesktopShellIntegration;

// The settings screens' state holder: every change goes through it into the process's settings
// stores. The ringtone is also saved for later runs, and launch at sign-in is also the desktop's
// registration, set here and read back by `relireLeDemarrage`. One lives as long as one display
// of the settings page and starts from the stores' current values.
class SettingsCubit : public Cubit<SettingsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::SettingsState state READ state NOTIFY stateChanged)
public:
    // Over the desktop integration of the process, when the main window has one.
    explicit SettingsCubit(QObject *parent = nullptr);

    void updateApp(const AppSettings &next);
    void updateNotifications(const NotificationSettings &next);
    // Every notification setting back to its default, the per-app alerts included.
    Q_INVOKABLE void resetNotifications();
    // Reads the desktop's launch-at-sign-in registration into `launchOnStartup`; an answer that
    // arrives after the user changed that switch is dropped, the user's choice stands.
    QCoro::Task<> relireLeDemarrage();

    // For QML: a copy of the current settings with one field changed (by its property name).
    Q_INVOKABLE void changeApp(const QString &field, const QVariant &value);
    Q_INVOKABLE void changeNotifications(const QString &field, const QVariant &value);
    Q_INVOKABLE void setAppAlert(const QString &appId, int kind, int alert);
    Q_INVOKABLE void relire() { relireLeDemarrage(); }

private:
    QPointer<DesktopShellIntegration> m_desktop;
    // Counts the user's launch-at-sign-in choices, so a read started before one is ignored.
    int m_launchChoices = 0;
};

} // namespace vesk

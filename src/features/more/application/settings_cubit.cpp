/*
 * Carries settings changes into the process-wide stores and then into the state the screens read.
 * The setters for single fields build a full copy of the settings and pass it to the two update
 * methods, so side effects such as the desktop registration happen in one place. Only the reading
 * of that registration goes around them.
 */
#include "features/more/application/settings_cubit.h"

#include "core/audio/ringtone.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/platform/preferences_store.h"

namespace vesk {

SettingsCubit::SettingsCubit(QObject *parent)
    : Cubit(SettingsState{NotificationSettingsStore::instance().settings(), AppSettingsStore::instance().settings()},
        parent),
      m_desktop(DesktopShellIntegration::current())
{
}

void SettingsCubit::updateApp(const AppSettings &next)
{
    // Copied before the new state is emitted, because the comparisons below need the old values.
    const AppSettings previous = state().app;
    AppSettingsStore::instance().replace(next);
    SettingsState changed = state();
    changed.app = next;
    emitState(changed);
    if (next.launchOnStartup != previous.launchOnStartup) {
        // Counted before the desktop is told, so a reading already under way sees that its answer
        // is outdated.
        ++m_launchChoices;
        if (m_desktop)
            m_desktop->setLaunchAtStartup(next.launchOnStartup);
    }
    if (next.ringtone != previous.ringtone) {
        PreferencesStore preferences;
        RingtoneStore(preferences).enregistrer(next.ringtone);
    }
}

void SettingsCubit::updateNotifications(const NotificationSettings &next)
{
    NotificationSettingsStore::instance().replace(next);
    SettingsState changed = state();
    changed.notifications = next;
    emitState(changed);
}

void SettingsCubit::resetNotifications()
{
    SettingsState changed = state();
    // The store hands back the settings it has after the reset, and the state takes over those
    // values.
    changed.notifications = NotificationSettingsStore::instance().reset();
    emitState(changed);
}

QCoro::Task<> SettingsCubit::relireLeDemarrage()
{
    if (!m_desktop)
        co_return;
    const LifetimeGuard guard(this);
    const int choicesBefore = m_launchChoices;
    QCoro::Task<bool> query = m_desktop->launchAtStartupEnabled();
    const bool enabled = co_await std::move(query);
    // If the count was 2 when the reading began and the user flips the switch meanwhile, it is 3
    // here and the answer is dropped.
    if (!guard.alive() || m_launchChoices != choicesBefore)
        co_return;
    if (enabled == state().app.launchOnStartup)
        co_return;
    SettingsState changed = state();
    changed.app.launchOnStartup = enabled;
    // Written straight to the store: `updateApp` would count this as a user's choice and send the
    // value back to the desktop it came from.
    AppSettingsStore::instance().replace(changed.app);
    emitState(changed);
}

void SettingsCubit::changeApp(const QString &field, const QVariant &value)
{
    updateApp(state().app.withField(field, value));
}

void SettingsCubit::changeNotifications(const QString &field, const QVariant &value)
{
    updateNotifications(state().notifications.withField(field, value));
}

void SettingsCubit::setAppAlert(const QString &appId, int kind, int alert)
{
    updateNotifications(state().notifications.withAppAlert(appId, AppNotificationKind(kind), NotificationAlert(alert)));
}

} // namespace vesk

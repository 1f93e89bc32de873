#pragma once

#include "core/desktop/desktop_shell_hooks.h"
#include "core/platform/autostart_entry.h"
#include "core/platform/launcher_badge.h"

#include <QDBusConnection>
#include <QPointer>

#include <memory>
#include <optional>

class QWindow;

namespace vesk {

class StatusNotifierItem;

// The desktop shell calls on a Linux desktop: the Qt window, a status notifier item with its
// menu and the launcher entry badge on the session bus, the window's urgency hint and an XDG
// autostart entry. Every window operation does nothing while the desktop window is not ready.
class NativeDesktopShellHooks : public DesktopShellHooks {
    Q_OBJECT

public:
    static inline const QString kApplicationName = QStringLiteral("QuenorVesk");

    // `bus` carries the tray icon and the launcher badge of the installed desktop entry.
    NativeDesktopShellHooks(QWindow *window, QDBusConnection bus, QObject *parent = nullptr);
    // The hooks of the main window, on the session bus.
    static std::unique_ptr<NativeDesktopShellHooks> forMainWindow(QWindow *window);
    ~NativeDesktopShellHooks() override;

    void setOverlayBadge(int count, const QString &tooltip) override;
    void clearOverlayBadge() override;
    void setTooltip(const QString &text) override;
    void setTitle(const QString &text) override;
    void preventClose(bool prevent) override;
    void initTray(const QString &iconPath) override;
    void setTrayMenu(const QString &openLabel, const QString &quitLabel) override;
    bool trayAvailable() override;
    void quitApp() override;
    void showWindow() override;
    void hideWindow() override;
    void setLaunchAtStartup(bool enabled) override;
    QCoro::Task<bool> launchAtStartupEnabled() override;
    void flashTaskbar() override;
    void stopFlash() override;

    // The tray icon, or null before `initTray` and where there is no bus.
    StatusNotifierItem *statusNotifierItem() const { return m_tray.get(); }
    // The autostart entry used, set up on first use (replaceable for tests).
    void setAutostartEntry(AutostartEntry entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AutostartEntry &autostart();

    QPointer<QWindow> m_window;
    QDBusConnection m_bus;
    LauncherBadge m_badge;
    std::optional<AutostartEntry> m_autostart;
    std::unique_ptr<StatusNotifierItem> m_tray;
    bool m_preventClose = false;
};

} // namespace vesk

#include "core/desktop/native_desktop_shell_hooks.h"

#include "core/desktop/application_identity.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/status_notifier_item.h"
#include "core/desktop/window_activation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

namespace vesk {

NativeDesktopShellHooks::NativeDesktopShellHooks(QWindow *window, QDBusConnection bus, QObject *parent)
    : DesktopShellHooks(parent), m_window(window), m_bus(std::move(bus)), m_badge(m_bus, desktopEntryFileName())
{
    if (m_window) {
        connect(m_window, &QWindow::activeChanged, this, [this] {
            if (m_window && m_window->isActive())
                emit windowFocused();
        });
    }
}

std::unique_ptr<NativeDesktopShellHooks> NativeDesktopShellHooks::forMainWindow(QWindow *window)
{
    return std::make_unique<NativeDesktopShellHooks>(window, QDBusConnection::sessionBus());
}

NativeDesktopShellHooks::~NativeDesktopShellHooks()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void NativeDesktopShellHooks::setOverlayBadge(int count, const QString &tooltip)
{
    Q_UNUSED(tooltip); // the launcher shows the number itself
    if (desktopWindowReady())
        m_badge.setCount(count);
}

void NativeDesktopShellHooks::clearOverlayBadge()
{
    if (desktopWindowReady())
        m_badge.clear();
}

void NativeDesktopShellHooks::setTooltip(const QString &text)
{
    if (desktopWindowReady() && m_tray)
        m_tray->setToolTip(text);
}

void NativeDesktopShellHooks::setTitle(const QString &text)
{
    if (desktopWindowReady() && m_window)
        m_window->setTitle(text);
}

void NativeDesktopShellHooks::preventClose(bool prevent)
{
    if (!desktopWindowReady() || !m_window || prevent == m_preventClose)
        return;
    m_preventClose = prevent;
    if (prevent)
        m_window->installEventFilter(this);
    else
        m_window->removeEventFilter(this);
}

bool NativeDesktopShellHooks::eventFilter(QObject *watched, QEvent *event)
{
    if (m_preventClose && watched == m_window && event->type() == QEvent::Close) {
        event->ignore();
        // After the close event: the window cannot be closed (nor the application quit, which
        // closes its windows first) while it is still handling one.
        QMetaObject::invokeMethod(this, &DesktopShellHooks::closeRequested, Qt::QueuedConnection);
        return true;
    }
    return DesktopShellHooks::eventFilter(watched, event);
}

void NativeDesktopShellHooks::initTray(const QString &iconPath)
{
    if (!desktopWindowReady() || m_tray || !m_bus.isConnected())
        return;
    auto tray = std::make_unique<StatusNotifierItem>(m_bus, desktopEntryId(), kApplicationName, iconPath);
    connect(tray.get(), &StatusNotifierItem::activated, this, &DesktopShellHooks::trayIconPressed);
    connect(&tray->menu(), &TrayMenu::chosen, this, &DesktopShellHooks::trayMenuChosen);
    // Another item of this connection holds the paths: there is no tray icon of ours.
    if (tray->start())
        m_tray = std::move(tray);
}

void NativeDesktopShellHooks::setTrayMenu(const QString &openLabel, const QString &quitLabel)
{
    if (desktopWindowReady() && m_tray)
        m_tray->menu().setLabels(openLabel, quitLabel);
}

bool NativeDesktopShellHooks::trayAvailable()
{
    return m_tray && m_tray->isShown();
}

void NativeDesktopShellHooks::quitApp()
{
    if (!desktopWindowReady())
        return;
    preventClose(false);
    // The icon leaves the tray at once; the object goes with the hooks (this may run from its menu).
    if (m_tray)
        m_tray->withdraw();
    if (m_window)
        m_window->close();
    QCoreApplication::quit();
}

void NativeDesktopShellHooks::showWindow()
{
    bringWindowToFront(m_window);
}

void NativeDesktopShellHooks::hideWindow()
{
    if (desktopWindowReady() && m_window)
        m_window->hide();
}

void NativeDesktopShellHooks::setAutostartEntry(AutostartEntry entry)
{
    m_autostart = std::move(entry);
}

AutostartEntry &NativeDesktopShellHooks::autostart()
{
    if (!m_autostart)
        m_autostart.emplace(kApplicationName, QCoreApplication::applicationFilePath());
    return *m_autostart;
}

void NativeDesktopShellHooks::setLaunchAtStartup(bool enabled)
{
    autostart().setEnabled(enabled);
}

QCoro::Task<bool> NativeDesktopShellHooks::launchAtStartupEnabled()
{
    // A small file of the user's own: read at once.
    const bool enabled = autostart().isEnabled();
    co_return enabled;
}

void NativeDesktopShellHooks::flashTaskbar()
{
    // The urgency hint stays until the window is activated.
    if (desktopWindowReady() && m_window)
        m_window->alert(0);
}

void NativeDesktopShellHooks::stopFlash()
{
    // Activating the window clears the urgency hint; there is nothing to undo before that.
}

} // namespace vesk

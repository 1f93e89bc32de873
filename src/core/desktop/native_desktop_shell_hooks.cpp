#include "core/desktop/native_desktop_shell_hooks.h"

#include "core/desktop/application_identity.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/window_activation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace vesk {

NativeDesktopShellHooks::NativeDesktopShellHooks(QWindow *window, LauncherBadge badge, QObject *parent)
    : DesktopShellHooks(parent), m_window(window), m_badge(std::move(badge))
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
    return std::make_unique<NativeDesktopShellHooks>(
        window, LauncherBadge(QDBusConnection::sessionBus(), desktopEntryFileName()));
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
    // The tray icon belongs to the widgets module and needs its application object.
    if (!desktopWindowReady() || m_tray || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(iconPath));
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The context menu opens by itself on the secondary button.
        if (reason == QSystemTrayIcon::Trigger)
            emit trayIconPressed();
    });
    m_tray->show();
}

void NativeDesktopShellHooks::setTrayMenu(const QString &openLabel, const QString &quitLabel)
{
    if (!desktopWindowReady() || !m_tray)
        return;
    auto menu = std::make_unique<QMenu>();
    QAction *open = menu->addAction(openLabel);
    open->setData(QStringLiteral("open"));
    menu->addSeparator()->setEnabled(false);
    QAction *quit = menu->addAction(quitLabel);
    quit->setData(QStringLiteral("quit"));
    connect(menu.get(), &QMenu::triggered, this,
        [this](QAction *action) { emit trayMenuChosen(action->data().toString()); });
    m_tray->setContextMenu(menu.get());
    m_trayMenu = std::move(menu);
}

bool NativeDesktopShellHooks::trayAvailable()
{
    return m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void NativeDesktopShellHooks::quitApp()
{
    if (!desktopWindowReady())
        return;
    preventClose(false);
    if (m_tray)
        m_tray->hide();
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

bool NativeDesktopShellHooks::launchAtStartupEnabled()
{
    return autostart().isEnabled();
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

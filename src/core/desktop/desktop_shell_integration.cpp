/*
 * Connects the hooks' window and tray events to actions, and the unread source to the title,
 * tooltip and badge. Nothing is connected until ensureInitialized runs for the first time; after
 * that, each change signal makes applyUnreadCount read the count again and push it to the hooks.
 * One integration is registered for the process, through which quitProcess reaches the hooks.
 */
#include "core/desktop/desktop_shell_integration.h"

#include "core/desktop/desktop_shell_hooks.h"

#include <QCoreApplication>

#include <optional>

namespace vesk {

namespace {

// Becomes null by itself when the integration is destroyed, so the owner need not unregister it.
QPointer<DesktopShellIntegration> currentIntegration;

} // namespace

DesktopShellIntegration::DesktopShellIntegration(
    std::unique_ptr<DesktopShellHooks> hooks, UnreadSource unread, std::function<bool()> closeToTray, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_unread(std::move(unread)), m_closeToTray(std::move(closeToTray))
{
}

DesktopShellIntegration::~DesktopShellIntegration() = default;

DesktopShellIntegration *DesktopShellIntegration::current()
{
    return currentIntegration;
}

void DesktopShellIntegration::setCurrent(DesktopShellIntegration *integration)
{
    currentIntegration = integration;
}

void DesktopShellIntegration::quitProcess()
{
    if (DesktopShellIntegration *integration = current())
        integration->m_hooks->quitApp();
    QCoreApplication::quit();
}

QString DesktopShellIntegration::titleForUnread(int count)
{
    const QString name = QStringLiteral("QuenorVesk");
    // Zero and negative counts both give the bare name.
    if (count < 1)
        return name;
    const QString shown = count > 99 ? QStringLiteral("99+") : QString::number(count);
    return name + QStringLiteral(" (") + shown + QLatin1Char(')');
}

void DesktopShellIntegration::ensureInitialized(const QString &openLabel, const QString &quitLabel)
{
    // Connecting the signals a second time would run each handler twice, so later calls stop after
    // the menu.
    if (m_initialized) {
        m_hooks->setTrayMenu(openLabel, quitLabel);
        return;
    }
    m_initialized = true;
    DesktopShellHooks *hooks = m_hooks.get();
    connect(hooks, &DesktopShellHooks::closeRequested, this, &DesktopShellIntegration::onCloseRequested);
    connect(hooks, &DesktopShellHooks::windowFocused, hooks, &DesktopShellHooks::stopFlash);
    connect(hooks, &DesktopShellHooks::trayIconPressed, hooks, &DesktopShellHooks::showWindow);
    // The raw pointer is good for as long as the lambda can run: hooks is also the sender, and the
    // connection ends with it.
    connect(hooks, &DesktopShellHooks::trayMenuChosen, this, [hooks](const QString &key) {
        if (key == QStringLiteral("open"))
            hooks->showWindow();
        else if (key == QStringLiteral("quit"))
            hooks->quitApp();
    });
    // The tray comes first: the native hooks ignore a menu or a tooltip while there is no tray
    // item.
    hooks->initTray(kTrayIconPath);
    hooks->setTrayMenu(openLabel, quitLabel);
    hooks->preventClose(true);
    // The signal is known only as a QMetaMethod, so the receiver must be one too. It is looked up
    // by its text, which has to follow any renaming of the slot.
    if (m_unread.notifier && m_unread.changed.isValid()) {
        connect(m_unread.notifier, m_unread.changed, this,
            metaObject()->method(metaObject()->indexOfSlot("applyUnreadCount()")));
    }
    // The signal reports later changes only; the count as it stands now is shown here.
    applyUnreadCount();
}

void DesktopShellIntegration::applyUnreadCount()
{
    const int count = m_unread.count ? m_unread.count() : 0;
    const QString title = titleForUnread(count);
    m_hooks->setTitle(title);
    m_hooks->setTooltip(title);
    // The badge gets the raw number: for 150 the title reads "(99+)" while the hook receives 150.
    if (count >= 1)
        m_hooks->setOverlayBadge(count, title);
    else
        m_hooks->clearOverlayBadge();
}

// The setting is asked at each request, so a changed choice applies to the next close.
void DesktopShellIntegration::onCloseRequested()
{
    // Hidden without a tray icon, the window could not be found again (and minimising needs a
    // window manager, which may be missing): closing quits instead.
    if (m_closeToTray && m_closeToTray() && m_hooks->trayAvailable())
        m_hooks->hideWindow();
    else
        m_hooks->quitApp();
}

void DesktopShellIntegration::setLaunchAtStartup(bool enabled)
{
    try {
        m_hooks->setLaunchAtStartup(enabled);
    } catch (const std::exception &) {
        // The choice stays in the settings; the desktop keeps what it had.
    }
}

QCoro::Task<bool> DesktopShellIntegration::launchAtStartupEnabled()
{
    // The hooks go with this object: take them now, not after the wait.
    QCoro::Task<bool> query = m_hooks->launchAtStartupEnabled();
    std::optional<bool> enabled;
    try {
        // Nothing after this wait reads a member, so resuming does not depend on this object still
        // existing.
        enabled = co_await std::move(query);
    } catch (const std::exception &) {
        enabled = false;
    }
    co_return enabled.value_or(false);
}

void DesktopShellIntegration::flashTaskbar()
{
    if (m_initialized)
        m_hooks->flashTaskbar();
}

} // namespace vesk

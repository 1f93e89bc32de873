/*
 * Lets QML control a window and observe whether it is maximised. A new window and the readiness
 * signal both lead to follow(), which renews the state subscription. Commands go through
 * readyWindow() and silently do nothing when it returns null.
 */
#include "app/shell/window_commands.h"

#include "core/desktop/desktop_window_ready.h"

namespace vesk {

WindowCommands::WindowCommands(QObject *parent) : QObject(parent)
{
    connect(&DesktopWindowReady::instance(), &DesktopWindowReady::becameReady, this, [this] {
        emit readyChanged();
        follow();
    });
}

bool WindowCommands::isReady() const
{
    return desktopWindowReady();
}

void WindowCommands::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    // Emitted before follow(), so a handler that reads maximized here still sees the value from
    // the previous window.
    emit windowChanged();
    follow();
}

// Listens to the window's state only once the window is ready; before that nothing is asked.
void WindowCommands::follow()
{
    // Dropped first, so that a replaced window can no longer change the flag and repeated calls do
    // not stack connections.
    disconnect(m_stateConnection);
    if (!readyWindow()) {
        setMaximized(false);
        return;
    }
    m_stateConnection = connect(m_window, &QWindow::windowStateChanged, this,
        [this](Qt::WindowState state) { setMaximized(state == Qt::WindowMaximized); });
    // The signal reports only later changes, so a window that is already maximised has to be read
    // once here.
    setMaximized(m_window->windowStates().testFlag(Qt::WindowMaximized));
}

void WindowCommands::setMaximized(bool maximized)
{
    if (m_maximized == maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

QWindow *WindowCommands::readyWindow() const
{
    // The QPointer becomes null when the window is destroyed, so callers get null rather than a
    // dangling pointer.
    return desktopWindowReady() ? m_window.data() : nullptr;
}

void WindowCommands::minimize()
{
    if (QWindow *window = readyWindow())
        window->showMinimized();
}

void WindowCommands::maximize()
{
    if (QWindow *window = readyWindow())
        window->showMaximized();
}

void WindowCommands::restore()
{
    if (QWindow *window = readyWindow())
        window->showNormal();
}

void WindowCommands::toggleMaximized()
{
    if (QWindow *window = readyWindow()) {
        if (window->windowStates().testFlag(Qt::WindowMaximized))
            window->showNormal();
        else
            window->showMaximized();
    }
}

void WindowCommands::close()
{
    if (QWindow *window = readyWindow())
        window->close();
}

void WindowCommands::startMove()
{
    if (QWindow *window = readyWindow())
        window->startSystemMove();
}

} // namespace vesk

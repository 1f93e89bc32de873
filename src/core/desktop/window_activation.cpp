/*
 * Brings a window forward in steps: it leaves the minimised state, is shown, is raised and then
 * requests activation.
 */
#include "core/desktop/window_activation.h"

#include "core/desktop/desktop_window_ready.h"

#include <QWindow>

namespace vesk {

void bringWindowToFront(QWindow *window)
{
    if (!window || !desktopWindowReady())
        return;
    // Clears this flag alone, so a window that was also maximised keeps that state.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace vesk

/*
 * Creates the one flag on first use, on the UI thread, and sets it before signalling so that slots
 * already read it as ready.
 */
#include "core/desktop/desktop_window_ready.h"

#include "core/platform/ui_thread.h"

namespace vesk {

DesktopWindowReady &DesktopWindowReady::instance()
{
    VESK_ASSERT_UI_THREAD();
    static DesktopWindowReady flag;
    return flag;
}

void DesktopWindowReady::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    emit becameReady();
}

} // namespace vesk

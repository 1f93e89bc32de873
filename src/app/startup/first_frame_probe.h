#pragma once

class QQuickWindow;

namespace vesk {

// For the start-up benchmark: when VESK_EXIT_AFTER_FIRST_FRAME is set, prints "first-frame" on
// standard output once the window has shown its first frame, then quits. Otherwise does nothing.
void watchFirstFrame(QQuickWindow *window);

} // namespace vesk

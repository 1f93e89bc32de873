#pragma once

class QQuickWindow;

namespace vesk {

// For the start-up benchmark: when VESK_EXIT_AFTER_FIRST_FRAME is set, prints "first-frame" on
// standard output once the window has shown its next frame, then "rss-kb <resident kB>" a second
// later, then quits. Otherwise does nothing. Called once the routed page is in the window.
void watchFirstFrame(QQuickWindow *window);

} // namespace vesk

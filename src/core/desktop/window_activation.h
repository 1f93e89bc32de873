#pragma once

class QWindow;

namespace vesk {

// Shows the window (also when it is hidden to the tray or minimised), raises it and asks for
// the focus. Does nothing while the desktop window is not ready.
void bringWindowToFront(QWindow *window);

} // namespace vesk

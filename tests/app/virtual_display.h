#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

namespace vesk::test {

// An X display of the test's own (an Xvfb child) and a client connection to it, to drive the
// windows of a program started on it as a person and a window manager would: clicks and keys
// reach the window as the server's events, and a close request comes as the window manager's
// WM_DELETE_WINDOW message.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Whether an Xvfb server can be started here.
    static bool available();
    // Starts the server on a free display and connects to it; false with `problem` otherwise.
    bool start(QString *problem);
    // ":<n>", for the DISPLAY of the programs shown on it.
    QString name() const { return m_name; }

    // The mapped top-level window of process `pid` (its _NET_WM_PID), or 0 while there is none.
    xcb_window_t windowOf(qint64 pid);
    QRect geometry(xcb_window_t window);

    // A press and release of the first button at `position`, in the window's coordinates.
    void click(xcb_window_t window, QPoint position);
    // Each character of `text` (printable ASCII) pressed and released, with Shift where needed.
    void type(xcb_window_t window, const QString &text);
    // The key of `keysym` (0xff0d Return, 0xff54 Down), pressed and released.
    void pressKey(xcb_window_t window, xcb_keysym_t keysym);
    // What a window manager sends when its close button is pressed.
    void requestClose(xcb_window_t window);

private:
    xcb_atom_t atom(const char *name);
    // The key code giving `keysym` and whether Shift is needed; code 0 when the keyboard has none.
    std::pair<xcb_keycode_t, bool> keyFor(xcb_keysym_t keysym);
    void key(xcb_window_t window, xcb_keycode_t code, bool shift);
    void sendTo(xcb_window_t window, const void *event, uint32_t mask);

    QProcess m_server;
    QString m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

} // namespace vesk::test

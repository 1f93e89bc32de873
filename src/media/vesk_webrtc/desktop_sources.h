#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace vesk::webrtc {

// A screen or a window that can be shared, with a picture of it (null when none could be
// taken: a window that is not shown, a display format we do not read).
struct DesktopSource {
    QString id; // "screen:<index>" or "window:<X11 window id>", as SystemDisplayCapture takes them
    QString name;
    bool isScreen = false;
    QImage thumbnail;
    friend bool operator==(const DesktopSource &, const DesktopSource &) = default;
};

// A monitor of the desktop, in the display's pixels.
struct DesktopScreen {
    QString name;
    QRect area;
};

// The screens and top-level windows of an X11 display (`display` as in DISPLAY; empty: the
// process's), with pictures scaled within `thumbnailSize`. `screens` are the monitors, listed as
// "screen:<index>" in their order; without them each X screen's root counts as one. Windows are
// the window manager's clients (_NET_CLIENT_LIST), or without one the shown top-level windows
// that have a name. Blocking (a round trip per window and the pictures): never on the UI thread.
// Pictures stay in memory. Throws WebRtcError when the display cannot be reached.
QList<DesktopSource> listX11Sources(const QString &display, const QList<DesktopScreen> &screens, QSize thumbnailSize);

// UI thread: the same on a thread of its own, resumed on the UI thread.
QCoro::Task<QList<DesktopSource>> listX11SourcesInBackground(
    QString display, QList<DesktopScreen> screens, QSize thumbnailSize);

// The monitors of this process's X11 desktop as the capture numbers them ("screen:<index>");
// empty when the application does not run on X11 itself (the root windows count then).
QList<DesktopScreen> applicationScreens();

} // namespace vesk::webrtc

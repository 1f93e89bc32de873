#pragma once

#include <QEvent>
#include <QQuickWindow>
#include <cstdio>

// For the start-up benchmark (bench/startup-budget), which also builds the bare window of its
// comparison with this header, so both report alike. Does nothing unless VESK_STARTUP_PROBE is set.
namespace vesk::startup_probe {

inline bool enabled()
{
    return !qEnvironmentVariableIsEmpty("VESK_STARTUP_PROBE");
}

inline void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

// "window-mapped" at the first expose event that leaves the window exposed.
class MappedProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            say("window-mapped");
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace vesk::startup_probe

namespace vesk {

// Prints "window-mapped" on standard output when the window is first exposed and "first-frame"
// when it has shown its first frame, whatever it holds. Call before showing it.
inline void watchWindowStart(QQuickWindow *window)
{
    if (!window || !startup_probe::enabled())
        return;
    window->installEventFilter(new startup_probe::MappedProbe(window));
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { startup_probe::say("first-frame"); },
        Qt::SingleShotConnection);
}

// Prints "page-frame" once the window has shown the routed page (the sign-in page, or the first
// page of a restored session). Called when the router's page is in the window.
inline void watchFirstPageFrame(QQuickWindow *window)
{
    if (!window || !startup_probe::enabled())
        return;
    window->update();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { startup_probe::say("page-frame"); },
        Qt::SingleShotConnection);
}

} // namespace vesk

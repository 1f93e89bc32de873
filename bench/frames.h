#pragma once

#include <QEventLoop>
#include <QQuickWindow>

namespace vesk::bench {

// Runs the event loop until `window` has shown a frame.
inline void waitForFrame(QQuickWindow &window)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    QObject::disconnect(connection);
}

} // namespace vesk::bench

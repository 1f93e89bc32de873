#include "app/startup/first_frame_probe.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <cstdio>

namespace vesk {

void watchFirstFrame(QQuickWindow *window)
{
    if (!window || qEnvironmentVariableIsEmpty("VESK_EXIT_AFTER_FIRST_FRAME"))
        return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
}

} // namespace vesk

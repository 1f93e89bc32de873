#include "app/startup/first_frame_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace vesk {

namespace {

// VmRSS of this process in kB, from /proc; 0 where it cannot be read.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

void watchFirstFrame(QQuickWindow *window)
{
    if (!window || qEnvironmentVariableIsEmpty("VESK_EXIT_AFTER_FIRST_FRAME"))
        return;
    window->update();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            // Resident memory once the start has settled: the container's work after the first
            // frame (session restore, first requests) is part of starting.
            QTimer::singleShot(1000, qApp, [] {
                std::printf("rss-kb %ld\n", residentKilobytes());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        },
        Qt::SingleShotConnection);
}

} // namespace vesk

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vesk {

// The resident memory of a process in MB (MiB), from /proc/<pid>/status; this process's with
// pid 0. -1 when it cannot be read (the process is gone). For the start-up benchmark and its
// probe, which read the same figure from either side.
inline double residentMegabytes(qint64 pid = 0)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace vesk

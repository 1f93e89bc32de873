#pragma once

#include <QFile>

namespace vesk::bench {

// The process's resident memory in MiB, from /proc/self/statm (0 when it cannot be read).
inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

} // namespace vesk::bench

#pragma once

#include "core/desktop/single_instance.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace vesk::test {

// A user name, from `stem`, for the programs a test starts, whose single-instance port is free
// now. The port comes from the name and lies among those the system hands out to outgoing
// connections, so under a fixed name another test's connection may hold it: the program then
// takes itself for a second launch.
inline QString freeInstanceUserName(const QString &stem)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QString name = stem + QLatin1Char('-') + QString::number(attempt);
        QTcpServer probe;
        if (probe.listen(QHostAddress(QHostAddress::LocalHost), SingleInstance::portForUser(name)))
            return name;
    }
    return stem;
}

} // namespace vesk::test

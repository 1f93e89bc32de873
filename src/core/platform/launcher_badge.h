#pragma once

#include <QDBusConnection>
#include <QString>

namespace vesk {

// The unread count on the application's launcher icon, through the launcher entry D-Bus API
// that docks and task bars of several desktops listen to. Where nothing listens the signal is
// simply dropped.
class LauncherBadge {
public:
    // `desktopFileName`: the application's desktop entry, `desktopEntryFileName()` for ours.
    LauncherBadge(QDBusConnection connection, const QString &desktopFileName);

    // False when the signal could not be sent (no session bus); callers ignore it.
    bool setCount(int count);
    bool clear();

private:
    bool send(qint64 count, bool visible);

    QDBusConnection m_connection;
    QString m_appUri;
};

} // namespace vesk

/*
 * Broadcasts the count as an "Update" signal on the session's bus, naming the application by its
 * desktop file; setCount() and clear() both go through send().
 */
#include "core/platform/launcher_badge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace vesk {

namespace {

const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kLauncherPath = QStringLiteral("/com/canonical/unity/launcherentry/quenorvesk");

} // namespace

LauncherBadge::LauncherBadge(QDBusConnection connection, const QString &desktopFileName)
    : m_connection(std::move(connection)), m_appUri(QStringLiteral("application://") + desktopFileName)
{
}

bool LauncherBadge::setCount(int count)
{
    // A count of 3 is sent as visible; 0 or a negative count hides the badge.
    return send(count, count > 0);
}

bool LauncherBadge::clear()
{
    return send(0, false);
}

bool LauncherBadge::send(qint64 count, bool visible)
{
    if (!m_connection.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue(count)},
        {QStringLiteral("count-visible"), visible},
    };
    signal << m_appUri << properties;
    return m_connection.send(signal);
}

} // namespace vesk

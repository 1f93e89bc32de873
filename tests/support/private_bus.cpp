/*
 * Runs dbus-daemon as a child process on a socket in a temporary folder and returns the address it
 * prints.
 */
#include "private_bus.h"

#include <QTest>

namespace vesk::test {

PrivateBus::~PrivateBus()
{
    stop();
}

QString PrivateBus::start()
{
    // Without --nofork the daemon would detach, and m_process could no longer stop it.
    m_process.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=unix:path=") + m_runtime.filePath(QStringLiteral("bus")),
            QStringLiteral("--print-address=1")});
    if (!m_process.waitForStarted())
        return {};
    // The daemon prints its address once it listens.
    if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 5000))
        return {};
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

// Returns at once if the daemon never started or has already ended.
void PrivateBus::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace vesk::test

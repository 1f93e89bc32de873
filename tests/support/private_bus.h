#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

// A D-Bus daemon of the test's own, so nothing reaches the user's session bus. Stopped with the
// object at the latest.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus();

    // Starts the daemon and gives its address, or an empty text when it could not start.
    QString start();
    void stop();

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
};

} // namespace vesk::test

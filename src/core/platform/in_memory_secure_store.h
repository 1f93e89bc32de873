#pragma once

#include "core/platform/secure_store.h"

#include <QHash>
#include <QStringList>
#include <chrono>

namespace vesk {

// A secure store held in memory, for tests and for processes that must not touch the user's
// keyring. It passes through the same gate as the real store. Tests can make it slow or make
// its calls fail, and read back the order in which calls reached it.
class InMemorySecureStore final : public PlatformSecureStore {
public:
    QHash<QString, QString> values;
    // Every call that reached the "platform", as "read key", "write key" or "delete key".
    QStringList calls;
    // While set, calls fail with this reason (values are left as they are).
    std::optional<QString> failure;
    // Keys whose calls fail, whatever `failure` says.
    QStringList failingKeys;
    // How long each call takes.
    std::chrono::milliseconds latency{0};

protected:
    QCoro::Task<std::optional<QString>> readFromPlatform(QString key) override;
    QCoro::Task<> writeToPlatform(QString key, QString value) override;
    QCoro::Task<> removeFromPlatform(QString key) override;

private:
    QCoro::Task<> enter(const char *operation, QString key);
};

} // namespace vesk

/*
 * Serves the platform's read, write and remove from a hash; each one first goes through enter(),
 * which logs the call, waits out the latency and throws the configured failure before the hash is
 * touched.
 */
#include "core/platform/in_memory_secure_store.h"

#include "core/platform/storage_failure.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace vesk {

QCoro::Task<> InMemorySecureStore::enter(const char *operation, QString key)
{
    // Logged before the wait and the failure checks, so a call that fails is listed too, and
    // overlapping calls stand in order of arrival.
    calls.append(QLatin1String(operation) + QLatin1Char(' ') + key);
    if (latency.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(latency);
        co_await timer;
    }
    if (failure)
        throw StorageFailure(*failure);
    if (failingKeys.contains(key))
        throw StorageFailure(QStringLiteral("unavailable"));
}

QCoro::Task<std::optional<QString>> InMemorySecureStore::readFromPlatform(QString key)
{
    co_await enter("read", key);
    const auto found = values.constFind(key);
    co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> InMemorySecureStore::writeToPlatform(QString key, QString value)
{
    co_await enter("write", key);
    values.insert(key, value);
}

QCoro::Task<> InMemorySecureStore::removeFromPlatform(QString key)
{
    co_await enter("delete", key);
    values.remove(key);
}

} // namespace vesk

/*
 * Wraps each platform call of the secure store in the same three steps: wait for a turn at the
 * process-wide gate, await the platform's own coroutine, and log a StorageFailure with its key
 * before passing it on to the caller.
 */
#include "core/platform/secure_store.h"

#include "core/platform/serial_gate.h"
#include "core/platform/storage_failure.h"

#include <QtGlobal>

namespace vesk {

namespace {

// One gate for the whole process, whatever store instance makes the call.
SerialGate &secureStoreGate()
{
    static SerialGate gate;
    return gate;
}

void logFailure(const char *operation, const QString &key, const StorageFailure &failure)
{
    qWarning().noquote() << QStringLiteral(">>>>> [SECSTORE] %1 FAILED key=%2 error=%3")
                                .arg(QLatin1String(operation), key, failure.reason());
}

} // namespace

QCoro::Task<std::optional<QString>> PlatformSecureStore::read(QString key)
{
    // The named `turn` holds the gate until the coroutine ends, by return or by exception. A
    // platform call that itself awaited `read`, `write` or `remove` would wait forever for its own
    // turn to end.
    const auto turn = co_await secureStoreGate().enter();
    try {
        co_return co_await readFromPlatform(key);
    } catch (const StorageFailure &failure) {
        logFailure("read", key, failure);
        throw;
    }
}

QCoro::Task<> PlatformSecureStore::write(QString key, QString value)
{
    const auto turn = co_await secureStoreGate().enter();
    try {
        co_await writeToPlatform(key, value);
    } catch (const StorageFailure &failure) {
        logFailure("write", key, failure);
        throw;
    }
}

QCoro::Task<> PlatformSecureStore::remove(QString key)
{
    const auto turn = co_await secureStoreGate().enter();
    try {
        co_await removeFromPlatform(key);
    } catch (const StorageFailure &failure) {
        logFailure("delete", key, failure);
        throw;
    }
}

} // namespace vesk

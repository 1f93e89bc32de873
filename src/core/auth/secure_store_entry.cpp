/*
 * Wraps the secure store's operations so that a StorageFailure ends here, while other exceptions
 * still reach the caller.
 */
#include "core/auth/secure_store_entry.h"

#include "core/auth/auth_log.h"
#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

namespace vesk {

QCoro::Task<std::optional<QString>> SecureStoreEntry::read()
{
    std::optional<QString> stored;
    try {
        // The failure surfaces at the co_await, which must therefore stay inside the try.
        stored = co_await m_store.read(m_key);
    } catch (const StorageFailure &) {
        co_return std::nullopt;
    }
    // Empty becomes nullopt, so callers need no separate test.
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    co_return stored;
}

QCoro::Task<> SecureStoreEntry::write(QString value)
{
    try {
        co_await m_store.write(m_key, value);
    } catch (const StorageFailure &failure) {
        authLog(m_writeFailureNote.arg(failure.reason()));
    }
}

QCoro::Task<> SecureStoreEntry::remove()
{
    try {
        co_await m_store.remove(m_key);
    } catch (const StorageFailure &) {
    }
}

} // namespace vesk

/*
 * Keeps secrets in a plain in-memory hash; neither coroutine waits on anything, and writing an
 * existing key replaces its value.
 */
#include "core/platform/secret_text_store.h"

namespace vesk {

QCoro::Task<std::optional<QString>> InMemorySecretTextStore::readSecret(QString key)
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        co_return std::nullopt;
    co_return std::optional<QString>(*found);
}

QCoro::Task<> InMemorySecretTextStore::writeSecret(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

} // namespace vesk

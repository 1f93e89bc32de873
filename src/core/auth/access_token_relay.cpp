#include "core/auth/access_token_relay.h"

#include "core/auth/auth_log.h"
#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

namespace vesk {

QCoro::Task<std::optional<QString>> SecureAccessTokenRelay::lire()
{
    std::optional<QString> relayed;
    try {
        relayed = co_await m_store.read(secure_keys::accessTokenRelay);
    } catch (const StorageFailure &) {
        co_return std::nullopt; // logged by the store
    }
    if (!relayed || relayed->isEmpty())
        co_return std::nullopt;
    co_return relayed;
}

QCoro::Task<> SecureAccessTokenRelay::ecrire(QString token)
{
    try {
        co_await m_store.write(secure_keys::accessTokenRelay, token);
    } catch (const StorageFailure &failure) {
        authLog(QStringLiteral("jeton NON relaye (%1) : la fenetre d appel detachee n aura pas de session")
                    .arg(failure.reason()));
    }
}

QCoro::Task<> SecureAccessTokenRelay::effacer()
{
    try {
        co_await m_store.remove(secure_keys::accessTokenRelay);
    } catch (const StorageFailure &) {
    }
}

} // namespace vesk

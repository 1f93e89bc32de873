/*
 * Adapts one secure-store entry to the relay interface: each coroutine awaits the matching
 * operation of m_entry, which is tied to its key and its failure message at construction.
 */
#include "core/auth/access_token_relay.h"

#include "core/platform/secure_store.h"

namespace vesk {

SecureAccessTokenRelay::SecureAccessTokenRelay(PlatformSecureStore &store)
    : m_entry(store, secure_keys::accessTokenRelay,
        QStringLiteral("jeton NON relaye (%1) : la fenetre d appel detachee n aura pas de session"))
{
}

QCoro::Task<std::optional<QString>> SecureAccessTokenRelay::lire()
{
    co_return co_await m_entry.read();
}

QCoro::Task<> SecureAccessTokenRelay::ecrire(QString token)
{
    co_await m_entry.write(std::move(token));
}

QCoro::Task<> SecureAccessTokenRelay::effacer()
{
    co_await m_entry.remove();
}

} // namespace vesk

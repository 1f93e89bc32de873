/*
 * Opens the session with a newly relayed access token; callers that arrive during a read share its
 * answer.
 */
#include "core/auth/relay_token_refresher.h"

#include "core/auth/access_token_relay.h"
#include "core/auth/session.h"

namespace vesk {

QCoro::Task<bool> RelayTokenRefresher::refresh()
{
    return m_enCours.run([this] { return relire(); });
}

QCoro::Task<bool> RelayTokenRefresher::relire()
{
    const quint64 generation = m_session.generation();
    std::optional<QString> relayed;
    try {
        relayed = co_await m_relay.lire();
    } catch (...) {
        co_return false;
    }
    // A close during the read changes the generation, so its token is dropped.
    if (m_session.generation() != generation || !relayed || relayed->isEmpty() || relayed == m_session.accessToken())
        co_return false;
    co_return m_session.open(*relayed);
}

} // namespace vesk

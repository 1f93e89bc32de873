#pragma once

#include "core/auth/token_refresher.h"

namespace vesk {

class AccessTokenRelay;
class Session;

// The detached call window's refresher: it has no refresh token of its own and rereads the
// access token that the main window relays. False when nothing new was relayed.
class RelayTokenRefresher final : public TokenRefresher {
public:
    RelayTokenRefresher(Session &session, AccessTokenRelay &relay) : m_session(session), m_relay(relay) { }

    QCoro::Task<bool> refresh() override;

private:
    QCoro::Task<bool> relire();

    Session &m_session;
    AccessTokenRelay &m_relay;
    SingleFlight m_enCours;
};

} // namespace vesk

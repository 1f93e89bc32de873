#pragma once

#include "core/api/http_client.h"
#include "core/auth/token_refresher.h"

namespace vesk {

class AppTokenClient;
class DeviceAppTokenStore;
class Session;
class SessionCloseDeferral;

// The main window's refresher: redeems the session's refresh token at the identity service
// (POST "/auth/refresh"), or, without one, exchanges the device app token. A definitive refusal
// of the refresh token (401, or 400 about the token or grant) closes the session, postponed
// while a meeting runs; transient failures answer false and keep everything. One renewal at a
// time for all callers. Its own HTTP client (2 s to connect, 10 s to receive) sends only the
// client identity: no request id, no bearer token, no replay.
class IdentityTokenRefresher final : public TokenRefresher {
public:
    IdentityTokenRefresher(Session &session, SessionCloseDeferral &deferral, DeviceAppTokenStore &deviceTokens,
        AppTokenClient *appTokens, const QString &identityBaseUrl);

    QCoro::Task<bool> refresh() override;

    // True when the refusal is final: 401, or 400 whose "error" (else "errorCode") mentions
    // "token" or "grant" in any case.
    static bool estUnVerdict(const HttpError &failure);

private:
    QCoro::Task<bool> renouveler();
    QCoro::Task<bool> abandonner();

    Session &m_session;
    SessionCloseDeferral &m_deferral;
    DeviceAppTokenStore &m_deviceTokens;
    AppTokenClient *m_appTokens;
    HttpClient m_http;
    SingleFlight m_enCours;
};

} // namespace vesk

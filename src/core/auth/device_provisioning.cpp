#include "core/auth/device_provisioning.h"

#include "core/auth/app_token_client.h"
#include "core/auth/auth_log.h"
#include "core/auth/device_app_token_store.h"
#include "core/auth/pending_revocations_store.h"
#include "core/auth/session.h"

namespace vesk {

QCoro::Task<bool> openSessionFromDevice(
    Session &session, DeviceAppTokenStore &deviceTokens, AppTokenClient *appTokens, bool logFailures)
{
    if (!appTokens)
        co_return false;
    const std::optional<DeviceAppToken> device = co_await deviceTokens.lire();
    if (!device)
        co_return false;
    std::optional<WorkspaceAccessToken> exchanged;
    bool rejected = false;
    try {
        exchanged = co_await appTokens->exchange(device->token);
    } catch (const AppTokenRejectedException &) {
        rejected = true;
    } catch (const AppTokenPolicyDeniedException &denied) {
        session.signalerRefusPolitique(denied.error());
        co_return false;
    } catch (const std::exception &failure) {
        if (logFailures)
            authLog(QStringLiteral("restauration par appareil impossible (%1)").arg(describeFailure(failure)));
        co_return false;
    }
    if (rejected) {
        co_await deviceTokens.effacer();
        co_return false;
    }
    co_return session.open(exchanged->accessToken);
}

QCoro::Task<> DeviceProvisioning::revoquerOuEnfiler(QString id)
{
    bool revoked = false;
    try {
        co_await m_appTokens.revoke(id);
        revoked = true;
    } catch (...) {
    }
    if (revoked)
        co_await m_pending.retirer(id);
    else
        co_await m_pending.ajouter(id);
}

QCoro::Task<> DeviceProvisioning::provisionnerAppareil()
{
    // A second sign-in waits for the first provisioning, then revokes what it created.
    const auto turn = co_await m_running.enter();
    std::exception_ptr failure;
    try {
        const std::optional<DeviceAppToken> previous = co_await m_deviceTokens.lire();
        if (previous && previous->id && !previous->id->isEmpty())
            co_await revoquerOuEnfiler(*previous->id);
        const QStringList queued = co_await m_pending.lire();
        for (const QString &id : queued)
            co_await revoquerOuEnfiler(id);
        const CreatedAppToken created = co_await m_appTokens.create();
        if (!co_await m_deviceTokens.ecrire(created.id, created.token)) {
            // Nobody would hold this live credential: take it back now or later.
            authLog(
                QStringLiteral("creation du credential d appareil echouee (credential non enregistre, jeton revoque)"));
            co_await revoquerOuEnfiler(created.id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        authLog(QStringLiteral("creation du credential d appareil echouee (%1)").arg(describeFailure(failure)));
}

} // namespace vesk

#pragma once

#include "core/platform/serial_gate.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace vesk {

class AppTokenClient;
class DeviceAppTokenStore;
class PendingRevocationStore;
class Session;

// Opens the session with the device app token, when there is one: a token the service rejects
// is erased, a policy refusal is recorded on the session (the token is kept), and any other
// failure answers false (logged as "restauration par appareil impossible" when `logFailures`).
QCoro::Task<bool> openSessionFromDevice(
    Session &session, DeviceAppTokenStore &deviceTokens, AppTokenClient *appTokens, bool logFailures);

// Gives the device a durable app token after an interactive sign-in: revokes the previous one
// (or queues its revocation), replays the queued revocations in order, creates a new token and
// stores it. A new token that cannot be stored is revoked (or queued) at once, so no live
// credential is left that nobody holds. Runs one provisioning at a time; never throws.
class DeviceProvisioning {
public:
    DeviceProvisioning(AppTokenClient &appTokens, DeviceAppTokenStore &deviceTokens, PendingRevocationStore &pending)
        : m_appTokens(appTokens), m_deviceTokens(deviceTokens), m_pending(pending)
    {
    }

    QCoro::Task<> provisionnerAppareil();
    // Revokes `id`, then takes it off the queue; when the revocation fails, queues it.
    QCoro::Task<> revoquerOuEnfiler(QString id);

private:
    AppTokenClient &m_appTokens;
    DeviceAppTokenStore &m_deviceTokens;
    PendingRevocationStore &m_pending;
    SerialGate m_running;
};

} // namespace vesk

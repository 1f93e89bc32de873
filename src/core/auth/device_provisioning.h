#pragma once

#include "core/platform/serial_gate.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class AppTokenClient;
class DeviceAppTokenStore;
struct DeviceAppToken;
class PendingRevocationStore;
class Session;

// Opens the session with the device app token, when there is one: a token the service rejects
// is erased, a policy refusal is recorded on the session (the token is kept), and any other
// failure answers false (logged as "restauration par appareil impossible" when `logFailures`).
QCoro::Task<bool> openSessionFromDevice(
    Session &session, DeviceAppTokenStore &deviceTokens, AppTokenClient *appTokens, bool logFailures);

// Revokes what the device keeps of a member's app tokens with the bearer of `member`, the
// member signed in now, and queues (with its owner) what cannot be revoked now; only the owner's
// bearer can revoke an app token, so entries of other members wait for their own sign-in.
// Never throws.
class DeviceRevocations {
public:
    DeviceRevocations(AppTokenClient &appTokens, DeviceAppTokenStore &deviceTokens, PendingRevocationStore &pending)
        : m_appTokens(appTokens), m_deviceTokens(deviceTokens), m_pending(pending)
    {
    }

    // Revokes `id` and takes it off the queue; when the revocation fails, queues it for `owner`
    // (absent: owner unknown).
    QCoro::Task<> revoquerOuEnfiler(QString id, std::optional<QString> owner);
    // A device record found now: revoked (or queued) when it is `member`'s or of an unknown
    // owner, queued for its owner otherwise. `presumedOwner` stands for a record written before
    // owners were kept.
    QCoro::Task<> retirerLeCredential(DeviceAppToken record, QString member, std::optional<QString> presumedOwner);
    // A record set aside by a sign-out that could not read it: once readable, revoked or queued
    // and erased; still unreadable, kept.
    QCoro::Task<> reprendreLeCredentialMisDeCote(QString member);
    // The queued revocations that `member` may revoke (theirs, and those of unknown owner).
    QCoro::Task<> rejouer(QString member);

private:
    AppTokenClient &m_appTokens;
    DeviceAppTokenStore &m_deviceTokens;
    PendingRevocationStore &m_pending;
};

// Gives the device a durable app token after an interactive sign-in: revokes the previous one
// (or queues its revocation), replays the queued revocations of this member in order, creates a
// new token and stores it with its owner. A new token that cannot be stored is revoked (or
// queued) at once, so no live credential is left that nobody holds. Runs one provisioning at a
// time; never throws. `member` answers the identifier of the member signed in.
class DeviceProvisioning {
public:
    DeviceProvisioning(AppTokenClient &appTokens, DeviceAppTokenStore &deviceTokens, PendingRevocationStore &pending,
        std::function<QString()> member = {})
        : m_deviceTokens(deviceTokens),
          m_appTokens(appTokens),
          m_revocations(appTokens, deviceTokens, pending),
          m_member(std::move(member))
    {
    }

    QCoro::Task<> provisionnerAppareil();
    QCoro::Task<> revoquerOuEnfiler(QString id);

private:
    QString member() const { return m_member ? m_member() : QString(); }

    DeviceAppTokenStore &m_deviceTokens;
    AppTokenClient &m_appTokens;
    DeviceRevocations m_revocations;
    std::function<QString()> m_member;
    SerialGate m_running;
};

} // namespace vesk

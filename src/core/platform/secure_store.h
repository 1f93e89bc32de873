#pragma once

#include "core/platform/secret_text_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vesk {

// The user's store of secrets by key (refresh token, relayed access token, pending revocations,
// the single-instance channel secret, the device credential key). Every call of every instance
// in the process passes through one gate, so calls reach the platform one at a time and in the
// order they were made; a failed call does not hold up the next one.
//
// Failures are reported: each operation logs ">>>>> [SECSTORE] <op> FAILED key=... error=..."
// (never the value) and throws StorageFailure. A key that holds nothing is not a failure:
// `read` gives nothing and `remove` succeeds.
//
// It is also the single-instance channel's `SecretTextStore`: `readSecret` and `writeSecret`
// are `read` and `write`.
class PlatformSecureStore : public SecretTextStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    QCoro::Task<> remove(QString key);

    QCoro::Task<std::optional<QString>> readSecret(QString key) override { return read(std::move(key)); }
    QCoro::Task<> writeSecret(QString key, QString value) override { return write(std::move(key), std::move(value)); }

protected:
    // The platform's own calls, run one at a time by the gate; they throw StorageFailure.
    virtual QCoro::Task<std::optional<QString>> readFromPlatform(QString key) = 0;
    virtual QCoro::Task<> writeToPlatform(QString key, QString value) = 0;
    virtual QCoro::Task<> removeFromPlatform(QString key) = 0;
};

// Keys of the secure store used by this client.
namespace secure_keys {
inline const QString refreshToken = QStringLiteral("vesk_v2.refresh_token");
inline const QString accessTokenRelay = QStringLiteral("vesk_v2.access_token_relay");
inline const QString pendingAppTokenRevocations = QStringLiteral("vesk_v2.pending_app_token_revocations");
inline const QString deviceCredentialKey = QStringLiteral("vesk_v2.device_credential_key");
} // namespace secure_keys

} // namespace vesk

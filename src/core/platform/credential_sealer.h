#pragma once

#include "core/platform/serial_gate.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace vesk {

class PlatformSecureStore;

// Protects device credentials at rest, bound to the current user. Both operations throw
// StorageFailure: sealing when no key can be had, opening when the key is missing or wrong or
// the bytes were changed.
class CredentialSealer {
public:
    virtual ~CredentialSealer() = default;
    virtual QCoro::Task<QByteArray> seal(QByteArray plain) = 0;
    virtual QCoro::Task<QByteArray> open(QByteArray sealed) = 0;
};

// Authenticated encryption (libsodium secretbox: XSalsa20 and Poly1305) under a random key of
// the user's, kept in the secure store and made on the first seal. Sealed form: the 24-byte
// nonce followed by the box. The key is created only when the store answers that it has none;
// a store that cannot be read never leads to a new key (that would orphan what was sealed).
class SecretBoxSealer final : public CredentialSealer {
public:
    explicit SecretBoxSealer(PlatformSecureStore &keys, QString keyName = {});
    ~SecretBoxSealer() override;
    SecretBoxSealer(const SecretBoxSealer &) = delete;
    SecretBoxSealer &operator=(const SecretBoxSealer &) = delete;

    QCoro::Task<QByteArray> seal(QByteArray plain) override;
    QCoro::Task<QByteArray> open(QByteArray sealed) override;

private:
    // The key, read once and kept; `create` makes and stores one when the store has none.
    QCoro::Task<QByteArray> key(bool create);
    void forgetKey();

    PlatformSecureStore &m_keys;
    QString m_keyName;
    QByteArray m_key;
    SerialGate m_keyGate; // one key lookup at a time, so two first seals cannot make two keys
};

} // namespace vesk

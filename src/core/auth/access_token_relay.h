#pragma once

#include "core/auth/secure_store_entry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vesk {

class PlatformSecureStore;

// How the main window hands its access token to detached call windows of the same user.
class AccessTokenRelay {
public:
    virtual ~AccessTokenRelay() = default;
    virtual QCoro::Task<std::optional<QString>> lire() = 0;
    virtual QCoro::Task<> ecrire(QString token) = 0;
    virtual QCoro::Task<> effacer() = 0;
};

// The relay through the key "vesk_v2.access_token_relay" of the user's secure store, which
// both processes share. Failures are logged and absorbed: a missing relay only means the call
// window has no session.
class SecureAccessTokenRelay final : public AccessTokenRelay {
public:
    explicit SecureAccessTokenRelay(PlatformSecureStore &store);

    QCoro::Task<std::optional<QString>> lire() override;
    QCoro::Task<> ecrire(QString token) override;
    QCoro::Task<> effacer() override;

private:
    SecureStoreEntry m_entry;
};

} // namespace vesk

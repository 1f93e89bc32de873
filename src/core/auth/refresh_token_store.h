#pragma once

#include "core/auth/secure_store_entry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vesk {

class PlatformSecureStore;

// Where the refresh token lives between runs. None of the operations fails: storage failures
// are logged and leave the caller where a missing token would.
class RefreshTokenStore {
public:
    virtual ~RefreshTokenStore() = default;
    virtual QCoro::Task<std::optional<QString>> lire() = 0;
    virtual QCoro::Task<> ecrire(QString token) = 0;
    virtual QCoro::Task<> effacer() = 0;
};

// The main window's store: the key "vesk_v2.refresh_token" of the secure store. A token signed
// with HS512 belongs to an older service generation that no longer accepts it: it is deleted on
// read and never offered.
class SecureRefreshTokenStore final : public RefreshTokenStore {
public:
    explicit SecureRefreshTokenStore(PlatformSecureStore &store);

    QCoro::Task<std::optional<QString>> lire() override;
    QCoro::Task<> ecrire(QString token) override;
    QCoro::Task<> effacer() override;

    // True when the token's header names HS512 anywhere; unreadable headers do not.
    static bool estJwtHs512(const QString &token);

private:
    SecureStoreEntry m_entry;
};

// The call window's store: its refresh token is never persisted.
class InMemoryRefreshTokenStore final : public RefreshTokenStore {
public:
    QCoro::Task<std::optional<QString>> lire() override { co_return std::optional<QString>(m_token); }
    QCoro::Task<> ecrire(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> effacer() override
    {
        m_token.reset();
        co_return;
    }

private:
    std::optional<QString> m_token;
};

} // namespace vesk

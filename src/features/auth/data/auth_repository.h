#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vesk {

class ApiClient;

struct AuthCredentials {
    QString accessToken; // never empty
    std::optional<QString> refreshToken;
};

// Asks the identity service for tokens. Fails only with ApiFailure.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual QCoro::Task<AuthCredentials> login(const QString &email, const QString &password, const QString &code) = 0;
};

class RemoteAuthRepository final : public AuthRepository {
public:
    // `identityClient` is an anonymous client on the identity base, owned by the caller.
    explicit RemoteAuthRepository(ApiClient &identityClient) : m_client(identityClient) { }

    QCoro::Task<AuthCredentials> login(const QString &email, const QString &password, const QString &code) override;

private:
    ApiClient &m_client;
};

} // namespace vesk

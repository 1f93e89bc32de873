#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Where an ApiClient reads the access token for each request.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual std::optional<QString> accessToken() const = 0;
    // True while no usable token is held but a renewal may give one: a request that needs the
    // bearer waits for that renewal instead of going out without it.
    virtual bool attendUnRenouvellement() const { return false; }
};

// Holds one fixed token, such as the guest token of a guest join.
class InMemoryTokenStore final : public TokenStore {
public:
    explicit InMemoryTokenStore(QString token) : m_token(std::move(token)) { }
    std::optional<QString> accessToken() const override { return m_token; }

private:
    QString m_token;
};

} // namespace vesk

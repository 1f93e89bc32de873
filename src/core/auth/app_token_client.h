#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <exception>
#include <optional>

namespace vesk {

class HttpClient;

// A new app token as the service issued it. Reading fails (ApiFailure `malformed`) when a
// required field is missing or not a text.
struct CreatedAppToken {
    QString id;
    QString deviceName;
    QString token;
    std::optional<QString> scopes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;

    static CreatedAppToken fromJson(const QJsonValue &answer);
};

// The workspace access token that an app token was exchanged for.
struct WorkspaceAccessToken {
    QString accessToken;
    std::optional<QString> tokenType;
    std::optional<qint64> expiresIn; // seconds

    static WorkspaceAccessToken fromJson(const QJsonValue &answer);
};

// Failures of the app-token exchange. They print as their type name, ": " and the message.
class AuthFlowException : public std::exception {
public:
    AuthFlowException(const char *typeName, QString message);
    const QString &message() const { return m_message; }
    QString toString() const { return QString::fromUtf8(m_what); }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The service refused the app token itself (401): it is dead and may be forgotten.
class AppTokenRejectedException : public AuthFlowException {
public:
    AppTokenRejectedException();
};

// An access policy of the organisation refused the exchange (403); the token stays valid.
class AppTokenPolicyDeniedException : public AuthFlowException {
public:
    AppTokenPolicyDeniedException(QString error, const std::optional<QString> &message);
    const QString &error() const { return m_error; }

private:
    QString m_error;
};

// Anything else: the exchange may work later.
class AppTokenExchangeUnavailableException : public AuthFlowException {
public:
    explicit AppTokenExchangeUnavailableException(std::optional<int> statusCode);
    std::optional<int> statusCode() const { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

// The identity service's app-token endpoints, sent through the raw client of an identity
// ApiClient (its headers and hooks apply: the anonymous one for the exchange, the one with the
// session for creation and revocation). Paths are resolved against the service origin whatever
// the client's base path. Creation and revocation fail with HttpError as it came.
class AppTokenClient {
public:
    static inline const QString kDeviceName = QStringLiteral("QuenorVesk appareil");

    AppTokenClient(HttpClient &http, QString origin) : m_http(http), m_origin(std::move(origin)) { }

    QCoro::Task<CreatedAppToken> create();
    // Throws the exceptions above for answers the service gave or did not give.
    QCoro::Task<WorkspaceAccessToken> exchange(QString appToken);
    QCoro::Task<> revoke(QString id);

private:
    HttpClient &m_http;
    QString m_origin;
};

} // namespace vesk

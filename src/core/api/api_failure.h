#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>

namespace vesk {

// Only the names matter; nothing relies on the order.
enum class ApiFailureKind { timeout, network, unauthorized, notFound, rateLimited, malformed, business, server };

QString apiFailureKindName(ApiFailureKind kind);

// What the HTTP layer knows about a request that failed, before it is classified.
struct HttpFailure {
    enum class Type { connectTimeout, sendTimeout, receiveTimeout, connectionError, cancelled, badResponse, other };
    Type type = Type::other;
    std::optional<int> statusCode; // present when the service answered
    QMap<QByteArray, QByteArray> headers; // response headers, names lower-cased
    QJsonValue body; // decoded body: JSON, or the text as a string
    QString description; // the transport's own words, for logs
};

// The one failure type of the REST layer and of every repository. Thrown as an exception
// through coroutines; state holders catch it and show `message`.
class ApiFailure : public std::exception {
public:
    explicit ApiFailure(ApiFailureKind kind) : m_kind(kind) { }

    static ApiFailure fromHttpFailure(
        const HttpFailure &failure, const std::optional<QString> &sentRequestId = std::nullopt);

    ApiFailureKind kind() const { return m_kind; }
    std::optional<int> statusCode() const { return m_statusCode; }
    std::optional<QString> message() const { return m_message; }
    std::optional<QString> code() const { return m_code; }
    std::optional<QString> requestId() const { return m_requestId; }
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    std::optional<QString> cause() const { return m_cause; }

    ApiFailure &withStatusCode(int status)
    {
        m_statusCode = status;
        return *this;
    }
    ApiFailure &withMessage(const QString &message)
    {
        m_message = message;
        return *this;
    }
    ApiFailure &withCode(const QString &code)
    {
        m_code = code;
        return *this;
    }
    ApiFailure &withRequestId(const QString &id)
    {
        m_requestId = id;
        return *this;
    }
    ApiFailure &withRetryAfter(std::chrono::seconds delay)
    {
        m_retryAfter = delay;
        return *this;
    }
    ApiFailure &withCause(const QString &cause)
    {
        m_cause = cause;
        return *this;
    }

    // "ApiFailure(kind, status, code, \"message\", req=id)" with the absent parts left out.
    QString toString() const;
    const char *what() const noexcept override;

    // Readers of the service's failure envelope, exposed for the tests and for callers that
    // classify a body they received some other way.
    static std::optional<QString> messageFrom(const QJsonValue &body);
    static std::optional<QString> codeFrom(const QJsonValue &body);
    static bool looksLikeMachineCode(const QString &text);
    static std::optional<std::chrono::seconds> retryAfterFrom(const QByteArray &headerValue);

private:
    ApiFailureKind m_kind;
    std::optional<int> m_statusCode;
    std::optional<QString> m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_requestId;
    std::optional<std::chrono::seconds> m_retryAfter;
    std::optional<QString> m_cause;
    mutable QByteArray m_what;
};

} // namespace vesk

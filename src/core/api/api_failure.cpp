/*
 * Turns a failed HTTP exchange into one ApiFailure. The transport's type and the status choose the
 * kind, then the body supplies message and code, and the headers supply request id and delay. Each
 * body or header reader returns nullopt when it finds nothing usable, so a strange answer leaves
 * fields absent and the failure still gets built. The readers keep no state and also work on a
 * body obtained elsewhere.
 */
#include "core/api/api_failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <limits>

namespace vesk {

QString apiFailureKindName(ApiFailureKind kind)
{
    switch (kind) {
    case ApiFailureKind::timeout: return QStringLiteral("timeout");
    case ApiFailureKind::network: return QStringLiteral("network");
    case ApiFailureKind::unauthorized: return QStringLiteral("unauthorized");
    case ApiFailureKind::notFound: return QStringLiteral("notFound");
    case ApiFailureKind::rateLimited: return QStringLiteral("rateLimited");
    case ApiFailureKind::malformed: return QStringLiteral("malformed");
    case ApiFailureKind::business: return QStringLiteral("business");
    case ApiFailureKind::server: return QStringLiteral("server");
    }
    // Reached only by a value outside the enumerators; toString() then prints an empty kind.
    return {};
}

namespace {

// Time-outs and connection errors are settled by type before any status is looked at; every other
// type falls through to the status.
ApiFailureKind kindFor(const HttpFailure &failure)
{
    using Type = HttpFailure::Type;
    switch (failure.type) {
    case Type::connectTimeout:
    case Type::sendTimeout:
    case Type::receiveTimeout: return ApiFailureKind::timeout;
    case Type::connectionError: return ApiFailureKind::network;
    default: break;
    }
    // Without a status nothing was answered, so a cancelled request also ends up as network.
    if (!failure.statusCode)
        return ApiFailureKind::network;
    const int status = *failure.statusCode;
    if (status == 401 || status == 403)
        return ApiFailureKind::unauthorized;
    if (status == 404)
        return ApiFailureKind::notFound;
    if (status == 429)
        return ApiFailureKind::rateLimited;
    // The ranges rely on the exact statuses above having returned already: 302 gives malformed,
    // 409 gives business, 503 gives server.
    if (status < 400)
        return ApiFailureKind::malformed;
    if (status < 500)
        return ApiFailureKind::business;
    return ApiFailureKind::server;
}

bool isNonBlankText(const QJsonValue &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

} // namespace

ApiFailure ApiFailure::fromHttpFailure(const HttpFailure &failure, const std::optional<QString> &sentRequestId)
{
    ApiFailure result(kindFor(failure));
    result.m_statusCode = failure.statusCode;
    // The body counts only when a status came with it; otherwise a null value makes both readers
    // return nullopt.
    const QJsonValue body = failure.statusCode ? failure.body : QJsonValue();
    result.m_message = messageFrom(body);
    result.m_code = codeFrom(body);
    // The id that was sent wins over the one in the response, which is only a fallback. Header
    // lookups use lower-case names because the map compares keys exactly.
    if (sentRequestId) {
        result.m_requestId = sentRequestId;
    } else if (failure.statusCode && failure.headers.contains("x-request-id")) {
        result.m_requestId = QString::fromLatin1(failure.headers.value("x-request-id"));
    }
    if (failure.statusCode && failure.headers.contains("retry-after"))
        result.m_retryAfter = retryAfterFrom(failure.headers.value("retry-after"));
    if (!failure.description.isEmpty())
        result.m_cause = failure.description;
    return result;
}

std::optional<QString> ApiFailure::messageFrom(const QJsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    // The first key holding non-blank text wins, so a blank "clientMessage" falls through to
    // "message". The text is returned untrimmed.
    for (const auto *key : {"clientMessage", "message", "detail"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (isNonBlankText(value))
            return value.toString();
    }
    // Recurses into a nested object: {"error":{"message":"Full"}} gives "Full". Once "error" is an
    // object its result is final, and "errors" is not tried even if it yields nothing.
    if (object.value(QLatin1String("error")).isObject())
        return messageFrom(object.value(QLatin1String("error")));
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (errors.isArray() && !errors.toArray().isEmpty() && errors.toArray().first().isObject())
        return messageFrom(errors.toArray().first());
    return std::nullopt;
}

std::optional<QString> ApiFailure::codeFrom(const QJsonValue &body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue meta = object.value(QLatin1String("meta"));
    if (meta.isObject() && isNonBlankText(meta.toObject().value(QLatin1String("errorCode"))))
        return meta.toObject().value(QLatin1String("errorCode")).toString();
    // Only the first entry of the list is consulted, and a numeric code is skipped because
    // isNonBlankText takes strings only.
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (errors.isArray() && !errors.toArray().isEmpty() && errors.toArray().first().isObject()) {
        const QJsonValue code = errors.toArray().first().toObject().value(QLatin1String("code"));
        if (isNonBlankText(code))
            return code.toString();
    }
    // A plain string here may be prose or a code, so only the code-like form is accepted.
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isString() && looksLikeMachineCode(error.toString()))
        return error.toString();
    return std::nullopt;
}

bool ApiFailure::looksLikeMachineCode(const QString &text)
{
    // The underscore is required as well as the character set: "invalid_grant" passes, while
    // "unauthorized" and "Bad request" do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+$"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed.contains(QLatin1Char('_')) && pattern.match(trimmed).hasMatch();
}

// Reads whole seconds with an optional sign: "120" gives 120 s. An HTTP date fails at its first
// letter and gives nullopt, as does an empty value or a lone sign.
std::optional<std::chrono::seconds> ApiFailure::retryAfterFrom(const QByteArray &headerValue)
{
    const QByteArray text = headerValue.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == '+' || text.at(at) == '-'))
        negative = text.at(at++) == '-';
    if (at == text.size())
        return std::nullopt;
    // Saturate instead of wrapping: an absurdly long number still means "wait a long time".
    constexpr qint64 cap = std::numeric_limits<int>::max();
    qint64 seconds = 0;
    for (; at < text.size(); ++at) {
        const char c = text.at(at);
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at every digit keeps the product far inside qint64: "9999999999" stops at
        // 2147483647, and further digits leave it there.
        seconds = std::min(cap, seconds * 10 + (c - '0'));
    }
    // "-0" still counts as zero; any other negative delay is dropped.
    if (negative && seconds != 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

QString ApiFailure::toString() const
{
    QString text = QStringLiteral("ApiFailure(") + apiFailureKindName(m_kind);
    if (m_statusCode)
        text += QStringLiteral(", ") + QString::number(*m_statusCode);
    if (m_code)
        text += QStringLiteral(", ") + *m_code;
    if (m_message)
        text += QStringLiteral(", \"") + *m_message + QLatin1Char('"');
    if (m_requestId)
        text += QStringLiteral(", req=") + *m_requestId;
    return text + QLatin1Char(')');
}

const char *ApiFailure::what() const noexcept
{
    // The bytes are kept in a member so that the returned pointer outlives this call; the next
    // what() on the same object rebuilds them, so don't hold on to an earlier pointer.
    m_what = toString().toUtf8();
    return m_what.constData();
}

} // namespace vesk

/*
 * Creates, exchanges and revokes app tokens over HTTP. Each call builds its request first, awaits
 * the shared client, then reads the answer through a fromJson that accepts the fields at the top
 * level or under "data". HTTP errors from create and revoke reach the caller as they are, while
 * exchange turns them into three exceptions: rejected, denied by policy, or unavailable.
 */
#include "core/auth/app_token_client.h"

#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/http_client.h"
#include "core/api/json_read.h"

#include <QJsonObject>

namespace vesk {

namespace {

// The object under "data" when there is one, else the answer itself.
QJsonObject payloadOf(const QJsonValue &answer)
{
    // An answer that is not an object becomes an empty one here, so the failure shows up later as
    // a missing required field.
    const QJsonObject object = answer.toObject();
    const QJsonValue data = object.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : object;
}

QString requiredText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Only the type is checked: an empty string passes, while null or a number throws.
    if (!value.isString())
        throw ApiFailure(ApiFailureKind::malformed).withCause(QStringLiteral("missing \"%1\"").arg(key));
    return value.toString();
}

// A value of another type counts as absent instead of failing the whole answer.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

HttpRequest jsonRequest(const QByteArray &method, const QString &url, const QJsonObject &body)
{
    HttpRequest request;
    request.method = method;
    request.path = url;
    request.setJsonBody(body);
    return request;
}

} // namespace

CreatedAppToken CreatedAppToken::fromJson(const QJsonValue &answer)
{
    const QJsonObject payload = payloadOf(answer);
    CreatedAppToken created;
    created.id = requiredText(payload, QLatin1String("id"));
    created.deviceName = requiredText(payload, QLatin1String("deviceName"));
    created.token = requiredText(payload, QLatin1String("token"));
    created.scopes = optionalString(payload, QLatin1String("scopes"));
    created.createdAt = json::instant(payload, QLatin1String("createdAt"));
    created.expiresAt = json::instant(payload, QLatin1String("expiresAt"));
    return created;
}

WorkspaceAccessToken WorkspaceAccessToken::fromJson(const QJsonValue &answer)
{
    const QJsonObject payload = payloadOf(answer);
    WorkspaceAccessToken token;
    // These keys use underscores, unlike the camel-case ones of CreatedAppToken.
    token.accessToken = requiredText(payload, QLatin1String("access_token"));
    token.tokenType = optionalString(payload, QLatin1String("token_type"));
    token.expiresIn = json::truncatedNumber(payload, QLatin1String("expires_in"));
    return token;
}

// m_what is built from m_message because the parameter has already been moved from; m_message must
// therefore stay declared before m_what. The result reads like "AppTokenRejectedException: App
// Token refuse par identity-service".
AuthFlowException::AuthFlowException(const char *typeName, QString message)
    : m_message(std::move(message)), m_what(QByteArray(typeName) + ": " + m_message.toUtf8())
{
}

AppTokenRejectedException::AppTokenRejectedException()
    : AuthFlowException("AppTokenRejectedException", QStringLiteral("App Token refuse par identity-service"))
{
}

// The server's own message is preferred; the French default is used only when none was given.
AppTokenPolicyDeniedException::AppTokenPolicyDeniedException(QString error, const std::optional<QString> &message)
    : AuthFlowException("AppTokenPolicyDeniedException",
        message.value_or(QStringLiteral("Echange App Token refuse par la politique d'acces"))),
      m_error(std::move(error))
{
}

AppTokenExchangeUnavailableException::AppTokenExchangeUnavailableException(std::optional<int> statusCode)
    : AuthFlowException(
        "AppTokenExchangeUnavailableException", QStringLiteral("Echange App Token momentanement indisponible")),
      m_statusCode(statusCode)
{
}

QCoro::Task<CreatedAppToken> AppTokenClient::create()
{
    // Built outside the co_await: g++ 12 cannot keep a string literal alive across it.
    HttpRequest request = jsonRequest("POST", m_origin + QStringLiteral("/api/v1/users/me/app-tokens"),
        QJsonObject{{QStringLiteral("deviceName"), kDeviceName}});
    const HttpResponse response = co_await m_http.send(std::move(request));
    co_return CreatedAppToken::fromJson(response.body);
}

QCoro::Task<WorkspaceAccessToken> AppTokenClient::exchange(QString appToken)
{
    // Exactly one of the two is set after the try. Only HttpError is caught, so any other
    // exception from the send leaves this coroutine unchanged.
    std::optional<HttpResponse> answered;
    std::optional<HttpError> failed;
    HttpRequest request = jsonRequest("POST", m_origin + QStringLiteral("/api/v1/auth/app-token/exchange"),
        QJsonObject{{QStringLiteral("app_token"), appToken}});
    try {
        answered = co_await m_http.send(std::move(request));
    } catch (const HttpError &error) {
        failed = error;
    }
    if (answered) {
        // A successful status with no content yields no token, so it counts as unavailable,
        // without a status code. Content lacking "access_token" throws ApiFailure from fromJson
        // instead, which is none of the three exchange exceptions.
        if (answered->body.isNull() || answered->rawBody.trimmed().isEmpty())
            throw AppTokenExchangeUnavailableException(std::nullopt);
        co_return WorkspaceAccessToken::fromJson(answered->body);
    }
    // Empty when the failure carries no status; the comparisons below are then false and the
    // exchange ends as unavailable.
    const std::optional<int> status = failed->failure.statusCode;
    if (status == 401)
        throw AppTokenRejectedException();
    // A 403 alone does not mean a policy refusal: the body must name one of the two known errors.
    // Any other 403, including one whose body is not an object, falls through to unavailable with
    // status 403.
    if (status == 403) {
        const QJsonObject body = failed->failure.body.toObject();
        const QJsonValue error = body.value(QLatin1String("error"));
        if (error == QJsonValue(QStringLiteral("access_policy_denied"))
            || error == QJsonValue(QStringLiteral("mfa_enrollment_required"))) {
            const QJsonValue message = body.value(QLatin1String("message"));
            throw AppTokenPolicyDeniedException(
                error.toString(), message.isString() ? std::optional<QString>(message.toString()) : std::nullopt);
        }
    }
    // A 503, for example, arrives here and is passed on, so the caller can still read the status.
    throw AppTokenExchangeUnavailableException(status);
}

QCoro::Task<> AppTokenClient::revoke(QString id)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = m_origin + apiPath(u"/api/v1/users/me/app-tokens/%1", {id});
    // The answer is ignored: returning normally means the send did not throw.
    co_await m_http.send(std::move(request));
}

} // namespace vesk

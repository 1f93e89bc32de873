/*
 * Renews the access token by one of two routes: the session's refresh token or, when there is
 * none, the device app token. refresh() passes through the single flight to renouveler, which
 * sends the request and sorts the outcome. A usable answer opens the session, a final refusal goes
 * to abandonner, which hands the closing to the deferral, and the remaining HTTP failures change
 * nothing.
 */
#include "core/auth/identity_token_refresher.h"

#include "core/api/client_identity.h"
#include "core/api/json_read.h"
#include "core/auth/device_provisioning.h"
#include "core/auth/session.h"
#include "core/auth/session_close_deferral.h"

#include <QJsonObject>

namespace vesk {

IdentityTokenRefresher::IdentityTokenRefresher(Session &session, SessionCloseDeferral &deferral,
    DeviceAppTokenStore &deviceTokens, AppTokenClient *appTokens, const QString &identityBaseUrl)
    : m_session(session),
      m_deferral(deferral),
      m_deviceTokens(deviceTokens),
      m_appTokens(appTokens),
      m_http(identityBaseUrl, ClientIdentity::bareClientOptions(std::chrono::seconds(2), std::chrono::seconds(10)))
{
}

QCoro::Task<bool> IdentityTokenRefresher::refresh()
{
    return m_enCours.run([this] { return renouveler(); });
}

bool IdentityTokenRefresher::estUnVerdict(const HttpError &failure)
{
    const std::optional<int> status = failure.failure.statusCode;
    // An absent status equals neither 401 nor 400, so a failure without an HTTP answer is never a
    // verdict.
    if (status == 401)
        return true;
    if (status != 400 || !failure.failure.body.isObject())
        return false;
    const QJsonObject body = failure.failure.body.toObject();
    // "errorCode" is consulted when "error" is missing or null; any other "error" hides it. For
    // example {"error": "invalid_grant"} is a verdict, {"error": "invalid_request"} is not, and
    // {"errorCode": "TOKEN_EXPIRED"} is one once lowercased.
    QJsonValue reason = body.value(QLatin1String("error"));
    if (reason.isUndefined() || reason.isNull())
        reason = body.value(QLatin1String("errorCode"));
    const QString text = json::anyText(reason).toLower();
    return text.contains(QLatin1String("token")) || text.contains(QLatin1String("grant"));
}

QCoro::Task<bool> IdentityTokenRefresher::renouveler()
{
    const std::optional<QString> refreshToken = m_session.refreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return co_await openSessionFromDevice(m_session, m_deviceTokens, m_appTokens, false);

    // An answer that arrives after a sign-out belongs to the member who left: it neither opens
    // nor closes anything.
    const quint64 generation = m_session.generation();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/refresh");
    request.setJsonBody(QJsonObject{{QStringLiteral("refresh_token"), *refreshToken}});
    std::optional<HttpResponse> answer;
    // The verdict is carried out of the handler because abandonner has to be awaited, and because
    // the generation must be compared before anything is closed.
    bool verdict = false;
    try {
        answer = co_await m_http.send(std::move(request));
    } catch (const HttpError &failure) {
        verdict = estUnVerdict(failure);
    }
    if (m_session.generation() != generation)
        co_return false;
    if (verdict)
        co_return co_await abandonner();
    if (!answer)
        co_return false;

    // A body that is not an object reads as an empty one, so it stops at the access token test and
    // the session is left as it was.
    const QJsonObject body = answer->body.toObject();
    const QJsonValue accessToken = body.value(QLatin1String("access_token"));
    if (!accessToken.isString() || accessToken.toString().isEmpty())
        co_return false;
    // The service may answer without a new refresh token; a missing or empty one is passed to
    // openWith as nullopt, not as an empty text.
    const QJsonValue rotated = body.value(QLatin1String("refresh_token"));
    const std::optional<QString> next = rotated.isString() && !rotated.toString().isEmpty()
        ? std::optional<QString>(rotated.toString())
        : std::nullopt;
    co_return m_session.openWith(accessToken.toString(), next);
}

QCoro::Task<bool> IdentityTokenRefresher::abandonner()
{
    // The closing may run after this coroutine has ended, so the action captures the session's
    // address by value and does not depend on the refresher. The session must still exist when it
    // runs.
    Session *session = &m_session;
    SessionCloseDeferral::Action close = [session]() -> QCoro::Task<> {
        session->close();
        co_return;
    };
    co_await m_deferral.demander(std::move(close));
    // False whether the closing has run or is postponed, since no new token was obtained.
    co_return false;
}

} // namespace vesk

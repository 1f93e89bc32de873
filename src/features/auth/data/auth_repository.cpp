/*
 * Posts the sign-in form to the identity service and turns its answer into credentials, refusing
 * an answer without an access token.
 */
#include "features/auth/data/auth_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"

#include <QJsonObject>

namespace vesk {

QCoro::Task<AuthCredentials> RemoteAuthRepository::login(
    const QString &email, const QString &password, const QString &code)
{
    // The reference parameters are read only before the wait below, so they need not outlive it.
    QJsonObject body{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password}};
    const QString trimmedCode = code.trimmed();
    // The field is left out, not sent empty, when no code was typed.
    if (!trimmedCode.isEmpty())
        body.insert(QStringLiteral("mfaCode"), trimmedCode);
    const QJsonObject answer = co_await m_client.postJson(QStringLiteral("/auth/login"), body);
    const QString accessToken = json::text(answer, QLatin1String("access_token"));
    if (accessToken.isEmpty())
        throw ApiFailure(ApiFailureKind::malformed);
    const QString refreshToken = json::text(answer, QLatin1String("refresh_token"));
    co_return AuthCredentials{
        accessToken, refreshToken.isEmpty() ? std::nullopt : std::optional<QString>(refreshToken)};
}

} // namespace vesk

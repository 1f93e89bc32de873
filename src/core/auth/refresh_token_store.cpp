#include "core/auth/refresh_token_store.h"

#include "core/auth/auth_log.h"
#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

#include <QStringDecoder>

namespace vesk {

bool SecureRefreshTokenStore::estJwtHs512(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    QByteArray header = parts.first().toLatin1();
    while (header.size() % 4 != 0)
        header += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        header, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    return !utf8.hasError() && text.contains(QLatin1String("HS512"));
}

QCoro::Task<std::optional<QString>> SecureRefreshTokenStore::lire()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(secure_keys::refreshToken);
    } catch (const StorageFailure &) {
        co_return std::nullopt; // logged by the store; the session cannot be resumed from it
    }
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    if (estJwtHs512(*stored)) {
        try {
            co_await m_store.remove(secure_keys::refreshToken);
        } catch (const StorageFailure &) {
        }
        co_return std::nullopt;
    }
    co_return stored;
}

QCoro::Task<> SecureRefreshTokenStore::ecrire(QString token)
{
    try {
        co_await m_store.write(secure_keys::refreshToken, token);
    } catch (const StorageFailure &failure) {
        authLog(QStringLiteral("jeton de renouvellement NON persiste (%1) : la session ne survivra pas au redemarrage")
                    .arg(failure.reason()));
    }
}

QCoro::Task<> SecureRefreshTokenStore::effacer()
{
    try {
        co_await m_store.remove(secure_keys::refreshToken);
    } catch (const StorageFailure &) {
        // Logged by the store.
    }
}

} // namespace vesk

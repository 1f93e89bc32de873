/*
 * Keeps the refresh token in a secure store entry and screens it on reading. A stored token whose
 * JWT header mentions HS512 is erased and reported as absent, so the caller goes on as if none had
 * been saved.
 */
#include "core/auth/refresh_token_store.h"

#include "core/platform/secure_store.h"

#include <QStringDecoder>

namespace vesk {

SecureRefreshTokenStore::SecureRefreshTokenStore(PlatformSecureStore &store)
    : m_entry(store, secure_keys::refreshToken,
        QStringLiteral("jeton de renouvellement NON persiste (%1) : la session ne survivra pas au redemarrage"))
{
}

bool SecureRefreshTokenStore::estJwtHs512(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    QByteArray header = parts.first().toLatin1();
    // JWT parts come without base64 padding: a header of 22 characters gets two "=", one of 20
    // gets none.
    while (header.size() % 4 != 0)
        header += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        header, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion to QString does the decoding, so hasError has to be asked after it. A header
    // that is not valid UTF-8 does not count as HS512.
    const QString text = utf8(*decoded);
    return !utf8.hasError() && text.contains(QLatin1String("HS512"));
}

QCoro::Task<std::optional<QString>> SecureRefreshTokenStore::lire()
{
    const std::optional<QString> stored = co_await m_entry.read();
    if (stored && estJwtHs512(*stored)) {
        co_await m_entry.remove();
        co_return std::nullopt;
    }
    co_return stored;
}

QCoro::Task<> SecureRefreshTokenStore::ecrire(QString token)
{
    co_await m_entry.write(std::move(token));
}

QCoro::Task<> SecureRefreshTokenStore::effacer()
{
    co_await m_entry.remove();
}

} // namespace vesk

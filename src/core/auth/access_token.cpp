/*
 * Reads the claims from the second dot-separated part of a token: base64url, then UTF-8, then a
 * JSON object. A failure at any of these steps, a missing user or an expiry out of range gives
 * nothing rather than a partly filled token. Expiry is not judged while parsing, so callers ask
 * isExpired or isExpiredAt afterwards.
 */
#include "core/auth/access_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cmath>

namespace vesk {

namespace {

// Keys are tried in order and the first usable one wins. Trimming serves the blank test only: "
// Ana " is returned with its spaces.
std::optional<QString> firstNonBlank(const QJsonObject &claims, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = claims.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}

} // namespace

std::optional<AccessToken> AccessToken::parse(const QString &raw)
{
    if (raw.isEmpty())
        return std::nullopt;
    const QStringList parts = raw.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;

    // Tokens usually omit the padding, so it is put back: 10 characters gain two '=' to make 12.
    QByteArray payload = parts.at(1).toLatin1();
    while (payload.size() % 4 != 0)
        payload += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Decoded separately so that invalid UTF-8 rejects the token instead of turning into
    // replacement characters inside a name or id.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject claims = document.object();

    AccessToken token;
    token.raw = raw;
    const auto user = firstNonBlank(claims, {"sub", "user_id", "uid"});
    if (!user)
        return std::nullopt;
    token.userId = *user;
    token.workspaceId = firstNonBlank(claims, {"workspace_id", "tenant_id", "tid"});
    token.name = firstNonBlank(claims, {"name", "preferred_username"});
    token.isGuest = claims.value(QLatin1String("scope")) == QJsonValue(QStringLiteral("guest"))
        || claims.value(QLatin1String("iss")) == QJsonValue(QStringLiteral("quenordrive-vesk-guest"));

    const QJsonValue exp = claims.value(QLatin1String("exp"));
    if (exp.isDouble()) {
        // Fractions are dropped towards zero: 1700000000.9 becomes 1700000000.
        const double seconds = std::trunc(exp.toDouble());
        // Beyond the years a date can hold, the token is unreadable.
        constexpr double limit = 253402300799.0; // 9999-12-31T23:59:59Z
        if (!std::isfinite(seconds) || seconds > limit || seconds < -62135596800.0)
            return std::nullopt;
        token.expiresAt = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).toLocalTime();
    }
    return token;
}

bool AccessToken::isExpired() const
{
    return isExpiredAt(QDateTime::currentDateTime());
}

bool AccessToken::isExpiredAt(const QDateTime &now) const
{
    // The expiry instant itself counts as expired: a token ending at 12:00:00 is refused at
    // 12:00:00.
    return expiresAt && !(now < *expiresAt);
}

} // namespace vesk

#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace vesk::test {

// An unsigned token with the given claims, as the service's tokens look to the client.
inline QString makeToken(const QJsonObject &claims, const QByteArray &signature = "sig")
{
    const auto encode = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' + signature);
}

// A member's token for `userId`, valid for an hour unless `expiresInSeconds` says otherwise.
inline QString memberToken(const QString &userId, qint64 expiresInSeconds = 3600)
{
    return makeToken(QJsonObject{{QStringLiteral("sub"), userId},
        {QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + expiresInSeconds)}});
}

} // namespace vesk::test

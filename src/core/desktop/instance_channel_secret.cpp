/*
 * Makes, stores and applies the secret that keys the channel's message codes. Loading passes the
 * stored text through tryDecode and, if asked to, falls back to a generated secret; construction
 * itself refuses fewer than 16 bytes. The encoded form serves storage, equality and hashing alike,
 * so equal secrets have equal hashes.
 */
#include "core/desktop/instance_channel_secret.h"

#include "core/platform/secret_text_store.h"

#include <QHashFunctions>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace vesk {

ArgumentError::ArgumentError(QString argumentName, const QString &message)
    : std::invalid_argument(message.toStdString()), m_argumentName(std::move(argumentName))
{
}

InstanceChannelSecret::InstanceChannelSecret(QByteArray bytes) : m_bytes(std::move(bytes))
{
    // Checks the member, since the parameter has been moved from.
    if (m_bytes.size() < kMinimumBytes)
        throw ArgumentError(QStringLiteral("bytes"), QStringLiteral("secret trop court (minimum 16 octets)"));
}

InstanceChannelSecret InstanceChannelSecret::generate()
{
    QByteArray bytes(kGeneratedBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return InstanceChannelSecret(bytes);
}

std::optional<InstanceChannelSecret> InstanceChannelSecret::tryDecode(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QByteArray normalized = text->trimmed().toLatin1();
    // Brings the standard alphabet to the URL one, the only one the decoder below is told to
    // accept.
    normalized.replace('+', '-').replace('/', '_');
    while (normalized.endsWith('='))
        normalized.chop(1);
    // One character carries 6 bits, less than a byte, so no encoding leaves a single character
    // over.
    if (normalized.size() % 4 == 1)
        return std::nullopt;
    // Padding is put back to a multiple of four: 32 bytes are stored as 43 characters and get one
    // '=', 16 bytes as 22 and get two.
    while (normalized.size() % 4 != 0)
        normalized.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        normalized, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Tested here so that a short stored text gives nothing instead of making the constructor
    // throw.
    if (!decoded || decoded.decoded.size() < kMinimumBytes)
        return std::nullopt;
    return InstanceChannelSecret(decoded.decoded);
}

// The store is used by reference across both waits, so the caller must keep it alive until the
// task ends.
QCoro::Task<std::optional<InstanceChannelSecret>> InstanceChannelSecret::load(SecretTextStore &store, bool create)
{
    std::optional<QString> stored;
    try {
        stored = co_await store.readSecret(kStorageKey);
    } catch (...) {
        stored.reset();
    }
    if (auto secret = tryDecode(stored))
        co_return secret;
    if (!create)
        co_return std::nullopt;
    // Also reached when a text is stored but unusable; the write then replaces it under the same
    // key.
    const InstanceChannelSecret fresh = generate();
    try {
        co_await store.writeSecret(kStorageKey, fresh.encoded());
    } catch (...) {
        // The secret still serves this run; the next start makes another.
    }
    co_return std::optional<InstanceChannelSecret>(fresh);
}

QString InstanceChannelSecret::encoded() const
{
    return QString::fromLatin1(m_bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString InstanceChannelSecret::mac(const QString &text) const
{
    // The message comes first and the key second; the 32-byte result gives 64 hex characters.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), m_bytes, QCryptographicHash::Sha256).toHex());
}

size_t qHash(const InstanceChannelSecret &secret, size_t seed)
{
    return qHash(secret.encoded(), seed);
}

} // namespace vesk

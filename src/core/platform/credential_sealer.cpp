/*
 * Encrypts and decrypts small byte strings with one symmetric key. Both seal and open first ask
 * key() for it; that returns the cached m_key or, behind the gate, fetches it from the secure
 * store, where it is kept as base64 text. Only the sealing path may create a key. The cached copy
 * lives until the sealer is destroyed.
 */
#include "core/platform/credential_sealer.h"

#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

#include <sodium.h>

namespace vesk {

namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kMacSize = crypto_secretbox_MACBYTES;

// Empty stands for bad base64 and for a wrong length alike, so key() treats such an entry as if
// none were stored.
QByteArray decodeKey(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeySize)
        return {};
    return *decoded;
}

void wipe(QByteArray &bytes)
{
    // data() detaches first, so wiping an array that still shares its buffer with m_key leaves
    // m_key intact.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

} // namespace

SecretBoxSealer::SecretBoxSealer(PlatformSecureStore &keys, QString keyName)
    : m_keys(keys), m_keyName(keyName.isEmpty() ? secure_keys::deviceCredentialKey : std::move(keyName))
{
    // A repeated call returns 1, not an error, so several sealers can exist.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
}

SecretBoxSealer::~SecretBoxSealer()
{
    forgetKey();
}

void SecretBoxSealer::forgetKey()
{
    wipe(m_key);
}

QCoro::Task<QByteArray> SecretBoxSealer::key(bool create)
{
    // Held across the awaits below, so a caller that waited finds m_key already filled.
    const auto turn = co_await m_keyGate.enter();
    if (!m_key.isEmpty())
        co_return QByteArray(m_key);
    // A read failure passes on as it is: the key may well exist.
    const std::optional<QString> stored = co_await m_keys.read(m_keyName);
    QByteArray found = stored ? decodeKey(*stored) : QByteArray();
    if (found.isEmpty()) {
        // Opening must not make a key: a fresh one could not open anything sealed earlier.
        if (!create)
            throw StorageFailure(QStringLiteral("no device credential key"));
        // Nothing usable is stored, so nothing sealed before can be opened anyway.
        found = QByteArray(kKeySize, Qt::Uninitialized);
        randombytes_buf(found.data(), size_t(found.size()));
        QByteArray encoded = found.toBase64();
        // The key is cached only after the store has accepted it; otherwise data could be sealed
        // under a key that is lost at exit.
        try {
            co_await m_keys.write(m_keyName, QString::fromLatin1(encoded));
        } catch (...) {
            wipe(encoded);
            wipe(found);
            throw;
        }
        wipe(encoded);
    }
    m_key = found;
    wipe(found);
    co_return QByteArray(m_key);
}

QCoro::Task<QByteArray> SecretBoxSealer::seal(QByteArray plain)
{
    QByteArray secret = co_await key(true);
    // 10 plain bytes give 24 + 16 + 10 = 50 sealed bytes.
    QByteArray sealed(kNonceSize + kMacSize + plain.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    // A new random nonce for each seal, since secretbox must not see the same nonce twice under
    // one key.
    randombytes_buf(out, kNonceSize);
    crypto_secretbox_easy(out + kNonceSize, reinterpret_cast<const unsigned char *>(plain.constData()),
        quint64(plain.size()), out, reinterpret_cast<const unsigned char *>(secret.constData()));
    wipe(secret);
    co_return sealed;
}

QCoro::Task<QByteArray> SecretBoxSealer::open(QByteArray sealed)
{
    // Also keeps the size computed for plain from going negative; exactly 40 bytes is valid and
    // opens to an empty value.
    if (sealed.size() < kNonceSize + kMacSize)
        throw StorageFailure(QStringLiteral("Protection : ouverture a échoué (donnée tronquée)"));
    QByteArray secret = co_await key(false);
    QByteArray plain(sealed.size() - kNonceSize - kMacSize, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The authentication tag is checked before anything is decrypted, so altered bytes fail here
    // instead of giving garbage.
    const int result = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), in + kNonceSize,
        quint64(sealed.size() - kNonceSize), in, reinterpret_cast<const unsigned char *>(secret.constData()));
    wipe(secret);
    if (result != 0) {
        wipe(plain);
        throw StorageFailure(QStringLiteral("Protection : ouverture a échoué (clé autre ou donnée altérée)"));
    }
    co_return plain;
}

} // namespace vesk

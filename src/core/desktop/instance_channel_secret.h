#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace vesk {

class SecretTextStore;

// A constructor or factory was given an unusable argument; `argumentName` names it.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(QString argumentName, const QString &message);
    [[nodiscard]] QString argumentName() const { return m_argumentName; }

private:
    QString m_argumentName;
};

// The per-user random secret that both ends of the single-instance channel prove they know.
// Stored in the secure store in its text form (base64url without padding). Never logged.
class InstanceChannelSecret {
public:
    static constexpr qsizetype kMinimumBytes = 16;
    static constexpr qsizetype kGeneratedBytes = 32;
    static inline const QString kStorageKey = QStringLiteral("quenorvesk.instance.channel_secret");

    // Throws ArgumentError ("bytes") for fewer than 16 bytes.
    explicit InstanceChannelSecret(QByteArray bytes);

    // 32 bytes from the system's secure random source.
    static InstanceChannelSecret generate();
    // Nothing for a missing, empty, undecodable or too short text. Accepts either base64
    // alphabet, with or without padding.
    static std::optional<InstanceChannelSecret> tryDecode(const std::optional<QString> &text);
    // Reads the stored secret; a failing read counts as no value. Without `create`, nothing
    // when no usable secret is stored; with it, a new secret is generated and stored (a failing
    // write is ignored) and returned.
    static QCoro::Task<std::optional<InstanceChannelSecret>> load(SecretTextStore &store, bool create);

    [[nodiscard]] QString encoded() const;
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    // HMAC-SHA256 keyed with the secret over the UTF-8 bytes of `text`, in lower-case hex.
    [[nodiscard]] QString mac(const QString &text) const;

    friend bool operator==(const InstanceChannelSecret &a, const InstanceChannelSecret &b)
    {
        return a.encoded() == b.encoded();
    }

private:
    QByteArray m_bytes;
};

size_t qHash(const InstanceChannelSecret &secret, size_t seed = 0);

} // namespace vesk

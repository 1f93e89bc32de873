#pragma once

#include "core/platform/secure_store.h"

namespace vesk {

// The secure store of a Linux desktop: the Secret Service (gnome-keyring, KWallet's bridge)
// through QtKeychain, whose jobs run on a thread of their own, entries filed under one service
// name. Never falls back to plain files: without a running, unlocked keyring every call fails
// (and says so).
class SecretServiceStore final : public PlatformSecureStore {
public:
    static inline const QString kServiceName = QStringLiteral("quenorvesk");

    explicit SecretServiceStore(QString serviceName = kServiceName) : m_serviceName(std::move(serviceName)) { }

    // Starts reading `key` on the keychain's thread, while this thread does other work; the
    // process's first read of it then takes what was read. Only an item of the unlocked keyring
    // is read ahead.
    void readAhead(const QString &key);

protected:
    QCoro::Task<std::optional<QString>> readFromPlatform(QString key) override;
    QCoro::Task<> writeToPlatform(QString key, QString value) override;
    QCoro::Task<> removeFromPlatform(QString key) override;

private:
    QString m_serviceName;
};

} // namespace vesk

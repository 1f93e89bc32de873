#pragma once

#include <QDBusMessage>
#include <QString>
#include <optional>

namespace vesk {

inline constexpr int kSecretCallTimeoutMs = 5000;

// A Secret Service search for the items the keychain files under `service` and `key`, by their
// attributes alone: a search opens no session, so it needs neither the key exchange nor libsecret.
QDBusMessage secretItemSearch(const QString &service, const QString &key);

// What a search's reply lists, unlocked and locked. Nothing when the service did not answer as
// the Secret Service does.
struct SecretItemsListed {
    bool unlocked = false;
    bool locked = false;
};
std::optional<SecretItemsListed> secretItemsListed(const QDBusMessage &reply);

} // namespace vesk

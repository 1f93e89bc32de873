#include "core/platform/secret_service_store.h"

#include "core/async/completion.h"
#include "core/platform/keychain_thread.h"
#include "core/platform/secret_item_search.h"
#include "core/platform/storage_failure.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vesk {

namespace {

StorageFailure failureOf(int error, const QString &errorString)
{
    const QString detail = errorString.isEmpty() ? QStringLiteral("code %1").arg(error)
                                                 : QStringLiteral("%1 (code %2)").arg(errorString).arg(error);
    return StorageFailure(QStringLiteral("Secret Service: ") + detail);
}

// The keychain's thread went away while a job waited on it: the process is ending.
StorageFailure keychainGoneFailure()
{
    return StorageFailure(QStringLiteral("Secret Service: the keychain's thread has ended"));
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// The Secret Service hides the items of a locked collection: looking one up there finds nothing,
// and deleting it deletes nothing, without an error. "Not found" is believed only when the default collection,
// where ours are kept, is not locked; when that cannot be told, it is believed as before.
QCoro::Task<bool> defaultCollectionLocked()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage alias = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage found = co_await bus.asyncCall(alias, kSecretCallTimeoutMs);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        co_return false;
    const QString collection = found.arguments().constFirst().value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == QLatin1String("/"))
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kSecrets, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage locked = co_await bus.asyncCall(get, kSecretCallTimeoutMs);
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().isEmpty())
        co_return false;
    co_return locked.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// Whether the service may hold an item for the key, asked by its attributes alone (most of the
// keyring's cost at a first start, where nothing is stored, is the library and the session a
// lookup needs). False only when the service answered and listed no item, unlocked or locked; any
// other answer leaves the question to the lookup.
QCoro::Task<bool> serviceMayHoldItem(QString service, QString key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusPendingCall pending = bus.asyncCall(secretItemSearch(service, key), kSecretCallTimeoutMs);
    const QDBusMessage found = co_await pending;
    const std::optional<SecretItemsListed> listed = secretItemsListed(found);
    co_return !listed || listed->unlocked || listed->locked;
}

// In a KDE session the keychain may keep its items in KWallet itself, which the Secret Service
// need not list: there every read goes to the keychain's own look-up.
bool keychainMayBypassSecretService()
{
    const auto names = [](const char *variable) { return qgetenv(variable).toLower().contains("kde"); };
    return names("XDG_CURRENT_DESKTOP") || names("DESKTOP_SESSION") || qEnvironmentVariableIsSet("KDE_FULL_SESSION");
}

StorageFailure lockedFailure()
{
    return StorageFailure(QStringLiteral("Secret Service: the keyring is locked"));
}

} // namespace

void SecretServiceStore::readAhead(const QString &key)
{
    // Where the keychain may bypass the Secret Service, its search tells nothing of the items.
    if (!keychainMayBypassSecretService())
        KeychainThread::shared().readAhead(m_serviceName, key);
}

QCoro::Task<std::optional<QString>> SecretServiceStore::readFromPlatform(QString key)
{
    QCoro::Task<std::optional<KeychainAnswer>> ahead = KeychainThread::shared().takeReadAhead(m_serviceName, key);
    std::optional<KeychainAnswer> read = co_await std::move(ahead);
    if (!read) {
        static const bool lookUpOnly = keychainMayBypassSecretService();
        if (!lookUpOnly) {
            QCoro::Task<bool> search = serviceMayHoldItem(m_serviceName, key);
            if (!co_await std::move(search)) {
                if (co_await defaultCollectionLocked())
                    throw lockedFailure();
                co_return std::nullopt;
            }
        }
        QCoro::Task<std::optional<KeychainAnswer>> lookUp
            = KeychainThread::shared().run(KeychainThread::Job::Read, m_serviceName, key);
        read = co_await std::move(lookUp);
        if (!read)
            throw keychainGoneFailure();
    }
    if (read->error == QKeychain::EntryNotFound) {
        if (co_await defaultCollectionLocked())
            throw lockedFailure();
        co_return std::nullopt;
    }
    if (read->error != QKeychain::NoError)
        throw failureOf(read->error, read->errorString);
    co_return read->text;
}

QCoro::Task<> SecretServiceStore::writeToPlatform(QString key, QString value)
{
    KeychainThread::shared().dropReadAhead(m_serviceName, key);
    QCoro::Task<std::optional<KeychainAnswer>> write
        = KeychainThread::shared().run(KeychainThread::Job::Write, m_serviceName, key, value);
    const std::optional<KeychainAnswer> written = co_await std::move(write);
    if (!written)
        throw keychainGoneFailure();
    if (written->error != QKeychain::NoError)
        throw failureOf(written->error, written->errorString);
}

QCoro::Task<> SecretServiceStore::removeFromPlatform(QString key)
{
    KeychainThread::shared().dropReadAhead(m_serviceName, key);
    QCoro::Task<std::optional<KeychainAnswer>> remove
        = KeychainThread::shared().run(KeychainThread::Job::Remove, m_serviceName, key);
    const std::optional<KeychainAnswer> removed = co_await std::move(remove);
    if (!removed)
        throw keychainGoneFailure();
    if (removed->error != QKeychain::NoError && removed->error != QKeychain::EntryNotFound)
        throw failureOf(removed->error, removed->errorString);
    // A locked collection reports a removal that removed nothing as done.
    if (co_await defaultCollectionLocked())
        throw lockedFailure();
}

} // namespace vesk

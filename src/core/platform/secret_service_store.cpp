#include "core/platform/secret_service_store.h"

#include "core/platform/keychain_thread.h"
#include "core/platform/secret_item_search.h"
#include "core/platform/storage_failure.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <qt6keychain/keychain.h>

namespace vesk {

namespace {

StorageFailure failureOf(int error, const QString &errorString)
{
    const QString detail = errorString.isEmpty() ? QStringLiteral("code %1").arg(error)
                                                 : QStringLiteral("%1 (code %2)").arg(errorString).arg(error);
    return StorageFailure(QStringLiteral("Secret Service: ") + detail);
}

// Runs one job on the keychain's thread and waits for its answer. None comes when that thread
// went away meanwhile: the process is ending.
QCoro::Task<KeychainAnswer> runJob(KeychainThread::Job job, QString service, QString key, QString text = {})
{
    QCoro::Task<std::optional<KeychainAnswer>> run = KeychainThread::shared().run(job, service, key, text);
    const std::optional<KeychainAnswer> answer = co_await std::move(run);
    if (!answer)
        throw StorageFailure(QStringLiteral("Secret Service: the keychain's thread has ended"));
    co_return *answer;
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
// need not list: there every read goes to the keychain's own look-up. Read once per process.
bool keychainMayBypassSecretService()
{
    static const bool bypass = [] {
        const auto names = [](const char *variable) { return qgetenv(variable).toLower().contains("kde"); };
        return names("XDG_CURRENT_DESKTOP") || names("DESKTOP_SESSION")
            || qEnvironmentVariableIsSet("KDE_FULL_SESSION");
    }();
    return bypass;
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
        if (!keychainMayBypassSecretService()) {
            QCoro::Task<bool> search = serviceMayHoldItem(m_serviceName, key);
            if (!co_await std::move(search)) {
                if (co_await defaultCollectionLocked())
                    throw lockedFailure();
                co_return std::nullopt;
            }
        }
        QCoro::Task<KeychainAnswer> lookUp = runJob(KeychainThread::Job::Read, m_serviceName, key);
        read = co_await std::move(lookUp);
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
    QCoro::Task<KeychainAnswer> write = runJob(KeychainThread::Job::Write, m_serviceName, key, value);
    const KeychainAnswer written = co_await std::move(write);
    if (written.error != QKeychain::NoError)
        throw failureOf(written.error, written.errorString);
}

QCoro::Task<> SecretServiceStore::removeFromPlatform(QString key)
{
    KeychainThread::shared().dropReadAhead(m_serviceName, key);
    QCoro::Task<KeychainAnswer> remove = runJob(KeychainThread::Job::Remove, m_serviceName, key);
    const KeychainAnswer removed = co_await std::move(remove);
    if (removed.error != QKeychain::NoError && removed.error != QKeychain::EntryNotFound)
        throw failureOf(removed.error, removed.errorString);
    // A locked collection reports a removal that removed nothing as done.
    if (co_await defaultCollectionLocked())
        throw lockedFailure();
}

} // namespace vesk

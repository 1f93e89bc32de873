#include "core/platform/secret_service_store.h"

#include "core/async/completion.h"
#include "core/platform/storage_failure.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vesk {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end; a job that finishes during start() is not missed.
QCoro::Task<> run(QKeychain::Job &job)
{
    QCoro::Task<std::optional<QKeychain::Job *>> finished = nextSignal(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
}

StorageFailure failureOf(const QKeychain::Job &job)
{
    const QString detail = job.errorString().isEmpty()
        ? QStringLiteral("code %1").arg(int(job.error()))
        : QStringLiteral("%1 (code %2)").arg(job.errorString()).arg(int(job.error()));
    return StorageFailure(QStringLiteral("Secret Service: ") + detail);
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
constexpr int kSecretCallTimeoutMs = 5000;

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

// Whether the service may hold an item for the key, asked by its attributes alone: a search opens
// no session, so it needs neither the key exchange nor libsecret, which a lookup loads and runs
// (most of the keyring's cost at a first start, where nothing is stored). False only when the
// service answered and listed no item, unlocked or locked; any other answer leaves the question
// to the lookup. The attributes are those the keychain files its items under.
QCoro::Task<bool> serviceMayHoldItem(QString service, QString key)
{
    static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(attributesType);
    QDBusMessage search = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        QMap<QString, QString>{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}});
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusPendingCall pending = bus.asyncCall(search, kSecretCallTimeoutMs);
    const QDBusMessage found = co_await pending;
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().size() != 2
        || found.signature() != QLatin1String("aoao"))
        co_return true;
    for (const QVariant &paths : found.arguments()) {
        if (!qdbus_cast<QList<QDBusObjectPath>>(paths).isEmpty())
            co_return true;
    }
    co_return false;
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

QCoro::Task<std::optional<QString>> SecretServiceStore::readFromPlatform(QString key)
{
    static const bool lookUpOnly = keychainMayBypassSecretService();
    if (!lookUpOnly) {
        QCoro::Task<bool> search = serviceMayHoldItem(m_serviceName, key);
        if (!co_await std::move(search)) {
            if (co_await defaultCollectionLocked())
                throw lockedFailure();
            co_return std::nullopt;
        }
    }
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound) {
        if (co_await defaultCollectionLocked())
            throw lockedFailure();
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
    co_return job->textData();
}

QCoro::Task<> SecretServiceStore::writeToPlatform(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
}

QCoro::Task<> SecretServiceStore::removeFromPlatform(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    co_await run(*job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failureOf(*job);
    // A locked collection reports a removal that removed nothing as done.
    if (co_await defaultCollectionLocked())
        throw lockedFailure();
}

} // namespace vesk

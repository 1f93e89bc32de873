#include "core/platform/secret_service_store.h"

#include "core/async/completion.h"
#include "core/platform/storage_failure.h"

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

} // namespace

QCoro::Task<std::optional<QString>> SecretServiceStore::readFromPlatform(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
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
}

} // namespace vesk

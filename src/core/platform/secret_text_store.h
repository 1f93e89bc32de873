#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace vesk {

// Read and write of one secret text by key: what the single-instance channel needs of the
// process's secure store. The platform store implements it over the Secret Service; callers
// treat a failure (an exception of any kind) as "no value" on read and ignore it on write.
class SecretTextStore {
public:
    virtual ~SecretTextStore() = default;

    // Nothing when the key holds no value.
    virtual QCoro::Task<std::optional<QString>> readSecret(QString key) = 0;
    virtual QCoro::Task<> writeSecret(QString key, QString value) = 0;
};

// Keeps the secrets in memory for the life of the object: for tests, and for a process that
// has no secure store.
class InMemorySecretTextStore : public SecretTextStore {
public:
    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;

private:
    QHash<QString, QString> m_values;
};

} // namespace vesk

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace vesk {

class DeviceCredentialStore;

// The device's app token and its identifier (absent for records written without one).
struct DeviceAppToken {
    QString token;
    std::optional<QString> id;

    friend bool operator==(const DeviceAppToken &, const DeviceAppToken &) = default;
};

// The device record, {"token": ..., "id": ...} under the key "app_token" of the device
// credential store. A broken store reads as an empty one. Writing and erasing try again a few
// times when the file is busy or the write fails, and answer whether they succeeded, so a
// caller never loses a live credential without knowing it.
class DeviceAppTokenStore {
public:
    static inline const QString kKey = QStringLiteral("app_token");

    explicit DeviceAppTokenStore(DeviceCredentialStore &store,
        QList<std::chrono::milliseconds> retryDelays
        = {std::chrono::milliseconds(100), std::chrono::milliseconds(250), std::chrono::milliseconds(500)});

    QCoro::Task<std::optional<DeviceAppToken>> lire();
    QCoro::Task<bool> ecrire(QString id, QString token);
    QCoro::Task<bool> effacer();

private:
    QCoro::Task<bool> withRetries(std::function<QCoro::Task<>()> attempt);

    DeviceCredentialStore &m_store;
    QList<std::chrono::milliseconds> m_retryDelays;
};

} // namespace vesk

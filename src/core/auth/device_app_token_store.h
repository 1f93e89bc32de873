#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace vesk {

class DeviceCredentialStore;

// The device's app token, its identifier and the member it was made for (each absent for
// records written without it).
struct DeviceAppToken {
    QString token;
    std::optional<QString> id;
    std::optional<QString> owner;

    friend bool operator==(const DeviceAppToken &, const DeviceAppToken &) = default;
};

// The device record, {"token": ..., "id": ...} under the key "app_token" of the device
// credential store. A broken store reads as an empty one. Writing and erasing try again a few
// times when the file is busy or the write fails, and answer whether they succeeded, so a
// caller never loses a live credential without knowing it.
class DeviceAppTokenStore {
public:
    static inline const QString kKey = QStringLiteral("app_token");
    // A record set aside at a sign-out that could not read it: never used to open a session,
    // revoked (or queued) once it can be read.
    static inline const QString kSetAsideKey = QStringLiteral("app_token.set_aside");

    // What a read found: a record, nothing, or a record that is there but cannot be read now
    // (the secret that opens it is locked away).
    struct Lecture {
        std::optional<DeviceAppToken> record;
        bool illisible = false;
    };

    explicit DeviceAppTokenStore(DeviceCredentialStore &store,
        QList<std::chrono::milliseconds> retryDelays
        = {std::chrono::milliseconds(100), std::chrono::milliseconds(250), std::chrono::milliseconds(500)});

    QCoro::Task<std::optional<DeviceAppToken>> lire();
    QCoro::Task<Lecture> consulter(QString key = kKey);
    QCoro::Task<bool> ecrire(QString id, QString token, std::optional<QString> owner = std::nullopt);
    QCoro::Task<bool> effacer(QString key = kKey);
    // Moves the record aside without reading it; false when that failed.
    QCoro::Task<bool> mettreDeCote();

private:
    QCoro::Task<bool> withRetries(std::function<QCoro::Task<>()> attempt);

    DeviceCredentialStore &m_store;
    QList<std::chrono::milliseconds> m_retryDelays;
};

} // namespace vesk

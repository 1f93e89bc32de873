#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace vesk {

class CredentialSealer;

// Device credentials (the device app token) by key. All three operations throw StorageFailure.
class DeviceCredentialStore {
public:
    virtual ~DeviceCredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Moves the value of `from` to `to` (which must be free) without reading it where the store
    // can: a value it cannot open (its key locked away) can still be set aside. Nothing under
    // `from`: nothing happens.
    virtual QCoro::Task<> move(QString from, QString to);
};

// One JSON object in "device_credentials.json" under the user's data folder
// ($XDG_DATA_HOME/Quenorlink/QuenorID, folders 0700, files 0600), each value sealed by the
// CredentialSealer and written as base64. Writers take a lock on "device_credentials.json.lock"
// without waiting (a busy lock fails the write at once), write "device_credentials.json.tmp",
// flush it to disk and rename it over the store, so the store always holds the old or the new
// content. Readers take no lock. An unreadable or malformed file reads as empty.
class FileDeviceCredentialStore final : public DeviceCredentialStore {
public:
    static inline const QString kFileName = QStringLiteral("device_credentials.json");

    // `folder` defaults to defaultFolder(); without one (no data folder can be found) every
    // operation fails rather than falling back to a shared folder.
    explicit FileDeviceCredentialStore(CredentialSealer &sealer, std::optional<QString> folder = std::nullopt);

    // $XDG_DATA_HOME (when absolute), else $HOME/.local/share, then Quenorlink/QuenorID.
    static std::optional<QString> defaultFolder();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> move(QString from, QString to) override; // moves the sealed bytes

    QString storePath() const;

private:
    using Content = QHash<QString, QString>;

    QString folder() const; // throws when there is none
    void ensureFolder() const;
    const Content &load();
    void save(const Content &content);
    // Runs `change` on the current content under the writers' lock; `change` answers whether
    // the content must be saved.
    void changeUnderLock(const std::function<bool(Content &)> &change);

    CredentialSealer &m_sealer;
    std::optional<QString> m_folder;
    std::optional<Content> m_cache;
};

} // namespace vesk

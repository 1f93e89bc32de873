#pragma once

#include <QString>

#include <optional>

namespace vesk {

// The small store of user preferences that survive a restart (an INI file in the user's
// configuration folder). Reads and writes are tiny and synchronous.
class PreferencesStore {
public:
    // `filePath` empty: "preferences.ini" in the application's configuration folder.
    explicit PreferencesStore(QString filePath = {});

    // The text under `key`; nothing when it is missing or the file cannot be read.
    [[nodiscard]] std::optional<QString> readText(const QString &key) const;
    // False when the file could not be written.
    bool writeText(const QString &key, const QString &value);
    // False when the file could not be written.
    bool remove(const QString &key);

    [[nodiscard]] QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

} // namespace vesk

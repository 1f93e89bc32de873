#pragma once

#include <QString>

namespace vesk {

// Launch at user sign-in through an XDG autostart entry ($XDG_CONFIG_HOME/autostart).
class AutostartEntry {
public:
    // `autostartDir` empty: the user's autostart folder.
    AutostartEntry(QString applicationName, QString executablePath, QString autostartDir = {});

    // Writes or removes the entry; false when the file could not be changed.
    bool setEnabled(bool enabled);
    // True when our entry exists, starts this executable and was not switched off by the
    // desktop's start-up settings.
    [[nodiscard]] bool isEnabled() const;

    [[nodiscard]] QString filePath() const { return m_filePath; }

private:
    QString execValue() const;

    QString m_applicationName;
    QString m_executablePath;
    QString m_filePath;
};

} // namespace vesk

/*
 * Opens a new QSettings on the same INI path for each call, so only the path is kept between
 * calls.
 */
#include "core/platform/preferences_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vesk {

PreferencesStore::PreferencesStore(QString filePath) : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty()) {
        m_filePath
            = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
    }
}

std::optional<QString> PreferencesStore::readText(const QString &key) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    // An invalid variant means the key is absent; a key stored with an empty text is still
    // returned, as an empty string.
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool PreferencesStore::writeText(const QString &key, const QString &value)
{
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // QSettings otherwise writes later, on its own schedule; syncing first makes the status below
    // tell whether this write reached the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool PreferencesStore::remove(const QString &key)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace vesk

/*
 * Turns start at sign-in on and off by writing or deleting one desktop file, and reads that file
 * back to tell the state. Its path is fixed at construction. The state itself is not remembered,
 * so a change made outside the application shows at the next isEnabled.
 */
#include "core/platform/autostart_entry.h"

#include "core/platform/desktop_entry.h"

#include <QFile>
#include <QStandardPaths>

namespace vesk {

AutostartEntry::AutostartEntry(QString applicationName, QString executablePath, QString autostartDir)
    : m_applicationName(std::move(applicationName)), m_executablePath(std::move(executablePath))
{
    if (autostartDir.isEmpty())
        autostartDir
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    // Uses the member because the parameter has been moved from. Vesk gives vesk.desktop.
    m_filePath = autostartDir + QLatin1Char('/') + m_applicationName.toLower() + QStringLiteral(".desktop");
}

QString AutostartEntry::execValue() const
{
    return desktopEntryExec({m_executablePath});
}

bool AutostartEntry::setEnabled(bool enabled)
{
    // An entry that is already gone counts as success.
    if (!enabled)
        return !QFile::exists(m_filePath) || QFile::remove(m_filePath);
    // The whole file is replaced, so a Hidden=true set earlier goes too.
    const QByteArray text = desktopEntryText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), desktopEntryString(m_applicationName)},
        {QStringLiteral("Exec"), execValue()},
        {QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true")},
    });
    QString error;
    return writeFileAtomically(m_filePath, text, &error);
}

bool AutostartEntry::isEnabled() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QHash<QString, QString> keys = readDesktopEntry(file.readAll());
    // Both Exec values are in escaped form, as readDesktopEntry does not unescape. An absent
    // switch key reads as empty and leaves the entry on.
    return keys.value(QStringLiteral("Exec")) == execValue()
        && keys.value(QStringLiteral("Hidden")) != QStringLiteral("true")
        && keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QStringLiteral("false");
}

} // namespace vesk

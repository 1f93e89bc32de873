/*
 * Builds, parses and stores desktop entry files. Writing an Exec value takes two layers in a fixed
 * order: each argument is quoted, then the joined line is escaped as a string. desktopEntryText
 * puts finished values into a file's text and writeFileAtomically stores it. Reading undoes
 * neither layer, so a value read back must be compared with an escaped one.
 */
#include "core/platform/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vesk {

namespace {

bool needsQuoting(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Without quotes an empty argument would vanish from the command line.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c) || c.isSpace())
            return true;
    }
    return false;
}

} // namespace

QString desktopEntryExecArgument(const QString &argument)
{
    QString text;
    text.reserve(argument.size() + 2);
    const bool quoted = needsQuoting(argument);
    if (quoted)
        text += QLatin1Char('"');
    for (const QChar c : argument) {
        // Doubled with or without quotes, because a single percent sign starts a field code: 100%
        // becomes 100%%.
        if (c == QLatin1Char('%')) {
            text += QStringLiteral("%%");
            continue;
        }
        if (quoted
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            text += QLatin1Char('\\');
        text += c;
    }
    if (quoted)
        text += QLatin1Char('"');
    return text;
}

// Applied to an Exec value, this doubles the backslashes added by quoting: the argument a$b
// becomes "a\$b" and then "a\\$b" in the file.
QString desktopEntryString(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': text += QStringLiteral("\\\\"); break;
        case '\n': text += QStringLiteral("\\n"); break;
        case '\t': text += QStringLiteral("\\t"); break;
        case '\r': text += QStringLiteral("\\r"); break;
        default: text += c;
        }
    }
    return text;
}

QString desktopEntryExec(const QStringList &command, const QString &fieldCode)
{
    QStringList words;
    for (const QString &argument : command)
        words << desktopEntryExecArgument(argument);
    // Added as it is: passed through desktopEntryExecArgument, %u would become %%u and lose its
    // meaning.
    if (!fieldCode.isEmpty())
        words << fieldCode;
    return desktopEntryString(words.join(QLatin1Char(' ')));
}

QByteArray desktopEntryText(const DesktopEntryKeys &keys)
{
    QByteArray text("[Desktop Entry]\n");
    for (const auto &[key, value] : keys)
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    return text;
}

QHash<QString, QString> readDesktopEntry(const QByteArray &text)
{
    QHash<QString, QString> keys;
    bool inEntryGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the entry group, so keys of later groups, such as
            // actions, are skipped.
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Drops lines without an equals sign or with nothing before it.
        if (!inEntryGroup || equals <= 0)
            continue;
        // Splits at the first equals sign, so a value may hold more of them. A repeated key keeps
        // the last value.
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool writeFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    QSaveFile file(path);
    // The order matters: commit runs only after a complete write. If any step fails, the file
    // already at path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vesk

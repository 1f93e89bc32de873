#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vesk {

// Helpers for the freedesktop desktop entry files we write (the URL scheme handler and the
// autostart entry). They follow the desktop entry format, so that no path can inject arguments.

// One argument of an Exec line: quoted when it holds a reserved character, with `"`, `` ` ``,
// `$` and `\` escaped inside the quotes and `%` doubled. The result still needs
// `desktopEntryString`.
QString desktopEntryExecArgument(const QString &argument);

// A value of type string: backslash, line feed, tab and carriage return escaped.
QString desktopEntryString(const QString &value);

// The complete Exec value: each word of `command` as an argument, then `fieldCode` (such as
// "%u") when given.
QString desktopEntryExec(const QStringList &command, const QString &fieldCode = {});

using DesktopEntryKeys = QList<std::pair<QString, QString>>;

// The text of a file with one "[Desktop Entry]" group holding `keys` in their order. Values
// are written as given (escape them first).
QByteArray desktopEntryText(const DesktopEntryKeys &keys);

// The keys of the "[Desktop Entry]" group of `text`, values as written in the file.
QHash<QString, QString> readDesktopEntry(const QByteArray &text);

// Writes `content` to `path` through a temporary file and a rename, creating the folder.
// On failure returns false and says why in `error`.
bool writeFileAtomically(const QString &path, const QByteArray &content, QString *error);

} // namespace vesk

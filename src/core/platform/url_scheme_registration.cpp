/*
 * Keeps a desktop entry and a default-handler setting in place for a URL scheme, doing as little
 * as the current state allows. `ensureUrlScheme` compares the expected entry with the file on
 * disk, then looks for the default in the user's mimeapps lists, and only after that asks
 * xdg-mime. When these checks do not settle it, the entry is written and made the default through
 * `runCommand`, which awaits the child process instead of blocking the event loop, except after a
 * kill.
 */
#include "core/platform/url_scheme_registration.h"

#include "core/async/completion.h"
#include "core/platform/desktop_entry.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace vesk {

namespace {

// `ran` is true only after a normal exit; a crash, a failed start or a timeout leaves it false
// with `error` filled. `exitCode` means something only when `ran` is true.
struct CommandResult {
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QString error;
};

// Parameters are taken by value because a suspended coroutine can outlive references it was given.
// `timeout` bounds each wait, not the whole run: with 10000 ms, a slow start and a slow finish can
// take nearly 20 seconds together.
QCoro::Task<CommandResult> runCommand(QStringList command, QStringList arguments, std::chrono::milliseconds timeout)
{
    CommandResult result;
    if (command.isEmpty()) {
        result.error = QStringLiteral("no command");
        co_return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString program = command.takeFirst();
    process.start(program, command + arguments, QIODevice::ReadOnly);
    // Waits for the start or its failure (a missing program fails at once).
    while (process.state() == QProcess::Starting) {
        const std::optional<QProcess::ProcessState> changed
            = co_await nextSignal(&process, &QProcess::stateChanged, timeout);
        if (!changed)
            break;
    }
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart) {
        result.error = process.errorString();
        co_return result;
    }
    // A quick program can already be over here. Its `finished` signal has then gone by, and
    // waiting for it would use up the timeout and end in a false failure.
    bool finished = process.state() == QProcess::NotRunning;
    if (!finished) {
        const std::optional<std::tuple<int, QProcess::ExitStatus>> ended
            = co_await nextSignal(&process, &QProcess::finished, timeout);
        finished = ended.has_value();
    }
    if (!finished) {
        // Blocks for up to a second so that the killed child can be reaped before `process` is
        // destroyed.
        process.kill();
        process.waitForFinished(1000);
        result.error = QStringLiteral("%1 did not finish").arg(program);
        co_return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    if (!result.ran)
        result.error = process.errorString();
    co_return result;
}

QString applicationsDir(const UrlSchemeRegistration &registration)
{
    if (!registration.applicationsDir.isEmpty())
        return registration.applicationsDir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString configDir(const UrlSchemeRegistration &registration)
{
    if (!registration.configDir.isEmpty())
        return registration.configDir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// The handler a mimeapps.list names for `mimeType` under [Default Applications], if any.
std::optional<QString> defaultHandlerIn(const QString &path, const QString &mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Set afresh by each section header, so the same key under another section, such as [Added
    // Associations], is passed over.
    bool inDefaults = false;
    // With the '=' included, `x-scheme-handler/abc` does not match a line for
    // `x-scheme-handler/abcd`. From `x-scheme-handler/abc=one.desktop;two.desktop;` the result is
    // `one.desktop`.
    const QString key = mimeType + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inDefaults = line == QLatin1String("[Default Applications]");
        else if (inDefaults && line.startsWith(key))
            // A list in order of preference; the first one is the default.
            return line.mid(key.size()).section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return std::nullopt;
}

// True when the user's own default handlers name the entry, and no list of the current desktop,
// read before them, names another.
bool namedAsDefault(const UrlSchemeRegistration &registration, const QString &mimeType)
{
    const QString folder = configDir(registration);
    const QStringList desktops
        = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // With XDG_CURRENT_DESKTOP set to `ubuntu:GNOME` the order is ubuntu-mimeapps.list,
    // gnome-mimeapps.list, mimeapps.list. The first file that names a handler settles the answer,
    // even when it names another entry.
    for (const QString &desktop : desktops) {
        const std::optional<QString> named = defaultHandlerIn(
            folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list"), mimeType);
        if (named)
            return *named == registration.desktopFileName;
    }
    // An absent handler is an empty optional, which compares unequal to any name.
    return defaultHandlerIn(folder + QStringLiteral("/mimeapps.list"), mimeType) == registration.desktopFileName;
}

bool entryIsCurrent(const QString &entryPath, const QByteArray &expected)
{
    QFile entry(entryPath);
    return entry.open(QIODevice::ReadOnly) && entry.readAll() == expected;
}

void logFailure(const UrlSchemeRegistration &registration, const QString &error)
{
    qWarning().noquote() << QStringLiteral("Schéma ") + registration.scheme + QStringLiteral(" non enregistré : ")
            + error;
}

} // namespace

// The result is compared byte for byte with the installed file, so changing a key, a value or
// their order here makes installed entries stale and has them rewritten at the next call.
QByteArray urlSchemeDesktopEntry(const QString &executablePath, const UrlSchemeRegistration &registration)
{
    return desktopEntryText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), desktopEntryString(registration.applicationName)},
        {QStringLiteral("Exec"), desktopEntryExec({executablePath}, QStringLiteral("%u"))},
        {QStringLiteral("MimeType"), QStringLiteral("x-scheme-handler/") + registration.scheme + QLatin1Char(';')},
        {QStringLiteral("NoDisplay"), QStringLiteral("true")},
        {QStringLiteral("Terminal"), QStringLiteral("false")},
    });
}

QCoro::Task<bool> ensureUrlScheme(QString executablePath, UrlSchemeRegistration registration)
{
    const QString mimeType = QStringLiteral("x-scheme-handler/") + registration.scheme;
    const QString entryPath = applicationsDir(registration) + QLatin1Char('/') + registration.desktopFileName;
    const QByteArray expected = urlSchemeDesktopEntry(executablePath, registration);

    // Built outside the co_await expressions: g++ 12 cannot take braced lists there.
    const QStringList queryArguments{QStringLiteral("query"), QStringLiteral("default"), mimeType};
    const QStringList defaultArguments{QStringLiteral("default"), registration.desktopFileName, mimeType};

    // A missing or stale entry is written and made the default without asking first.
    if (entryIsCurrent(entryPath, expected)) {
        if (namedAsDefault(registration, mimeType))
            co_return true;
        // The lists read so far are in the user's configuration folder; xdg-mime may know the
        // handler from elsewhere. A query that fails or names another handler is not an error and
        // falls through to the registration below.
        const CommandResult query
            = co_await runCommand(registration.xdgMimeCommand, queryArguments, registration.commandTimeout);
        if (query.ran && query.exitCode == 0 && query.output.trimmed() == registration.desktopFileName.toUtf8())
            co_return true;
    }

    QString error;
    if (!writeFileAtomically(entryPath, expected, &error)) {
        logFailure(registration, error);
        co_return false;
    }
    const CommandResult setDefault
        = co_await runCommand(registration.xdgMimeCommand, defaultArguments, registration.commandTimeout);
    if (!setDefault.ran && !setDefault.error.isEmpty()) {
        logFailure(registration, setDefault.error);
        co_return false;
    }
    // The entry stays on disk even when xdg-mime refuses; the next call then finds it current and
    // goes through the default checks again.
    co_return setDefault.exitCode == 0;
}

} // namespace vesk

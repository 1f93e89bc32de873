#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace vesk {

// Where and how the URL scheme handler is registered for the current user.
struct UrlSchemeRegistration {
    QString scheme;
    // The handler's desktop entry, such as "quenorvesk-url-handler.desktop".
    QString desktopFileName;
    QString applicationName;
    // Empty: the user's applications folder ($XDG_DATA_HOME/applications).
    QString applicationsDir;
    // Empty: the user's configuration folder ($XDG_CONFIG_HOME), where the desktop keeps the
    // default handlers (mimeapps.list).
    QString configDir;
    // The program (and leading arguments) that sets the default handler.
    QStringList xdgMimeCommand{QStringLiteral("xdg-mime")};
    std::chrono::milliseconds commandTimeout{10000};
};

// Makes `executablePath` the handler of the scheme for the current user: a desktop entry with
// MimeType=x-scheme-handler/<scheme> in the user's applications folder, made the default with
// "xdg-mime default". Nothing is written when both are already in place, and nothing is run
// either when the user's default handlers already name the entry (every start would otherwise
// spawn xdg-mime, a shell script of a dozen processes); a missing or stale entry is written and
// made the default without a query first. True when the scheme is registered for this
// executable at the end; a failure is logged and changes nothing else.
// Commands run without a shell, their arguments passed one by one.
QCoro::Task<bool> ensureUrlScheme(QString executablePath, UrlSchemeRegistration registration);

// The desktop entry text of the handler.
QByteArray urlSchemeDesktopEntry(const QString &executablePath, const UrlSchemeRegistration &registration);

} // namespace vesk

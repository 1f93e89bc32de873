#pragma once

#include "core/platform/url_scheme_registration.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// The custom URL scheme of meeting and invitation links.
inline const QString kDeepLinkScheme = QStringLiteral("quenorlinkvesk");

// The in-application route of a link, or nothing for anything that is not one of our links:
//   quenorlinkvesk://meet/<12 to 18 digits and spaces>[?p=<passcode>]  -> /meet/<number>[?p=...]
//   quenorlinkvesk://invite/<token>                                     -> /invite/<token>
//   quenorlinkvesk://email-invitations/<token>                          -> /email-invitations/<token>
// The form without "//" (quenorlinkvesk:meet/...) reads the same.
std::optional<QString> routeFromDeepLink(const QString &text);

// The route of the first argument that reads as a link.
std::optional<QString> routeFromArgs(const QStringList &arguments);

// How this application registers itself as the handler of its links for the current user: run
// `ensureUrlScheme(QCoreApplication::applicationFilePath(), deepLinkSchemeRegistration())`.
UrlSchemeRegistration deepLinkSchemeRegistration();

// Holds at most one route until the application is ready to open it; a newer delivery replaces
// a pending one.
class DeepLinkInbox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void deliver(const QString &route);
    // The pending route, cleared.
    std::optional<QString> take();
    [[nodiscard]] bool hasPending() const { return m_pending.has_value(); }

signals:
    void delivered();

private:
    std::optional<QString> m_pending;
};

} // namespace vesk

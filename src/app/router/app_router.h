#pragma once

#include "app/router/route_params.h"

#include <QObject>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

// One location of the router's table, resolved: which page it shows and with which values.
struct RouteMatch {
    QString page; // "ChatPage", "LoginPage", ... ; "NotFoundPage" when no entry matches
    bool inShell = false; // shown inside the desktop or phone shell
    QVariantMap params; // path and query values the page reads (only those the table names)

    friend bool operator==(const RouteMatch &, const RouteMatch &) = default;
};

// The main window's router: a table of locations, the shell route around the signed-in
// destinations, and the redirect rule that keeps signed-out users on the sign-in page and guests on
// the join and meeting pages. Navigation replaces the location ("go"); the redirect runs on every
// navigation and whenever the session tells of a change.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the root application")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    // "" while the session is being restored.
    Q_PROPERTY(QString page READ page NOTIFY locationChanged)
    Q_PROPERTY(bool inShell READ inShell NOTIFY locationChanged)
    Q_PROPERTY(vesk::RouteParams params READ routeParams NOTIFY locationChanged)
public:
    using Test = std::function<bool()>;

    // `isGuest`, `peutReprendre` and `sessionRestoring` are asked afresh at every navigation.
    // While the session is being restored the router holds the location it was sent to, without
    // a redirect, and shows no page (""): the redirect runs once the restoration has ended and the
    // router is told (`refreshOn`).
    AppRouter(Test isGuest, Test peutReprendre, Test sessionRestoring = Test(), QObject *parent = nullptr);
    // The detached call window's router: the meeting's two locations, no redirect; it opens on
    // the meeting's pre-join page.
    static std::unique_ptr<AppRouter> forCallWindow(const QString &meetingId, bool video);

    // Re-runs the redirect whenever `sender` emits `signal`.
    template<typename Sender, typename Signal>
    void refreshOn(Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &AppRouter::reevaluate);
    }

    static constexpr const char *kInitialLocation = "/chat";

    QString location() const { return m_location; }
    QString path() const;
    QString page() const { return m_match.page; }
    bool inShell() const { return m_match.inShell; }
    QVariantMap params() const { return m_match.params; }
    RouteParams routeParams() const { return RouteParams::from(m_match.params); }
    RouteMatch match() const { return m_match; }

    // Replaces the current location by `location` (a path with an optional query), after the
    // redirect rule.
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void reevaluate();

    static bool cheminSansSession(const QString &path);
    static bool cheminAutoriseInvite(const QString &path);
    // The redirect target for `path`, or nothing to stay.
    std::optional<QString> redirectFor(const QString &path) const;
    // Which page a location shows, without any redirect.
    static RouteMatch resolve(const QString &location);
    bool isCallWindow() const { return m_callWindow; }

signals:
    void locationChanged();

private:
    void setLocation(const QString &location, RouteMatch match);

    Test m_isGuest;
    Test m_peutReprendre;
    Test m_sessionRestoring;
    bool m_callWindow = false;
    QString m_location;
    RouteMatch m_match;
};

} // namespace vesk

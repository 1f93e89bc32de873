/*
 * Turns a location into the page to show, after deciding whether the session may see it. go()
 * waits out a session being restored, follows redirects, resolves the final location to a page
 * with its parameters and stores both through setLocation(), which signals a change. The session
 * is known only through the tests given at construction, so whoever changes their answers must
 * call reevaluate(). A router for a call window skips the redirects and shows its two meeting
 * pages or the not-found page.
 */
#include "app/router/app_router.h"

#include <QLoggingCategory>
#include <QUrl>

namespace vesk {

namespace {

// Off unless asked for (QT_LOGGING_RULES="vesk.router.debug=true"); never carries a query.
Q_LOGGING_CATEGORY(lcRouter, "vesk.router", QtInfoMsg)

bool matchesPrefix(const QString &path, const char *prefix)
{
    const QLatin1String p(prefix);
    // The prefix must end at a slash or at the end of the path: "/meet" covers "/meet/42" but not
    // "/meeting/42", which has rules of its own.
    return path == p || (path.startsWith(p) && path.size() > p.size() && path.at(p.size()) == QLatin1Char('/'));
}

struct Parsed {
    QString path;
    QUrlQuery query;
    QStringList segments; // decoded one by one
};

Parsed parse(const QString &location)
{
    Parsed parsed;
    const QUrl url(location, QUrl::TolerantMode);
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    parsed.path = url.path(QUrl::FullyDecoded);
    parsed.query = QUrlQuery(url);
    // Split while still encoded, so that an escaped slash stays inside its segment: "/chat/a%2Fb"
    // gives "chat" and "a/b", not three parts. Empty parts are skipped, so "/chat/" resolves like
    // "/chat".
    for (const QString &segment : encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parsed.segments << QUrl::fromPercentEncoding(segment.toUtf8());
    return parsed;
}

QString queryValue(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

AppRouter::AppRouter(Test isGuest, Test peutReprendre, Test sessionRestoring, QObject *parent)
    : QObject(parent),
      m_isGuest(std::move(isGuest)),
      m_peutReprendre(std::move(peutReprendre)),
      m_sessionRestoring(std::move(sessionRestoring))
{
    // The tests are called from here already, so what they read must exist before the router is
    // made.
    go(QLatin1String(kInitialLocation));
}

QString AppRouter::path() const
{
    return parse(m_location).path;
}

bool AppRouter::cheminSansSession(const QString &path)
{
    // These paths are exempt from the redirects, whether a session exists or not.
    for (const char *prefix : {"/join", "/meet", "/invite", "/email-invitations"}) {
        if (matchesPrefix(path, prefix))
            return true;
    }
    return false;
}

bool AppRouter::cheminAutoriseInvite(const QString &path)
{
    // Guests keep the meeting pages besides the link pages; other paths send them to "/join".
    return cheminSansSession(path) || matchesPrefix(path, "/meeting");
}

std::unique_ptr<AppRouter> AppRouter::forCallWindow(const QString &meetingId, bool video)
{
    auto router = std::make_unique<AppRouter>(Test(), Test());
    // Set before go(): with empty tests a normal router counts as having no session and would land
    // on "/login".
    router->m_callWindow = true;
    // Encoding the id keeps a slash or question mark in it from being read as part of the
    // location.
    router->go(QStringLiteral("/meeting/") + QString::fromLatin1(QUrl::toPercentEncoding(meetingId))
        + QStringLiteral("/prejoin") + (video ? QStringLiteral("?video=1") : QString()));
    return router;
}

std::optional<QString> AppRouter::redirectFor(const QString &path) const
{
    if (m_callWindow)
        return std::nullopt;
    if (cheminSansSession(path))
        return std::nullopt;
    if (m_peutReprendre && m_peutReprendre()) {
        // Comes before the "/login" test, so a guest who opens "/login" goes to "/join" and not to
        // "/chat".
        if (m_isGuest && m_isGuest() && !cheminAutoriseInvite(path))
            return QStringLiteral("/join");
        if (path == QLatin1String("/login"))
            return QStringLiteral("/chat");
        return std::nullopt;
    }
    if (path != QLatin1String("/login"))
        return QStringLiteral("/login");
    return std::nullopt;
}

RouteMatch AppRouter::resolve(const QString &location)
{
    const Parsed parsed = parse(location);
    const QStringList &s = parsed.segments;
    const auto shell = [](const char *page, QVariantMap params = {}) {
        return RouteMatch{QLatin1String(page), true, params};
    };
    const auto full = [](const char *page, QVariantMap params = {}) {
        return RouteMatch{QLatin1String(page), false, params};
    };
    // Compares segment by segment, where nullptr stands for any non-empty value: {"meeting",
    // nullptr, "prejoin"} fits "/meeting/42/prejoin" but not "/meeting/42", whose count differs.
    const auto is = [&](std::initializer_list<const char *> fixed) {
        if (qsizetype(fixed.size()) != s.size())
            return false;
        qsizetype i = 0;
        for (const char *part : fixed) {
            if (part && s.at(i) != QLatin1String(part))
                return false;
            if (!part && s.at(i).isEmpty())
                return false;
            ++i;
        }
        return true;
    };

    if (is({"activity"}))
        return shell("ActivityPage");
    if (is({"chat"}))
        return shell("ChatPage", {{QStringLiteral("conversationId"), QString()}});
    if (is({"chat", nullptr}))
        return shell("ChatPage", {{QStringLiteral("conversationId"), s.at(1)}});
    if (is({"teams"}))
        return shell("TeamsPage",
            {{QStringLiteral("teamId"), queryValue(parsed.query, "team")}, {QStringLiteral("channelId"), QString()}});
    if (is({"teams", nullptr}))
        return shell("TeamsPage", {{QStringLiteral("teamId"), QString()}, {QStringLiteral("channelId"), s.at(1)}});
    if (is({"calendar"}))
        return shell("CalendarPage");
    if (is({"calendar", nullptr}))
        return shell("MeetingDetailsPage", {{QStringLiteral("meetingId"), s.at(1)}});
    if (is({"calls"}))
        return shell("CallsPage");
    if (is({"files"}))
        return shell("FilesPage");
    if (is({"more"}))
        return shell("MorePage", {{QStringLiteral("apps"), false}});
    if (is({"settings"}))
        return shell("SettingsPage", {{QStringLiteral("section"), queryValue(parsed.query, "section")}});
    if (is({"search"}))
        return shell("SearchPage", {{QStringLiteral("query"), queryValue(parsed.query, "q")}});
    if (is({"apps"}))
        return shell("MorePage", {{QStringLiteral("apps"), true}});
    if (is({"integrations"}))
        return shell("BotsPage");

    if (is({"login"}))
        return full("LoginPage");
    if (is({"join"})) {
        // Passed on only when the link has them, so the page can tell an absent value from an
        // empty one.
        QVariantMap params;
        if (parsed.query.hasQueryItem(QStringLiteral("m")))
            params.insert(QStringLiteral("m"), queryValue(parsed.query, "m"));
        if (parsed.query.hasQueryItem(QStringLiteral("p")))
            params.insert(QStringLiteral("p"), queryValue(parsed.query, "p"));
        return full("GuestJoinPage", params);
    }
    if (is({"meet", nullptr}))
        return full("MeetingLinkPage",
            {{QStringLiteral("number"), s.at(1)}, {QStringLiteral("p"), queryValue(parsed.query, "p")}});
    if (is({"invite", nullptr}))
        return full("InviteLinkPage", {{QStringLiteral("token"), s.at(1)}});
    if (is({"email-invitations", nullptr}))
        return full("EmailInvitationPage", {{QStringLiteral("token"), s.at(1)}});
    if (is({"meeting", nullptr, "prejoin"}))
        return full("PrejoinPage",
            {{QStringLiteral("meetingId"), s.at(1)},
                {QStringLiteral("video"), queryValue(parsed.query, "video") == QLatin1String("1")}});
    if (is({"meeting", nullptr}))
        return full("InMeetingPage", {{QStringLiteral("meetingId"), s.at(1)}, {QStringLiteral("live"), true}});
    return full("NotFoundPage", {{QStringLiteral("location"), location}});
}

void AppRouter::go(const QString &location)
{
    QString target = location.trimmed().isEmpty() ? QLatin1String(kInitialLocation) : location;
    // The location is kept with an empty match, and reevaluate() resolves it once the restoration
    // is over.
    if (m_sessionRestoring && m_sessionRestoring()) {
        // Neither the sign-in page nor a member's page yet: a redirect now would decide on a
        // session that is not known, and a link opened meanwhile would be lost to it.
        setLocation(target, RouteMatch{});
        return;
    }
    // A redirect always lands on a location that redirects no further; the bound is a safeguard.
    for (int hops = 0; hops < 4; ++hops) {
        // With no session "/chat/42" becomes "/login" on the first pass and the second finds
        // nothing to redirect; the location asked for is not kept.
        const std::optional<QString> redirect = redirectFor(parse(target).path);
        if (!redirect)
            break;
        target = *redirect;
    }
    RouteMatch match = resolve(target);
    // Takes the place of the redirects in a call window: a location outside the two meeting pages
    // shows as not found there.
    if (m_callWindow && match.page != QLatin1String("PrejoinPage") && match.page != QLatin1String("InMeetingPage"))
        match = RouteMatch{QStringLiteral("NotFoundPage"), false, {{QStringLiteral("location"), target}}};
    setLocation(target, std::move(match));
}

void AppRouter::reevaluate()
{
    go(m_location);
}

void AppRouter::setLocation(const QString &location, RouteMatch match)
{
    // The match counts too: after a restoration the same location can go from an empty match to a
    // page, and readers must hear of it.
    if (location == m_location && match == m_match)
        return;
    // Both members are in place before the signal, so a reader it wakes does not pair the new
    // location with the old page.
    m_location = location;
    m_match = match;
    qCDebug(lcRouter).noquote() << "showing" << m_match.page << "for" << path();
    emit locationChanged();
}

} // namespace vesk

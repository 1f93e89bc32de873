/*
 * Turns a link of the custom scheme into an in-application route built from checked parts, so the
 * text of the link is not passed on as it came. Both URL forms are first reduced to one list of
 * decoded segments; the first segment picks the route and the second is matched against the
 * pattern for that kind. The inbox stores a route before it signals, and the receiver collects it
 * with take, at once or later.
 */
#include "core/desktop/deep_link.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace vesk {

namespace {

// Segments of the link: the host when there is one, then the non-empty path segments, each
// decoded after splitting so that an encoded slash stays inside its segment.
QStringList linkSegments(const QUrl &url)
{
    QStringList segments;
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        segments << host;
    const QStringList rawSegments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &raw : rawSegments)
        segments << QUrl::fromPercentEncoding(raw.toUtf8());
    return segments;
}

// A query value as forms encode it ('+' for a space).
QString queryValue(const QUrl &url, const QString &key)
{
    QString query = url.query(QUrl::FullyEncoded);
    // Has to precede the parsing, because QUrlQuery leaves '+' as it is. A real plus arrives as
    // "%2B" and is not touched here: "a+b%2Bc" reads as "a b+c".
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

QString encodedSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace

std::optional<QString> routeFromDeepLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().toLower() != kDeepLinkScheme)
        return std::nullopt;
    const QStringList segments = linkSegments(url);
    // Kind and value, nothing else: "meet/1/2" gives three segments and is refused.
    if (segments.size() != 2)
        return std::nullopt;
    // QUrl lower-cases a host, but in the form without "//" the kind comes from the path and keeps
    // its case.
    const QString kind = segments[0].toLower();
    const QString &value = segments[1];

    static const QRegularExpression meetingNumber(QStringLiteral("^[0-9 ]{12,18}$"));
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9._~-]{8,512}$"));
    if (kind == QStringLiteral("meet")) {
        if (!meetingNumber.match(value).hasMatch())
            return std::nullopt;
        // Spaces in the number are kept and encoded again: "123 456 789 012" becomes
        // "/meet/123%20456%20789%20012".
        QString route = QStringLiteral("/meet/") + encodedSegment(value);
        const QString passcode = queryValue(url, QStringLiteral("p"));
        if (!passcode.isEmpty())
            route += QStringLiteral("?p=") + encodedSegment(passcode);
        return route;
    }
    if (kind == QStringLiteral("invite") || kind == QStringLiteral("email-invitations")) {
        if (!token.match(value).hasMatch())
            return std::nullopt;
        return QLatin1Char('/') + kind + QLatin1Char('/') + value;
    }
    return std::nullopt;
}

std::optional<QString> routeFromArgs(const QStringList &arguments)
{
    // Arguments that do not read as a link, such as a program path or an option, are passed over.
    for (const QString &argument : arguments) {
        if (auto route = routeFromDeepLink(argument))
            return route;
    }
    return std::nullopt;
}

UrlSchemeRegistration deepLinkSchemeRegistration()
{
    UrlSchemeRegistration registration;
    registration.scheme = kDeepLinkScheme;
    registration.desktopFileName = QStringLiteral("quenorvesk-url-handler.desktop");
    registration.applicationName = QStringLiteral("QuenorVesk");
    return registration;
}

void DeepLinkInbox::deliver(const QString &route)
{
    // Stored before the signal, so that a directly connected slot can already take it.
    m_pending = route;
    emit delivered();
}

std::optional<QString> DeepLinkInbox::take()
{
    std::optional<QString> route;
    // The swap empties the member, so a second call returns nothing until the next delivery.
    route.swap(m_pending);
    return route;
}

} // namespace vesk

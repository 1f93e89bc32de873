/*
 * Builds the configuration from environment variables and derives the service addresses from one
 * base URL. origin reduces that base to scheme, host and port, and the identity, calendar and
 * realtime addresses append their paths to it, so a base without an origin leaves all three
 * absent. janusHttpUrl and meetingLink do not go through origin. The copyWith methods change a
 * copy and leave the original as it is.
 */
#include "core/config/app_config.h"

#include <QUrl>

namespace vesk {

namespace {

// The host as it is written in an address: an IPv6 literal keeps its brackets.
QString hostInAddress(const QUrl &url)
{
    // QUrl::host gives an IPv6 literal without brackets: "::1" contains a colon and becomes
    // "[::1]".
    const QString host = url.host(QUrl::FullyEncoded);
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

QString environment(const char *name, const QString &fallback)
{
    // A variable holding only spaces is trimmed to nothing and counts as unset.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

AppConfig AppConfig::fromEnvironment()
{
    AppConfig config(environment("VESK_API_BASE_URL", kDefaultBaseUrl));
    // There is no fallback here: unset or blank leaves the token absent.
    const QString token = qEnvironmentVariable("VESK_INITIAL_ACCESS_TOKEN").trimmed();
    if (!token.isEmpty())
        config.m_initialAccessToken = token;
    config.m_meetingWebBaseUrl = environment("VESK_MEETING_WEB_BASE_URL", kDefaultMeetingWebBaseUrl);
    config.m_placeholderEmailDomain = environment("VESK_PLACEHOLDER_EMAIL_DOMAIN", kDefaultPlaceholderEmailDomain);
    return config;
}

AppConfig::AppConfig(QString baseUrl, std::optional<QString> initialAccessToken)
    : m_baseUrl(std::move(baseUrl)), m_initialAccessToken(std::move(initialAccessToken))
{
}

AppConfig AppConfig::copyWithBase(const QString &base) const
{
    AppConfig copy = *this;
    copy.m_baseUrl = base;
    return copy;
}

AppConfig AppConfig::copyWithTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive) const
{
    AppConfig copy = *this;
    copy.m_connectTimeout = connect;
    copy.m_receiveTimeout = receive;
    return copy;
}

std::optional<QString> AppConfig::origin() const
{
    const QUrl url(m_baseUrl, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QString result = url.scheme() + QStringLiteral("://") + hostInAddress(url);
    // QUrl drops a scheme's default port only when told to; keep the port only when it is not
    // the scheme's own.
    const int port = url.port();
    const bool defaultPort = (url.scheme() == QLatin1String("http") && port == 80)
        || (url.scheme() == QLatin1String("https") && port == 443);
    if (port >= 0 && !defaultPort)
        result += QLatin1Char(':') + QString::number(port);
    return result;
}

std::optional<QString> AppConfig::identityBaseUrl() const
{
    const auto base = origin();
    return base ? std::optional<QString>(*base + QStringLiteral("/api/v1")) : std::nullopt;
}

std::optional<QString> AppConfig::calendarBaseUrl() const
{
    const auto base = origin();
    return base ? std::optional<QString>(*base + QStringLiteral("/api/v1/calendar")) : std::nullopt;
}

std::optional<QString> AppConfig::realtimeUrl() const
{
    const auto base = origin();
    return base ? std::optional<QString>(*base + QStringLiteral("/ws/vesk")) : std::nullopt;
}

QString AppConfig::janusHttpUrl() const
{
    // A gateway apart from the service (scripts/run starts one in a network namespace).
    const QString gateway = qEnvironmentVariable("VESK_MEDIA_GATEWAY_URL").trimmed();
    // The override is returned as written, apart from the trimming, and the base URL is not looked
    // at.
    if (!gateway.isEmpty())
        return gateway;
    const QUrl url(m_baseUrl, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.scheme() + QStringLiteral("://") + hostInAddress(url) + QStringLiteral(":8088/janus");
}

std::optional<QString> AppConfig::meetingLink(const QString &number, const QString &accessCode) const
{
    const QString trimmedNumber = number.trimmed();
    if (trimmedNumber.isEmpty())
        return std::nullopt;
    QString link = m_meetingWebBaseUrl + QStringLiteral("/meet/") + trimmedNumber;
    const QString code = accessCode.trimmed();
    // The code is percent-encoded so that its characters cannot end the query value: "a&b" gives
    // "?p=a%26b". The number goes into the path as it is, only trimmed.
    if (!code.isEmpty())
        link += QStringLiteral("?p=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
    return link;
}

} // namespace vesk

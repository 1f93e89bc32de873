#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

namespace vesk {

// The settings of this build, read once at start from the process environment, and the
// addresses derived from the API base. Derived values are computed on each read.
class AppConfig {
public:
    static inline const QString kDefaultBaseUrl = QStringLiteral("https://api.quenorvesk.example/api/v1");
    static inline const QString kDefaultMeetingWebBaseUrl = QStringLiteral("https://meet.quenorvesk.example");
    static inline const QString kDefaultPlaceholderEmailDomain = QStringLiteral("users.quenorvesk.example");

    // VESK_API_BASE_URL, VESK_INITIAL_ACCESS_TOKEN, VESK_MEETING_WEB_BASE_URL and
    // VESK_PLACEHOLDER_EMAIL_DOMAIN, each falling back to its default when unset or empty.
    static AppConfig fromEnvironment();

    AppConfig() = default;
    explicit AppConfig(QString baseUrl, std::optional<QString> initialAccessToken = std::nullopt);

    QString baseUrl() const { return m_baseUrl; }
    std::optional<QString> initialAccessToken() const { return m_initialAccessToken; }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds receiveTimeout() const { return m_receiveTimeout; }
    QString meetingWebBaseUrl() const { return m_meetingWebBaseUrl; }
    QString placeholderEmailDomain() const { return m_placeholderEmailDomain; }

    // A configuration equal to this one on another base; keeps the initial access token.
    AppConfig copyWithBase(const QString &base) const;
    // For tests that cannot wait ten seconds for a time-out.
    AppConfig copyWithTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive) const;

    std::optional<QString> origin() const;
    std::optional<QString> identityBaseUrl() const;
    std::optional<QString> calendarBaseUrl() const;
    std::optional<QString> realtimeUrl() const;
    QString janusHttpUrl() const;

    // Web link of a meeting: the meeting base, "/meet/" and the trimmed number, with "?p=" and
    // the encoded access code when one is given. Absent for a blank number.
    std::optional<QString> meetingLink(const QString &number, const QString &accessCode = {}) const;

    friend bool operator==(const AppConfig &, const AppConfig &) = default;

private:
    QString m_baseUrl = kDefaultBaseUrl;
    std::optional<QString> m_initialAccessToken;
    std::chrono::milliseconds m_connectTimeout{10000};
    std::chrono::milliseconds m_receiveTimeout{20000};
    QString m_meetingWebBaseUrl = kDefaultMeetingWebBaseUrl;
    QString m_placeholderEmailDomain = kDefaultPlaceholderEmailDomain;
};

} // namespace vesk

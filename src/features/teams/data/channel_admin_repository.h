#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace vesk {

class ApiClient;
class ApiFailure;

// How a change of a channel fared: taken, refused by the service (it answered no), or not saved
// because the service could not be reached or failed on its side.
enum class ChannelChangeOutcome { accepted, refused, unsaved };
ChannelChangeOutcome channelChangeOutcomeOf(const ApiFailure &failure);

// One write of a channel's administration, moderation or webhooks: the request and its body.
// Every write of the repositories below is built here, so a caller that needs to tell a refusal
// from a change that never reached the service sends the same request through `apply`.
struct ChannelChange {
    enum class Method { post, put, patch, del };
    Method method = Method::put;
    QString pattern; // "/channels/%1/..."
    QList<QString> ids;
    QJsonObject body;

    static ChannelChange revokeInvite(const QString &channelId, const QString &inviteId);
    static ChannelChange mentionPermissions(const QString &channelId, int level);
    static ChannelChange defaultPermissions(const QString &channelId, int mask);
    static ChannelChange lobby(const QString &channelId, bool on);
    static ChannelChange recordingConsent(const QString &channelId, int level);
    static ChannelChange listable(const QString &channelId, int level);
    static ChannelChange password(const QString &channelId, const std::optional<QString> &password);
    static ChannelChange visibility(const QString &channelId, bool isPublic);
    static ChannelChange callNotifications(const QString &channelId, bool on);
    static ChannelChange notificationLevel(const QString &channelId, const QString &level);
    static ChannelChange ban(const QString &channelId, const QString &userId);
    static ChannelChange unban(const QString &channelId, const QString &banId);
    static ChannelChange memberRole(const QString &channelId, const QString &userId, const QString &role);
    static ChannelChange mute(const QString &channelId, const QString &userId);
    static ChannelChange unmute(const QString &channelId, const QString &userId);
    static ChannelChange readOnly(const QString &channelId, bool readOnly);
    static ChannelChange messageExpiration(const QString &channelId, int seconds);
    static ChannelChange rename(const QString &channelId, const QString &name);
    static ChannelChange archive(const QString &channelId);
    static ChannelChange deletion(const QString &channelId);
};

// A channel's access settings, read from five answers at once.
struct ChannelAccess {
    QString type; // upper case: "PUBLIC", "PRIVATE", ...
    bool hasPassword = false;
    QString notificationMode = QStringLiteral("ALL");
    bool notificationCalls = true;
    int defaultPermissions = 0;
    int mentionPermissions = 0;
    int listable = 0;
    int recordingConsent = 0;
    bool lobby = false;

    bool isPublic() const { return type == QLatin1String("PUBLIC"); }
    bool canToggleVisibility() const { return isPublic() || type == QLatin1String("PRIVATE"); }
};

// The permissions of a channel's default participant mask, with their bits. `custom` marks a
// mask that grants anything (the panel sets it with any other bit).
enum class ChannelPermission {
    custom = 1,
    callStart = 2,
    callJoin = 4,
    lobbyIgnore = 8,
    publishAudio = 16,
    publishVideo = 32,
    publishScreen = 64,
    chat = 128
};
QString channelPermissionName(ChannelPermission permission); // "ChannelPermission.callStart"

struct ChannelInviteLink {
    QString id;
    std::optional<QString> token;
    int usesCount = 0;

    static ChannelInviteLink fromJson(const QJsonObject &row);
};

// A channel's moderation settings; the defaults when they cannot be read.
struct ChannelSettings {
    bool readOnly = false;
    int messageExpirationSeconds = 0;

    static ChannelSettings depuisTrame(const QJsonObject &answer);
};

struct ChannelBan {
    QString id;
    QString bannedUserId;
    std::optional<QString> reason;

    static ChannelBan depuisTrame(const QJsonObject &row);
};

// Administration of a channel: access, invitations, history, the member's own notifications.
// Writes answer whether the service took them; reads answer nothing when they cannot read.
class ChannelAdminExtras {
public:
    virtual ~ChannelAdminExtras() = default;
    virtual QCoro::Task<std::optional<ChannelAccess>> fetchAccess(QString channelId) = 0;
    virtual QCoro::Task<std::optional<int>> clearHistory(QString channelId) = 0;
    virtual QCoro::Task<std::optional<QList<ChannelInviteLink>>> fetchInvites(QString channelId) = 0;
    virtual QCoro::Task<std::optional<ChannelInviteLink>> createInvite(QString channelId) = 0;
    virtual QCoro::Task<bool> revokeInvite(QString channelId, QString inviteId) = 0;
    virtual QCoro::Task<bool> setMentionPermissions(QString channelId, int level) = 0;
    virtual QCoro::Task<bool> setDefaultPermissions(QString channelId, int mask) = 0;
    virtual QCoro::Task<bool> setLobby(QString channelId, bool on) = 0;
    virtual QCoro::Task<bool> setRecordingConsent(QString channelId, int level) = 0;
    virtual QCoro::Task<bool> setListable(QString channelId, int level) = 0;
    virtual QCoro::Task<bool> setPassword(QString channelId, std::optional<QString> password) = 0;
    virtual QCoro::Task<bool> setPublic(QString channelId, bool isPublic) = 0;
    virtual QCoro::Task<bool> setCallNotifications(QString channelId, bool on) = 0;
    virtual QCoro::Task<bool> setNotificationLevel(QString channelId, QString level) = 0;
};

// Moderation of a channel: read-only, expiry, bans, members' role and mute, rename, archive,
// delete. Writes answer whether the service took them.
class ChannelSettingsRepository {
public:
    virtual ~ChannelSettingsRepository() = default;
    virtual QCoro::Task<ChannelSettings> fetch(QString channelId) = 0;
    virtual QCoro::Task<std::optional<QList<ChannelBan>>> fetchBans(QString channelId) = 0;
    virtual QCoro::Task<bool> ban(QString channelId, QString userId) = 0;
    virtual QCoro::Task<bool> unban(QString channelId, QString banId) = 0;
    virtual QCoro::Task<bool> setMemberRole(QString channelId, QString userId, QString role) = 0;
    virtual QCoro::Task<bool> muteMember(QString channelId, QString userId) = 0;
    virtual QCoro::Task<bool> unmuteMember(QString channelId, QString userId) = 0;
    virtual QCoro::Task<bool> setReadOnly(QString channelId, bool readOnly) = 0;
    virtual QCoro::Task<bool> setMessageExpiration(QString channelId, int seconds) = 0;
    virtual QCoro::Task<bool> renameChannel(QString channelId, QString name) = 0;
    virtual QCoro::Task<bool> setArchived(QString channelId, bool archived) = 0;
    virtual QCoro::Task<bool> deleteChannel(QString channelId) = 0;
};

// Both over the main ApiClient. Every identifier is one encoded path segment; an empty one is
// refused before anything is sent and answers like any failure (false, nothing). Failures are
// logged by kind, status and code only: a service message may echo what was sent, and a
// channel password must never reach a log.
class RemoteChannelAdminExtras : public ChannelAdminExtras {
public:
    explicit RemoteChannelAdminExtras(ApiClient &client) : m_client(client) { }

    QCoro::Task<std::optional<ChannelAccess>> fetchAccess(QString channelId) override;
    QCoro::Task<std::optional<int>> clearHistory(QString channelId) override;
    QCoro::Task<std::optional<QList<ChannelInviteLink>>> fetchInvites(QString channelId) override;
    QCoro::Task<std::optional<ChannelInviteLink>> createInvite(QString channelId) override;
    QCoro::Task<bool> revokeInvite(QString channelId, QString inviteId) override;
    QCoro::Task<bool> setMentionPermissions(QString channelId, int level) override;
    QCoro::Task<bool> setDefaultPermissions(QString channelId, int mask) override;
    QCoro::Task<bool> setLobby(QString channelId, bool on) override;
    QCoro::Task<bool> setRecordingConsent(QString channelId, int level) override;
    QCoro::Task<bool> setListable(QString channelId, int level) override;
    QCoro::Task<bool> setPassword(QString channelId, std::optional<QString> password) override;
    QCoro::Task<bool> setPublic(QString channelId, bool isPublic) override;
    QCoro::Task<bool> setCallNotifications(QString channelId, bool on) override;
    QCoro::Task<bool> setNotificationLevel(QString channelId, QString level) override;

    // One write, and how it fared; an ApiFailure is logged without any body.
    QCoro::Task<ChannelChangeOutcome> apply(ChannelChange change);

protected:
    // One write: true when the service took it.
    QCoro::Task<bool> geste(ChannelChange change);

    ApiClient &m_client;
};

class RemoteChannelSettingsRepository final : public RemoteChannelAdminExtras, public ChannelSettingsRepository {
public:
    explicit RemoteChannelSettingsRepository(ApiClient &client) : RemoteChannelAdminExtras(client) { }

    QCoro::Task<ChannelSettings> fetch(QString channelId) override;
    QCoro::Task<std::optional<QList<ChannelBan>>> fetchBans(QString channelId) override;
    QCoro::Task<bool> ban(QString channelId, QString userId) override;
    QCoro::Task<bool> unban(QString channelId, QString banId) override;
    QCoro::Task<bool> setMemberRole(QString channelId, QString userId, QString role) override;
    QCoro::Task<bool> muteMember(QString channelId, QString userId) override;
    QCoro::Task<bool> unmuteMember(QString channelId, QString userId) override;
    QCoro::Task<bool> setReadOnly(QString channelId, bool readOnly) override;
    QCoro::Task<bool> setMessageExpiration(QString channelId, int seconds) override;
    QCoro::Task<bool> renameChannel(QString channelId, QString name) override;
    QCoro::Task<bool> setArchived(QString channelId, bool archived) override;
    QCoro::Task<bool> deleteChannel(QString channelId) override;

    static constexpr int kMuteSeconds = 3600;
};

// A channel's outgoing webhook. The secret comes only in the answer of a creation; it is never
// logged.
struct ChannelWebhook {
    QString id;
    QString targetUrl;
    bool active = true;
    std::optional<QString> secret;

    static ChannelWebhook depuisTrame(const QJsonObject &row);
};

class WebhookRepository {
public:
    virtual ~WebhookRepository() = default;
    virtual QCoro::Task<std::optional<QList<ChannelWebhook>>> fetch(QString channelId) = 0;
    virtual QCoro::Task<std::optional<ChannelWebhook>> creer(QString channelId, QString targetUrl) = 0;
    virtual QCoro::Task<bool> revoquer(QString channelId, QString webhookId) = 0;
};

class RemoteWebhookRepository final : public WebhookRepository {
public:
    explicit RemoteWebhookRepository(ApiClient &client) : m_client(client) { }

    QCoro::Task<std::optional<QList<ChannelWebhook>>> fetch(QString channelId) override;
    QCoro::Task<std::optional<ChannelWebhook>> creer(QString channelId, QString targetUrl) override;
    QCoro::Task<bool> revoquer(QString channelId, QString webhookId) override;

private:
    ApiClient &m_client;
};

} // namespace vesk

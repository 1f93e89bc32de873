#include "features/teams/data/channel_admin_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChannelAdmin, "vesk.teams.channels", QtInfoMsg)

namespace vesk {

namespace {

using json::key;

// What a failure was, without the service's message: it may quote the request (a password, a
// webhook secret) back.
QString failureSummary(const ApiFailure &failure)
{
    QString summary = apiFailureKindName(failure.kind());
    if (const std::optional<int> status = failure.statusCode())
        summary += QLatin1Char(' ') + QString::number(*status);
    if (const std::optional<QString> code = failure.code())
        summary += QLatin1Char(' ') + *code;
    return summary;
}

void logFailure(const char *operation, const ApiFailure &failure)
{
    qCInfo(lcChannelAdmin).noquote() << operation << "failed:" << failureSummary(failure);
}

int wholeNumber(const QJsonObject &object, const char *name)
{
    return int(json::truncatedNumber(object, key(name)).value_or(0));
}

} // namespace

QString channelPermissionName(ChannelPermission permission)
{
    switch (permission) {
    case ChannelPermission::custom: return QStringLiteral("ChannelPermission.custom");
    case ChannelPermission::callStart: return QStringLiteral("ChannelPermission.callStart");
    case ChannelPermission::callJoin: return QStringLiteral("ChannelPermission.callJoin");
    case ChannelPermission::lobbyIgnore: return QStringLiteral("ChannelPermission.lobbyIgnore");
    case ChannelPermission::publishAudio: return QStringLiteral("ChannelPermission.publishAudio");
    case ChannelPermission::publishVideo: return QStringLiteral("ChannelPermission.publishVideo");
    case ChannelPermission::publishScreen: return QStringLiteral("ChannelPermission.publishScreen");
    case ChannelPermission::chat: return QStringLiteral("ChannelPermission.chat");
    }
    return {};
}

ChannelInviteLink ChannelInviteLink::fromJson(const QJsonObject &row)
{
    ChannelInviteLink link;
    link.id = json::id(row, key("id"));
    const QString token = json::id(row, key("token"));
    if (!token.isEmpty())
        link.token = token;
    link.usesCount = wholeNumber(row, "usesCount");
    return link;
}

ChannelSettings ChannelSettings::depuisTrame(const QJsonObject &answer)
{
    ChannelSettings settings;
    const QJsonValue room = answer.value(key("room"));
    if (!room.isObject())
        return settings;
    const QJsonValue readOnly = room.toObject().value(key("readOnly"));
    settings.readOnly = readOnly.isDouble() && readOnly.toDouble() == 1.0;
    settings.messageExpirationSeconds = wholeNumber(room.toObject(), "messageExpirationSeconds");
    return settings;
}

ChannelBan ChannelBan::depuisTrame(const QJsonObject &row)
{
    ChannelBan ban;
    ban.id = json::id(row, key("id"));
    ban.bannedUserId = json::id(row, key("bannedUserId"));
    const QString reason = json::id(row, key("reason"));
    if (!reason.isEmpty())
        ban.reason = reason;
    return ban;
}

ChannelWebhook ChannelWebhook::depuisTrame(const QJsonObject &row)
{
    ChannelWebhook webhook;
    webhook.id = json::id(row, key("id"));
    webhook.targetUrl = json::id(row, key("targetUrl"));
    const QJsonValue revoked = row.value(key("revokedAt"));
    webhook.active = revoked.isUndefined() || revoked.isNull();
    const QString secret = json::id(row, key("secret"));
    if (!secret.isEmpty())
        webhook.secret = secret;
    return webhook;
}

// ---- Administration ----------------------------------------------------------------------

QCoro::Task<bool> RemoteChannelAdminExtras::geste(Method method, QString pattern, QList<QString> ids, QJsonObject body)
{
    try {
        const QString path = requiredApiPath(pattern, ids);
        switch (method) {
        case Method::post: co_await m_client.postJson(path, body); break;
        case Method::put: co_await m_client.putJson(path, body); break;
        case Method::patch: co_await m_client.patchJson(path, body); break;
        case Method::del: co_await m_client.deleteRequest(path); break;
        }
        co_return true;
    } catch (const ApiFailure &failure) {
        logFailure("channel change", failure);
        co_return false;
    }
}

QCoro::Task<std::optional<ChannelAccess>> RemoteChannelAdminExtras::fetchAccess(QString channelId)
{
    try {
        const QString channelPath = requiredApiPath(u"/channels/%1", {channelId});
        // The five reads start together and are awaited in order.
        ApiClient &client = m_client;
        QCoro::Task<QJsonObject> channelRead = client.getJson(channelPath);
        QCoro::Task<QJsonObject> capabilitiesRead = client.getJson(channelPath + QStringLiteral("/capabilities"));
        QCoro::Task<QJsonObject> listableRead = client.getJson(channelPath + QStringLiteral("/listable"));
        QCoro::Task<QJsonObject> consentRead = client.getJson(channelPath + QStringLiteral("/recording-consent"));
        QCoro::Task<QJsonObject> lobbyRead = client.getJson(channelPath + QStringLiteral("/lobby"));
        const QJsonObject channel = co_await channelRead;
        const QJsonObject capabilities = co_await capabilitiesRead;
        const QJsonObject listable = co_await listableRead;
        const QJsonObject consent = co_await consentRead;
        const QJsonObject lobby = co_await lobbyRead;

        ChannelAccess access;
        access.type = json::id(channel, key("type")).toUpper();
        access.hasPassword = json::flag(channel, key("hasPassword"));
        const QString mode = json::id(channel, key("notificationMode")).toUpper();
        access.notificationMode = mode.isEmpty() ? QStringLiteral("ALL") : mode;
        const QJsonValue calls = channel.value(key("notificationCalls"));
        access.notificationCalls = !(calls.isBool() && !calls.toBool());
        const QJsonObject room = json::object(capabilities, key("room"));
        access.defaultPermissions = wholeNumber(room, "defaultPermissions");
        access.mentionPermissions = wholeNumber(room, "mentionPermissions");
        access.listable = wholeNumber(listable, "listable");
        access.recordingConsent = wholeNumber(consent, "recordingConsent");
        const QJsonValue state = lobby.value(key("state"));
        access.lobby = state.isDouble() && state.toDouble() != 0.0;
        co_return access;
    } catch (const ApiFailure &failure) {
        logFailure("channel access read", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<int>> RemoteChannelAdminExtras::clearHistory(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/clear-history", {channelId});
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        co_return wholeNumber(answer, "clearedCount");
    } catch (const ApiFailure &failure) {
        logFailure("history clearing", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<ChannelInviteLink>>> RemoteChannelAdminExtras::fetchInvites(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/invites", {channelId});
        const QList<QJsonObject> rows = co_await m_client.getJsonList(path);
        QList<ChannelInviteLink> links;
        for (const QJsonObject &row : rows)
            links.append(ChannelInviteLink::fromJson(row));
        co_return links;
    } catch (const ApiFailure &failure) {
        logFailure("invitation read", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ChannelInviteLink>> RemoteChannelAdminExtras::createInvite(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/invites", {channelId});
        const QJsonObject answer = co_await m_client.postJson(path, QJsonObject());
        co_return ChannelInviteLink::fromJson(answer);
    } catch (const ApiFailure &failure) {
        logFailure("invitation", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChannelAdminExtras::revokeInvite(QString channelId, QString inviteId)
{
    return geste(Method::del, QStringLiteral("/channels/%1/invites/%2"), {channelId, inviteId});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setMentionPermissions(QString channelId, int level)
{
    return geste(Method::put, QStringLiteral("/channels/%1/mention-permissions"), {channelId},
        QJsonObject{{QStringLiteral("mentionPermissions"), level}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setDefaultPermissions(QString channelId, int mask)
{
    return geste(Method::put, QStringLiteral("/channels/%1/permissions/default"), {channelId},
        QJsonObject{{QStringLiteral("permissions"), mask}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setLobby(QString channelId, bool on)
{
    return geste(Method::put, QStringLiteral("/channels/%1/lobby"), {channelId},
        QJsonObject{{QStringLiteral("state"), on ? 1 : 0}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setRecordingConsent(QString channelId, int level)
{
    return geste(Method::put, QStringLiteral("/channels/%1/recording-consent"), {channelId},
        QJsonObject{{QStringLiteral("consent"), level}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setListable(QString channelId, int level)
{
    return geste(Method::put, QStringLiteral("/channels/%1/listable"), {channelId},
        QJsonObject{{QStringLiteral("scope"), level}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setPassword(QString channelId, std::optional<QString> password)
{
    const QJsonObject body{
        {QStringLiteral("password"), password ? QJsonValue(*password) : QJsonValue(QJsonValue::Null)}};
    return geste(Method::put, QStringLiteral("/channels/%1/password"), {channelId}, body);
}

QCoro::Task<bool> RemoteChannelAdminExtras::setPublic(QString channelId, bool isPublic)
{
    return geste(isPublic ? Method::post : Method::del, QStringLiteral("/channels/%1/public"), {channelId});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setCallNotifications(QString channelId, bool on)
{
    return geste(Method::post, QStringLiteral("/channels/%1/notify-calls"), {channelId},
        QJsonObject{{QStringLiteral("enabled"), on}});
}

QCoro::Task<bool> RemoteChannelAdminExtras::setNotificationLevel(QString channelId, QString level)
{
    return geste(Method::post, QStringLiteral("/channels/%1/notify"), {channelId},
        QJsonObject{{QStringLiteral("level"), level}});
}

// ---- Moderation --------------------------------------------------------------------------

QCoro::Task<ChannelSettings> RemoteChannelSettingsRepository::fetch(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/capabilities", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        co_return ChannelSettings::depuisTrame(answer);
    } catch (const ApiFailure &failure) {
        logFailure("channel settings read", failure);
        co_return ChannelSettings();
    }
}

QCoro::Task<std::optional<QList<ChannelBan>>> RemoteChannelSettingsRepository::fetchBans(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/bans", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        const QJsonValue content = answer.value(key("content"));
        if (!content.isArray())
            co_return std::nullopt;
        QList<ChannelBan> bans;
        for (const QJsonObject &row : json::objects(content.toArray()))
            bans.append(ChannelBan::depuisTrame(row));
        co_return bans;
    } catch (const ApiFailure &failure) {
        logFailure("ban read", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteChannelSettingsRepository::ban(QString channelId, QString userId)
{
    return geste(Method::post, QStringLiteral("/channels/%1/bans"), {channelId},
        QJsonObject{{QStringLiteral("userId"), userId}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::unban(QString channelId, QString banId)
{
    return geste(Method::del, QStringLiteral("/channels/%1/bans/%2"), {channelId, banId});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setMemberRole(QString channelId, QString userId, QString role)
{
    return geste(Method::patch, QStringLiteral("/channels/%1/members/%2/role"), {channelId, userId},
        QJsonObject{{QStringLiteral("role"), role}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::muteMember(QString channelId, QString userId)
{
    return geste(Method::post, QStringLiteral("/channels/%1/members/%2/mute"), {channelId, userId},
        QJsonObject{{QStringLiteral("durationSeconds"), kMuteSeconds}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::unmuteMember(QString channelId, QString userId)
{
    return geste(Method::del, QStringLiteral("/channels/%1/members/%2/mute"), {channelId, userId});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setReadOnly(QString channelId, bool readOnly)
{
    return geste(Method::put, QStringLiteral("/channels/%1/read-only"), {channelId},
        QJsonObject{{QStringLiteral("state"), readOnly ? 1 : 0}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setMessageExpiration(QString channelId, int seconds)
{
    return geste(Method::put, QStringLiteral("/channels/%1/message-expiration"), {channelId},
        QJsonObject{{QStringLiteral("seconds"), seconds}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::renameChannel(QString channelId, QString name)
{
    return geste(
        Method::patch, QStringLiteral("/channels/%1"), {channelId}, QJsonObject{{QStringLiteral("name"), name}});
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setArchived(QString channelId, bool archived)
{
    // The service only archives: there is no request that takes it back, and an archive asked
    // for in its place would do the opposite of what was meant.
    if (!archived)
        co_return false;
    // Built before the co_await: g++ 12 cannot keep a braced list in a suspended frame.
    const QList<QString> ids{channelId};
    co_return co_await geste(Method::post, QStringLiteral("/channels/%1/archive"), ids);
}

QCoro::Task<bool> RemoteChannelSettingsRepository::deleteChannel(QString channelId)
{
    return geste(Method::del, QStringLiteral("/channels/%1"), {channelId});
}

// ---- Webhooks ----------------------------------------------------------------------------

QCoro::Task<std::optional<QList<ChannelWebhook>>> RemoteWebhookRepository::fetch(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/webhooks", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        QList<ChannelWebhook> webhooks;
        for (const QJsonObject &row : json::objects(json::list(answer, key("content"))))
            webhooks.append(ChannelWebhook::depuisTrame(row));
        co_return webhooks;
    } catch (const ApiFailure &failure) {
        logFailure("webhook read", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ChannelWebhook>> RemoteWebhookRepository::creer(QString channelId, QString targetUrl)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/webhooks", {channelId});
        const QJsonObject body{{QStringLiteral("targetUrl"), targetUrl},
            {QStringLiteral("direction"), QStringLiteral("OUTBOUND")}, {QStringLiteral("events"), QJsonArray()}};
        const QJsonObject answer = co_await m_client.postJson(path, body);
        co_return ChannelWebhook::depuisTrame(answer);
    } catch (const ApiFailure &failure) {
        logFailure("webhook creation", failure);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteWebhookRepository::revoquer(QString channelId, QString webhookId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/webhooks/%2", {channelId, webhookId});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &failure) {
        logFailure("webhook revocation", failure);
        co_return false;
    }
}

} // namespace vesk

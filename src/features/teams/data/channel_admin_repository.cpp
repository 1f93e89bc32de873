/*
 * Talks to the service about administering a channel: access settings, invitations, moderation and
 * webhooks. Most writes are first described as a ChannelChange (method, path pattern, ids, body)
 * and handed to geste; RemoteChannelAdminExtras::apply shows how such a change becomes one request
 * and an outcome. Reads build their path, await the JSON answer and pass it to a fromJson or
 * depuisTrame parser that tolerates absent fields. An ApiFailure caught here is logged without the
 * service's message and turned into a plain result: false, an empty optional, default settings or
 * a ChannelChangeOutcome.
 */
#include "features/teams/data/channel_admin_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

#include <QJsonArray>
#include <QLoggingCategory>

// Info is the lowest level enabled by default, so the lines from logFailure appear while debug
// output in this category would need a logging rule.
Q_LOGGING_CATEGORY(lcChannelAdmin, "vesk.teams.channels", QtInfoMsg)

namespace vesk {

namespace {

using json::key;

// What a failure was, without the service's message: it may quote the request (a password, a
// webhook secret) back.
QString failureSummary(const ApiFailure &failure)
{
    // Builds up to three parts separated by spaces: the kind's name, then the HTTP status and the
    // service's code where the failure has them. A failure with status 403 and no code reads as
    // the kind followed by "403".
    QString summary = apiFailureKindName(failure.kind());
    if (const std::optional<int> status = failure.statusCode())
        summary += QLatin1Char(' ') + QString::number(*status);
    if (const std::optional<QString> code = failure.code())
        summary += QLatin1Char(' ') + *code;
    return summary;
}

void logFailure(const char *operation, const ApiFailure &failure)
{
    // Without noquote, QDebug would put the summary in quotation marks and escape it.
    qCInfo(lcChannelAdmin).noquote() << operation << "failed:" << failureSummary(failure);
}

// Yields 0 when no number can be read, so callers cannot tell a missing field from a real zero.
int wholeNumber(const QJsonObject &object, const char *name)
{
    return int(json::truncatedNumber(object, key(name)).value_or(0));
}

} // namespace

// The switch has no default, which lets the compiler warn when a new enumerator is not handled. A
// value outside the enum, such as one cast from an int, gives an empty string.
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
    // An empty token is left unset, so whoever holds the link tests the optional and not the text.
    if (!token.isEmpty())
        link.token = token;
    link.usesCount = wholeNumber(row, "usesCount");
    return link;
}

// An answer without a "room" object gives the default settings, the same result as a failed fetch.
ChannelSettings ChannelSettings::depuisTrame(const QJsonObject &answer)
{
    ChannelSettings settings;
    const QJsonValue room = answer.value(key("room"));
    if (!room.isObject())
        return settings;
    const QJsonValue readOnly = room.toObject().value(key("readOnly"));
    // Only the number 1 means read-only. A JSON true, a 2 or a missing field all give false. This
    // matches ChannelChange::readOnly, which writes the state as 1 or 0.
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
    // The reason stays unset when it is empty, so "no reason given" has a single form.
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
    // Active as long as "revokedAt" is missing or null. Any other value counts as revoked,
    // whatever its type, since the date itself is not parsed.
    webhook.active = revoked.isUndefined() || revoked.isNull();
    const QString secret = json::id(row, key("secret"));
    // The secret is optional: an answer that leaves it out still gives a usable webhook record.
    if (!secret.isEmpty())
        webhook.secret = secret;
    return webhook;
}

// Sorts a failure by its HTTP status. So 403 and 404 are refusals, while 408, 429, 503 and a
// failure without any status are unsaved.
ChannelChangeOutcome channelChangeOutcomeOf(const ApiFailure &failure)
{
    // The service answered and said no; anything else (no answer, a time-out, its own failure,
    // "not now") left the change unsaved.
    const std::optional<int> status = failure.statusCode();
    if (status && *status >= 400 && *status < 500 && *status != 408 && *status != 429)
        return ChannelChangeOutcome::refused;
    return ChannelChangeOutcome::unsaved;
}

namespace {

// Common builder of the changes below. The ids fill the pattern's placeholders when apply builds
// the path, so their order must follow %1, %2. Requests that need no body leave it as an empty
// object.
ChannelChange changeOf(ChannelChange::Method method, const char *pattern, QList<QString> ids, QJsonObject body = {})
{
    return ChannelChange{method, QString::fromLatin1(pattern), std::move(ids), std::move(body)};
}

} // namespace

using Method = ChannelChange::Method;

ChannelChange ChannelChange::revokeInvite(const QString &channelId, const QString &inviteId)
{
    return changeOf(Method::del, "/channels/%1/invites/%2", {channelId, inviteId});
}

ChannelChange ChannelChange::mentionPermissions(const QString &channelId, int level)
{
    return changeOf(Method::put, "/channels/%1/mention-permissions", {channelId},
        QJsonObject{{QStringLiteral("mentionPermissions"), level}});
}

ChannelChange ChannelChange::defaultPermissions(const QString &channelId, int mask)
{
    return changeOf(Method::put, "/channels/%1/permissions/default", {channelId},
        QJsonObject{{QStringLiteral("permissions"), mask}});
}

ChannelChange ChannelChange::lobby(const QString &channelId, bool on)
{
    // The state travels as the number 1 or 0, not as a JSON boolean; fetchAccess reads the lobby
    // back as a number too.
    return changeOf(Method::put, "/channels/%1/lobby", {channelId}, QJsonObject{{QStringLiteral("state"), on ? 1 : 0}});
}

ChannelChange ChannelChange::recordingConsent(const QString &channelId, int level)
{
    return changeOf(
        Method::put, "/channels/%1/recording-consent", {channelId}, QJsonObject{{QStringLiteral("consent"), level}});
}

ChannelChange ChannelChange::listable(const QString &channelId, int level)
{
    return changeOf(Method::put, "/channels/%1/listable", {channelId}, QJsonObject{{QStringLiteral("scope"), level}});
}

ChannelChange ChannelChange::password(const QString &channelId, const std::optional<QString> &password)
{
    // The key is sent in both cases: no password becomes an explicit JSON null, whereas an empty
    // string would go out as an empty string. Dropping the key instead of sending null would be a
    // different request.
    return changeOf(Method::put, "/channels/%1/password", {channelId},
        QJsonObject{{QStringLiteral("password"), password ? QJsonValue(*password) : QJsonValue(QJsonValue::Null)}});
}

ChannelChange ChannelChange::visibility(const QString &channelId, bool isPublic)
{
    // The method alone carries the choice: POST makes the channel public and DELETE on the same
    // path takes that back, so neither needs a body.
    return changeOf(isPublic ? Method::post : Method::del, "/channels/%1/public", {channelId});
}

ChannelChange ChannelChange::callNotifications(const QString &channelId, bool on)
{
    // Unlike the lobby and read-only states, this one is sent as a JSON boolean.
    return changeOf(
        Method::post, "/channels/%1/notify-calls", {channelId}, QJsonObject{{QStringLiteral("enabled"), on}});
}

ChannelChange ChannelChange::notificationLevel(const QString &channelId, const QString &level)
{
    return changeOf(Method::post, "/channels/%1/notify", {channelId}, QJsonObject{{QStringLiteral("level"), level}});
}

ChannelChange ChannelChange::ban(const QString &channelId, const QString &userId)
{
    return changeOf(Method::post, "/channels/%1/bans", {channelId}, QJsonObject{{QStringLiteral("userId"), userId}});
}

ChannelChange ChannelChange::unban(const QString &channelId, const QString &banId)
{
    // Takes the id of the ban itself, as read into ChannelBan::id, and not the id of the banned
    // user that ban takes.
    return changeOf(Method::del, "/channels/%1/bans/%2", {channelId, banId});
}

ChannelChange ChannelChange::memberRole(const QString &channelId, const QString &userId, const QString &role)
{
    return changeOf(Method::patch, "/channels/%1/members/%2/role", {channelId, userId},
        QJsonObject{{QStringLiteral("role"), role}});
}

ChannelChange ChannelChange::mute(const QString &channelId, const QString &userId)
{
    // The duration is a fixed constant of the settings repository; callers cannot choose one.
    return changeOf(Method::post, "/channels/%1/members/%2/mute", {channelId, userId},
        QJsonObject{{QStringLiteral("durationSeconds"), RemoteChannelSettingsRepository::kMuteSeconds}});
}

ChannelChange ChannelChange::unmute(const QString &channelId, const QString &userId)
{
    return changeOf(Method::del, "/channels/%1/members/%2/mute", {channelId, userId});
}

ChannelChange ChannelChange::readOnly(const QString &channelId, bool readOnly)
{
    // Sent as 1 or 0, the form that ChannelSettings::depuisTrame expects when reading it back.
    return changeOf(
        Method::put, "/channels/%1/read-only", {channelId}, QJsonObject{{QStringLiteral("state"), readOnly ? 1 : 0}});
}

ChannelChange ChannelChange::messageExpiration(const QString &channelId, int seconds)
{
    return changeOf(
        Method::put, "/channels/%1/message-expiration", {channelId}, QJsonObject{{QStringLiteral("seconds"), seconds}});
}

ChannelChange ChannelChange::rename(const QString &channelId, const QString &name)
{
    return changeOf(Method::patch, "/channels/%1", {channelId}, QJsonObject{{QStringLiteral("name"), name}});
}

ChannelChange ChannelChange::archive(const QString &channelId)
{
    return changeOf(Method::post, "/channels/%1/archive", {channelId});
}

ChannelChange ChannelChange::deletion(const QString &channelId)
{
    // Shares its path with rename; only the method tells the two requests apart.
    return changeOf(Method::del, "/channels/%1", {channelId});
}

// ---- Administration ----------------------------------------------------------------------

QCoro::Task<ChannelChangeOutcome> RemoteChannelAdminExtras::apply(ChannelChange change)
{
    // The change is held by value in the coroutine, so its ids and body outlive the suspension
    // while the request is under way. An ApiFailure ends as an outcome and does not reach the
    // caller; another exception type would pass through.
    try {
        const QString path = requiredApiPath(change.pattern, change.ids);
        switch (change.method) {
        case Method::post: co_await m_client.postJson(path, change.body); break;
        case Method::put: co_await m_client.putJson(path, change.body); break;
        case Method::patch: co_await m_client.patchJson(path, change.body); break;
        // A DELETE carries no body, so a body set on such a change would be ignored.
        case Method::del: co_await m_client.deleteRequest(path); break;
        }
        // The service's answer is not read: a request that completes without throwing counts as
        // accepted.
        co_return ChannelChangeOutcome::accepted;
    } catch (const ApiFailure &failure) {
        logFailure("channel change", failure);
        co_return channelChangeOutcomeOf(failure);
    }
}

// Reduces the outcome to yes or no. A refusal and an unsaved change both become false; a caller
// that must tell them apart has to use apply.
QCoro::Task<bool> RemoteChannelAdminExtras::geste(ChannelChange change)
{
    const ChannelChangeOutcome outcome = co_await apply(std::move(change));
    co_return outcome == ChannelChangeOutcome::accepted;
}
// Gathers one ChannelAccess from five endpoints. It is all or nothing: if one awaited read fails,
// the whole result is empty, even when the others were answered.
QCoro::Task<std::optional<ChannelAccess>> RemoteChannelAdminExtras::fetchAccess(QString channelId)
{
    try {
        const QString channelPath = requiredApiPath(u"/channels/%1", {channelId});
        // The five reads start together and are awaited in order.
        ApiClient &client = m_client;
        // A QCoro task starts running when it is created, so the requests are already under way
        // before the first co_await below. Awaiting each call on the line that makes it would run
        // them one after another.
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
        // Upper-cased so that later comparisons need only one spelling; a missing type stays an
        // empty string.
        access.type = json::id(channel, key("type")).toUpper();
        access.hasPassword = json::flag(channel, key("hasPassword"));
        const QString mode = json::id(channel, key("notificationMode")).toUpper();
        // A missing mode reads as "ALL", while "mentions" becomes "MENTIONS".
        access.notificationMode = mode.isEmpty() ? QStringLiteral("ALL") : mode;
        const QJsonValue calls = channel.value(key("notificationCalls"));
        // Call notifications are on unless the service says false as a boolean. A missing field,
        // null or the number 0 leaves them on.
        access.notificationCalls = !(calls.isBool() && !calls.toBool());
        const QJsonObject room = json::object(capabilities, key("room"));
        access.defaultPermissions = wholeNumber(room, "defaultPermissions");
        access.mentionPermissions = wholeNumber(room, "mentionPermissions");
        access.listable = wholeNumber(listable, "listable");
        access.recordingConsent = wholeNumber(consent, "recordingConsent");
        const QJsonValue state = lobby.value(key("state"));
        // Any number other than zero opens the lobby state, so 2 counts as on, whereas read-only
        // demands exactly 1. A JSON true is not a number and reads as off.
        access.lobby = state.isDouble() && state.toDouble() != 0.0;
        co_return access;
    } catch (const ApiFailure &failure) {
        logFailure("channel access read", failure);
        co_return std::nullopt;
    }
}

// An empty optional means that the request failed. A result of 0 means that the service answered,
// either with zero or without a readable "clearedCount".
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

// An empty list is a real answer, a channel without invitations; a failed read gives an empty
// optional, so callers should keep the two apart.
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

// The answer to the POST is parsed as one row, in the same shape that fetchInvites reads from its
// list.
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

// Not a coroutine itself: it builds the change and returns the task of geste directly. That works
// because the change holds its own copies of the ids, so nothing refers to these parameters once
// the function has returned. The setters below follow the same pattern.
QCoro::Task<bool> RemoteChannelAdminExtras::revokeInvite(QString channelId, QString inviteId)
{
    return geste(ChannelChange::revokeInvite(channelId, inviteId));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setMentionPermissions(QString channelId, int level)
{
    return geste(ChannelChange::mentionPermissions(channelId, level));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setDefaultPermissions(QString channelId, int mask)
{
    return geste(ChannelChange::defaultPermissions(channelId, mask));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setLobby(QString channelId, bool on)
{
    return geste(ChannelChange::lobby(channelId, on));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setRecordingConsent(QString channelId, int level)
{
    return geste(ChannelChange::recordingConsent(channelId, level));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setListable(QString channelId, int level)
{
    return geste(ChannelChange::listable(channelId, level));
}

// An empty optional reaches the service as a JSON null, see ChannelChange::password.
QCoro::Task<bool> RemoteChannelAdminExtras::setPassword(QString channelId, std::optional<QString> password)
{
    return geste(ChannelChange::password(channelId, password));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setPublic(QString channelId, bool isPublic)
{
    return geste(ChannelChange::visibility(channelId, isPublic));
}

QCoro::Task<bool> RemoteChannelAdminExtras::setCallNotifications(QString channelId, bool on)
{
    return geste(ChannelChange::callNotifications(channelId, on));
}

// The level is passed on as given; it is neither checked nor changed to upper case, although
// fetchAccess upper-cases the mode it reads.
QCoro::Task<bool> RemoteChannelAdminExtras::setNotificationLevel(QString channelId, QString level)
{
    return geste(ChannelChange::notificationLevel(channelId, level));
}

// ---- Moderation --------------------------------------------------------------------------

QCoro::Task<ChannelSettings> RemoteChannelSettingsRepository::fetch(QString channelId)
{
    // A failure yields default settings instead of an empty optional, so the caller cannot see
    // from the result that the read failed; only the log tells.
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
        // An answer whose "content" is not an array is treated as a failed read, not as a channel
        // without bans. This path writes no log line.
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
    return geste(ChannelChange::ban(channelId, userId));
}

// Needs a ban id, so the bans must have been read first to lift one.
QCoro::Task<bool> RemoteChannelSettingsRepository::unban(QString channelId, QString banId)
{
    return geste(ChannelChange::unban(channelId, banId));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setMemberRole(QString channelId, QString userId, QString role)
{
    return geste(ChannelChange::memberRole(channelId, userId, role));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::muteMember(QString channelId, QString userId)
{
    return geste(ChannelChange::mute(channelId, userId));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::unmuteMember(QString channelId, QString userId)
{
    return geste(ChannelChange::unmute(channelId, userId));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setReadOnly(QString channelId, bool readOnly)
{
    return geste(ChannelChange::readOnly(channelId, readOnly));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setMessageExpiration(QString channelId, int seconds)
{
    return geste(ChannelChange::messageExpiration(channelId, seconds));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::renameChannel(QString channelId, QString name)
{
    return geste(ChannelChange::rename(channelId, name));
}

QCoro::Task<bool> RemoteChannelSettingsRepository::setArchived(QString channelId, bool archived)
{
    // The service only archives: there is no request that takes it back, and an archive asked
    // for in its place would do the opposite of what was meant.
    if (!archived)
        co_return false;
    // The early co_return makes this function a coroutine, so it cannot return the task of geste
    // as its neighbours do and has to await it here.
    ChannelChange change = ChannelChange::archive(channelId);
    co_return co_await geste(std::move(change));
}

// Gives true only when the service accepted the deletion; the state held by the application is not
// touched here.
QCoro::Task<bool> RemoteChannelSettingsRepository::deleteChannel(QString channelId)
{
    return geste(ChannelChange::deletion(channelId));
}

// ---- Webhooks ----------------------------------------------------------------------------

QCoro::Task<std::optional<QList<ChannelWebhook>>> RemoteWebhookRepository::fetch(QString channelId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/webhooks", {channelId});
        const QJsonObject answer = co_await m_client.getJson(path);
        QList<ChannelWebhook> webhooks;
        // The rows go through json::list, so unlike fetchBans this read has no branch of its own
        // for a "content" that is not an array.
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
        // The direction is fixed to outbound and the event list is sent empty, so the target
        // address is the only part a caller decides.
        const QJsonObject body{{QStringLiteral("targetUrl"), targetUrl},
            {QStringLiteral("direction"), QStringLiteral("OUTBOUND")}, {QStringLiteral("events"), QJsonArray()}};
        const QJsonObject answer = co_await m_client.postJson(path, body);
        // The created webhook is parsed like a listed one. Its secret is set only if this answer
        // contains it, so callers must check the optional before using it.
        co_return ChannelWebhook::depuisTrame(answer);
    } catch (const ApiFailure &failure) {
        logFailure("webhook creation", failure);
        co_return std::nullopt;
    }
}

// Sends its DELETE itself instead of going through a ChannelChange. A refusal and a lost
// connection both give false, and the difference is visible only in the log.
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

// Feeds arbitrary bytes to the readers of the other services' answers: the call service (join
// tickets, active calls, snapshots, rosters, recordings, attendance), teams and channel rows, the
// channel administration (settings, bans, invite links, webhooks), breakout rooms, e-mail imports,
// capabilities, app tokens, link previews and the access token's claims. None may crash; the
// app-token readers alone may refuse with ApiFailure.
#include "core/api/api_failure.h"
#include "core/auth/access_token.h"
#include "core/auth/app_token_client.h"
#include "core/capabilities/capabilities.h"
#include "features/chat/data/link_preview_repository.h"
#include "features/meeting/data/breakout_repository.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/meeting_invite_repository.h"
#include "features/teams/data/channel_admin_repository.h"
#include "features/teams/data/teams_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

using namespace vesk;

// Every row of `value` that is an object: the answer itself, or the entries of a list or of the
// "content" of a page.
QList<QJsonObject> rowsOf(const QJsonValue &value)
{
    QList<QJsonObject> rows;
    const QJsonArray list
        = value.isArray() ? value.toArray() : value.toObject().value(QLatin1String("content")).toArray();
    for (const QJsonValue &entry : list) {
        if (entry.isObject())
            rows.append(entry.toObject());
    }
    if (value.isObject())
        rows.append(value.toObject());
    return rows;
}

void readCalls(const QJsonObject &object, const QList<QJsonObject> &rows)
{
    (void)meeting::calls::ticketFrom(object);
    (void)meeting::calls::activeCallFrom(object);
    (void)meeting::calls::snapshotFrom(object);
    for (const QJsonObject &row : rows) {
        (void)meeting::calls::rosterEntryFrom(row);
        (void)meeting::calls::recordingFrom(row);
        (void)meeting::calls::attendanceEntryFrom(row);
    }
    (void)meeting::breakoutModeFromCode(object.value(QLatin1String("mode")));
    (void)meeting::BreakoutConfig::depuisTrame(object);
    (void)meeting::EmailImportResult::depuis(object);
}

void readTeams(const QJsonObject &object, const QList<QJsonObject> &rows)
{
    const QHash<QString, int> unread{{QStringLiteral("c1"), 2}};
    const QStringList members{QStringLiteral("u-1"), QString()};
    (void)teams::notificationsFrom(object.value(QLatin1String("notifications")));
    for (const QJsonObject &row : rows) {
        (void)teams::channelFrom(row, nullptr);
        (void)teams::channelFrom(row, &unread);
        (void)teams::teamFrom(row, nullptr, nullptr, nullptr);
        (void)teams::teamFrom(row, &rows, &members, &unread);
        (void)ChannelInviteLink::fromJson(row);
        (void)ChannelBan::depuisTrame(row);
        (void)ChannelWebhook::depuisTrame(row);
    }
    (void)ChannelSettings::depuisTrame(object);
}

void readAccess(const QByteArray &bytes, const QJsonValue &value, const QJsonObject &object)
{
    (void)Capabilities::fromJson(object);
    (void)LinkPreview::fromJson(object).hasContent();
    try {
        (void)CreatedAppToken::fromJson(value);
    } catch (const ApiFailure &) {
    }
    try {
        (void)WorkspaceAccessToken::fromJson(value);
    } catch (const ApiFailure &) {
    }
    // The bytes as a whole token, and as the claims of one (header.claims.signature).
    if (const auto token = AccessToken::parse(QString::fromUtf8(bytes)))
        (void)token->isExpired();
    const QByteArray claims = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (const auto token = AccessToken::parse(QStringLiteral("eyJhbGciOiJub25lIn0.%1.c2ln").arg(QLatin1String(claims))))
        (void)token->isExpired();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonObject object = document.object();
    const QList<QJsonObject> rows = rowsOf(value);
    readCalls(object, rows);
    readTeams(object, rows);
    readAccess(bytes, value, object);
    return 0;
}

/*
 * Builds the chat repository's small records from JSON objects and holds the text rules that go
 * with them. Each reader takes its fields one by one and falls back to a default when a value is
 * missing or unusable, so a malformed object still yields a record. The functions keep no state
 * apart from two patterns, each compiled at its first use.
 */
#include "features/chat/data/chat_data_records.h"

#include "core/api/json_read.h"

#include <QJsonArray>
#include <cmath>

namespace vesk {

namespace {

using json::optionalTextOf;
using json::textOf;

} // namespace

int threadNotificationWireLevel(ThreadNotificationLevel level)
{
    return int(level);
}

ThreadNotificationLevel threadNotificationLevelFromWire(const QJsonValue &value)
{
    std::optional<qint64> level;
    if (value.isDouble()) {
        // The range check comes before the cast, because converting NaN, an infinity or a number
        // too large for qint64 is undefined. Truncation goes towards zero: 2.9 gives 2
        // (`mentions`), while -0.5 gives 0 (`defaultLevel`) and passes the range test below.
        if (std::isfinite(value.toDouble()) && std::abs(value.toDouble()) < 1e15)
            level = qint64(std::trunc(value.toDouble()));
    } else {
        bool ok = false;
        const qint64 parsed = json::textForm(value).toLongLong(&ok);
        if (ok)
            level = parsed;
    }
    if (level && *level >= 0 && *level <= 3)
        return ThreadNotificationLevel(*level);
    return ThreadNotificationLevel::defaultLevel;
}

ChatThread ChatThread::fromJson(const QJsonObject &json)
{
    ChatThread thread;
    thread.rootId = textOf(json, "rootId");
    thread.channelId = textOf(json, "channelId");
    const QString name = textOf(json, "name").trimmed();
    if (!name.isEmpty())
        thread.name = name;
    thread.numReplies = int(json::truncatedNumber(json, QLatin1StringView("numReplies")).value_or(0));
    thread.notificationLevel = threadNotificationLevelFromWire(json.value(QLatin1StringView("notificationLevel")));
    return thread;
}

ChatDraft ChatDraft::fromJson(const QJsonObject &json)
{
    return ChatDraft{textOf(json, "channelId"), textOf(json, "body")};
}

CustomEmoji CustomEmoji::fromJson(const QJsonObject &json)
{
    return CustomEmoji{textOf(json, "id"), textOf(json, "shortcode"), optionalTextOf(json, "imageUrl")};
}

bool isCustomEmojiShortcode(const QString &shortcode)
{
    static const QRegularExpression pattern(QString::fromLatin1(kCustomEmojiShortcode));
    return pattern.match(shortcode).hasMatch();
}

SlashCommand SlashCommand::fromJson(const QJsonObject &json)
{
    return SlashCommand{textOf(json, "name"), textOf(json, "help")};
}

SlashCommandOutcome SlashCommandOutcome::fromJson(const QJsonObject &json)
{
    SlashCommandOutcome outcome;
    const QString kind = textOf(json, "kind").toUpper();
    // Any other kind, an empty one included, keeps the record's initial `ephemeral`.
    if (kind == QLatin1String("REWRITE"))
        outcome.kind = SlashCommandKind::rewrite;
    else if (kind == QLatin1String("ACTION"))
        outcome.kind = SlashCommandKind::action;
    outcome.body = optionalTextOf(json, "body");
    outcome.message = optionalTextOf(json, "message");
    return outcome;
}

bool looksLikeSlashCommand(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^/[a-z][a-z0-9_-]*(\\s|$)"));
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    // The pattern sees only the part after the white space, so its "^" stands at the slash. "
    // /mute 5" matches; "/Mute" fails on the capital, and "/a/b" fails because a second slash
    // follows the name.
    return pattern.match(QStringView(text).mid(start)).hasMatch();
}

ReactionDetail ReactionDetail::fromJson(const QJsonObject &json)
{
    ReactionDetail detail;
    detail.emoji = textOf(json, "emoji");
    const QJsonValue users = json.value(QLatin1StringView("userIds"));
    // Anything but an array leaves the list empty, and the emoji is still returned.
    if (users.isArray()) {
        for (const QJsonValue &user : users.toArray())
            detail.userIds.append(json::textForm(user));
    }
    return detail;
}

} // namespace vesk

/*
 * Reads a bot from a JSON object field by field, with one helper for both of its text lists. The
 * identifier alone decides whether there is a bot.
 */
#include "features/more/data/bot_item.h"

#include "core/api/json_read.h"

#include <QJsonArray>

namespace vesk {

namespace {

QStringList textsUnder(const QJsonObject &object, const char *key)
{
    QStringList texts;
    // Order and duplicates are kept as the service sent them.
    for (const QJsonValue &element : json::list(object, json::key(key)))
        texts.append(json::textForm(element));
    return texts;
}

} // namespace

std::optional<BotItem> BotItem::depuis(const QJsonObject &object)
{
    BotItem bot;
    bot.id = json::textOf(object, "id");
    // Checked before the other fields are read: a missing name or list does not reject a bot, a
    // missing identifier does.
    if (bot.id.isEmpty())
        return std::nullopt;
    bot.name = json::textOf(object, "name");
    bot.scopes = textsUnder(object, "scopes");
    bot.features = textsUnder(object, "features");
    return bot;
}

} // namespace vesk

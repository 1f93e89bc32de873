/*
 * Turns the service's bots into rows with distinct keys and answers the delegates' roles from
 * them. The key stays internal: delegates read the bot's real identifier, even on a repeated row.
 */
#include "features/more/application/bot_list_model.h"

#include <QHash>

namespace vesk {

QHash<int, QByteArray> BotListModel::roleNames() const
{
    return {{IdRole, "botId"}, {NameRole, "botName"}, {CaptionRole, "caption"}};
}

void BotListModel::show(const QList<BotItem> &bots)
{
    QList<BotRow> rows;
    rows.reserve(bots.size());
    QHash<QString, int> seen;
    for (const BotItem &bot : bots) {
        // The postfix increment yields the number of earlier rows: identifiers a, b, a get the
        // keys a, b, a#1.
        const int earlier = seen[bot.id]++;
        rows.append(BotRow{earlier == 0 ? bot.id : bot.id + QLatin1Char('#') + QString::number(earlier), bot});
    }
    apply(rows);
}

QString BotListModel::captionOf(const BotItem &bot)
{
    return (bot.features + bot.scopes).join(QStringLiteral(" · "));
}

QVariant BotListModel::roleData(const BotRow &row, int role) const
{
    switch (role) {
    case IdRole: return row.bot.id;
    case NameRole: return row.bot.name;
    case CaptionRole: return captionOf(row.bot);
    default: return {};
    }
}

} // namespace vesk

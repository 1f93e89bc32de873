/*
 * Gives fixed answers to the bot calls without making a request.
 */
#include "features/more/data/aucun_bot.h"

#include "core/api/api_failure.h"

namespace vesk {

QCoro::Task<QList<BotItem>> AucunBot::fetchBots()
{
    co_return QList<BotItem>();
}

QCoro::Task<BotCreated> AucunBot::createBot(QString, QStringList, QStringList)
{
    throw ApiFailure(ApiFailureKind::business);
    // Never reached, but its co_return makes this function a coroutine, so the failure surfaces
    // when the caller awaits the task.
    co_return BotCreated();
}

QCoro::Task<bool> AucunBot::revokeBot(QString)
{
    co_return false;
}

} // namespace vesk

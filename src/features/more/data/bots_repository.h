#pragma once

#include "features/more/data/bot_created.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vesk {

// The bots of the member's workspace: listed, created (the token comes once) and revoked.
class BotsRepository {
public:
    virtual ~BotsRepository() = default;
    // Throws ApiFailure.
    virtual QCoro::Task<QList<BotItem>> fetchBots() = 0;
    // Throws ApiFailure; malformed when the answer names no bot or carries no token.
    virtual QCoro::Task<BotCreated> createBot(QString name, QStringList scopes, QStringList features) = 0;
    // False when the service refused or could not be reached.
    virtual QCoro::Task<bool> revokeBot(QString id) = 0;
};

} // namespace vesk

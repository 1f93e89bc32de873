#pragma once

#include "features/more/data/bots_repository.h"

namespace vesk {

// The bots without a service: none listed, creation refused without a message, nothing revoked.
class AucunBot final : public BotsRepository {
public:
    QCoro::Task<QList<BotItem>> fetchBots() override;
    QCoro::Task<BotCreated> createBot(QString name, QStringList scopes, QStringList features) override;
    QCoro::Task<bool> revokeBot(QString id) override;
};

} // namespace vesk

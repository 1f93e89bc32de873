#pragma once

#include "features/more/data/bots_repository.h"

namespace vesk {

class ApiClient;

// The bots over the main API client: GET, POST and DELETE "/bots".
class RemoteBotsRepository final : public BotsRepository {
public:
    explicit RemoteBotsRepository(ApiClient &client) : m_client(client) { }

    // An answer without a "content" list is malformed: it is not the same as no bots.
    QCoro::Task<QList<BotItem>> fetchBots() override;
    // Sends {"name", "scopes", "features"}, the lists only when not empty, without an
    // idempotency key.
    QCoro::Task<BotCreated> createBot(QString name, QStringList scopes, QStringList features) override;
    // The identifier is one encoded path segment.
    QCoro::Task<bool> revokeBot(QString id) override;

private:
    ApiClient &m_client;
};

} // namespace vesk

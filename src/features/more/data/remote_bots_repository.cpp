/*
 * Lists, creates and revokes bots through the API client, turning each JSON answer into bots with
 * `BotItem::depuis`. Listing and creation report trouble by throwing, whereas revocation turns an
 * `ApiFailure` into false. The creation token needs care on the way: it is wiped when the answer
 * is rejected and otherwise handed to the caller, who then has to wipe it.
 */
#include "features/more/data/remote_bots_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/text/secret_text.h"

#include <QJsonArray>

namespace vesk {

QCoro::Task<QList<BotItem>> RemoteBotsRepository::fetchBots()
{
    const QString path = QStringLiteral("/bots");
    const QJsonObject answer = co_await m_client.getJson(path);
    const QJsonValue content = answer.value(QLatin1String("content"));
    if (!content.isArray())
        throw ApiFailure(ApiFailureKind::malformed).withCause(QStringLiteral("bots: no \"content\" list"));
    QList<BotItem> bots;
    for (const QJsonValue &element : content.toArray()) {
        if (!element.isObject())
            continue;
        // An object without an identifier is left out; the other bots of the list are still
        // returned.
        if (std::optional<BotItem> bot = BotItem::depuis(element.toObject()))
            bots.append(std::move(*bot));
    }
    co_return bots;
}

QCoro::Task<BotCreated> RemoteBotsRepository::createBot(QString name, QStringList scopes, QStringList features)
{
    QJsonObject body{{QStringLiteral("name"), name}};
    // An empty list is left out of the body altogether, so the service sees no "scopes" key rather
    // than an empty array.
    if (!scopes.isEmpty())
        body.insert(QStringLiteral("scopes"), QJsonArray::fromStringList(scopes));
    if (!features.isEmpty())
        body.insert(QStringLiteral("features"), QJsonArray::fromStringList(features));
    const QString path = QStringLiteral("/bots");
    const QJsonObject answer = co_await m_client.postJson(path, body);
    // The bot's fields and the token sit side by side at the top level of the answer, so both are
    // read from the same object.
    std::optional<BotItem> bot = BotItem::depuis(answer);
    QString token = json::textOf(answer, "token");
    if (!bot || token.isEmpty()) {
        // A token may have come with an answer that names no bot; it is wiped before the throw
        // because no caller will receive it to do so.
        wipeSecretText(token);
        // The cause names what was missing, never a value of the answer.
        throw ApiFailure(ApiFailureKind::malformed).withCause(QStringLiteral("bot creation: no bot or no token"));
    }
    BotCreated created{std::move(*bot), token};
    co_return created;
}

QCoro::Task<bool> RemoteBotsRepository::revokeBot(QString id)
{
    try {
        // Built inside the try, so an `ApiFailure` raised while making the path also ends as
        // false. Exceptions of other types still reach the caller.
        const QString path = requiredApiPath(u"/bots/%1", {id});
        co_await m_client.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

} // namespace vesk

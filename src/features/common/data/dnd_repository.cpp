/*
 * Reads, starts and lifts the do-not-disturb period through GET, PATCH and DELETE on a single
 * path. No state is kept here, and an ApiFailure becomes a plain result instead of reaching the
 * caller.
 */
#include "features/common/data/dnd_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"

namespace vesk {

namespace {

const QString kDndPath = QStringLiteral("/me/vesk/dnd");

} // namespace

RemoteDndRepository::RemoteDndRepository(ApiClient &client) : m_client(client) { }

QCoro::Task<DndStatus> RemoteDndRepository::fetch()
{
    QJsonObject answer;
    try {
        answer = co_await m_client.getJson(kDndPath);
    } catch (const ApiFailure &) {
        // A failure looks the same to the caller as a period that is not active.
        co_return DndStatus{};
    }
    co_return DndStatus{json::flag(answer, QLatin1String("active")), json::instant(answer, QLatin1String("until"))};
}

QCoro::Task<bool> RemoteDndRepository::activer(QDateTime until)
{
    try {
        const QJsonObject body{{QStringLiteral("until"), json::isoUtc(until)}};
        co_await m_client.patchJson(kDndPath, body);
    } catch (const ApiFailure &) {
        co_return false;
    }
    // The answer's content is not read: the absence of an ApiFailure is what counts as success.
    co_return true;
}

QCoro::Task<bool> RemoteDndRepository::lever()
{
    try {
        co_await m_client.deleteRequest(kDndPath);
    } catch (const ApiFailure &) {
        co_return false;
    }
    co_return true;
}

} // namespace vesk

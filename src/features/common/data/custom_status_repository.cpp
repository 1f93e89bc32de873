/*
 * Reads and writes custom statuses through the API client. Both reads share fetchAt, which turns a
 * failed request into "no status", while set and clear let ApiFailure reach the caller so that a
 * lost change is noticed. The member's own status has one path for reading, replacing and
 * deleting.
 */
#include "features/common/data/custom_status_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/text/text_cut.h"

namespace vesk {

namespace {

const QString kMine = QStringLiteral("/me/custom-status");

std::optional<CustomStatus> statusFrom(const QJsonObject &answer)
{
    const QString text = json::textForm(answer.value(QLatin1String("statusText")));
    // The text decides whether a status exists: an answer with only an emoji counts as none, which
    // keeps statusText non-empty.
    if (text.isEmpty())
        return std::nullopt;
    const QString emoji = json::textForm(answer.value(QLatin1String("emoji")));
    const QString clearAfter = json::textForm(answer.value(QLatin1String("clearAfter")));
    return CustomStatus{
        text, emoji.isEmpty() ? std::nullopt : std::optional<QString>(emoji), json::instant(QJsonValue(clearAfter))};
}

} // namespace

RemoteCustomStatusRepository::RemoteCustomStatusRepository(ApiClient &client) : m_client(client) { }

QCoro::Task<std::optional<CustomStatus>> RemoteCustomStatusRepository::fetchAt(QString path)
{
    QJsonObject answer;
    try {
        answer = co_await m_client.getJson(path);
    } catch (const ApiFailure &) {
        co_return std::nullopt;
    }
    co_return statusFrom(answer);
}

QCoro::Task<std::optional<CustomStatus>> RemoteCustomStatusRepository::fetchFor(QString userId)
{
    // Without an id the path would have an empty segment, so no request is made.
    if (userId.isEmpty())
        co_return std::nullopt;
    const QString path = apiPath(u"/users/%1/custom-status", {userId});
    co_return co_await fetchAt(path);
}

QCoro::Task<std::optional<CustomStatus>> RemoteCustomStatusRepository::fetchMine()
{
    co_return co_await fetchAt(kMine);
}

QCoro::Task<> RemoteCustomStatusRepository::set(QString text, std::optional<QDateTime> clearAfter)
{
    const QString trimmed = text.trimmed();
    // Text of spaces alone clears the status instead of storing a blank one.
    if (trimmed.isEmpty()) {
        co_await clear();
        co_return;
    }
    // Trimming comes before the cut, so surrounding spaces use up none of the 100 units.
    QJsonObject body{{QStringLiteral("statusText"), cutOnWholeCharacters(trimmed, kMaxLength)}};
    // Without a time the field is left out of the body, not sent as null.
    if (clearAfter)
        body.insert(QStringLiteral("clearAfter"), json::isoUtc(*clearAfter));
    co_await m_client.putJson(kMine, body);
}

QCoro::Task<> RemoteCustomStatusRepository::clear()
{
    co_await m_client.deleteRequest(kMine);
}

} // namespace vesk

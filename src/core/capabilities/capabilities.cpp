/*
 * Asks the service for its capabilities and turns the three lists of the answer into sets, so
 * order and duplicates are lost. fetch gets the JSON and fromJson splits it by key. Callers then
 * query the resulting value.
 */
#include "core/capabilities/capabilities.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"

#include <QJsonArray>

namespace vesk {

namespace {

QSet<QString> names(const QJsonValue &value)
{
    QSet<QString> result;
    // A missing key arrives here as an undefined value and gives an empty set.
    if (!value.isArray())
        return result;
    for (const QJsonValue &element : value.toArray())
        result.insert(json::anyText(element));
    return result;
}

} // namespace

bool Capabilities::recordingPipelineDisponible() const
{
    static const QString recordingPipeline = QStringLiteral("recording-pipeline");
    // A pipeline listed only in featuresPlanned does not count.
    return featuresBeta.contains(recordingPipeline) || features.contains(recordingPipeline);
}

Capabilities Capabilities::fromJson(const QJsonObject &answer)
{
    Capabilities capabilities;
    capabilities.features = names(answer.value(QLatin1String("features")));
    capabilities.featuresBeta = names(answer.value(QLatin1String("features-beta")));
    capabilities.featuresPlanned = names(answer.value(QLatin1String("features-planned")));
    return capabilities;
}

QCoro::Task<std::optional<Capabilities>> RemoteCapabilitiesRepository::fetch()
{
    try {
        const QJsonObject answer = co_await m_api.getJson(QStringLiteral("/vesk/capabilities"));
        co_return Capabilities::fromJson(answer);
    } catch (const ApiFailure &) {
        // Other exceptions are not caught and pass to the caller.
        co_return std::nullopt;
    }
}

} // namespace vesk

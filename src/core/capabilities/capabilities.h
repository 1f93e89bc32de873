#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

namespace vesk {

class ApiClient;

// The optional features the service announces.
struct Capabilities {
    QSet<QString> features;
    QSet<QString> featuresBeta;
    QSet<QString> featuresPlanned; // read, asked about by nobody

    // Meeting recording is offered when the pipeline is there, in beta or not.
    bool recordingPipelineDisponible() const;

    // Each list's elements by their text form; a value that is not a list gives nothing.
    static Capabilities fromJson(const QJsonObject &answer);

    friend bool operator==(const Capabilities &, const Capabilities &) = default;
};

class CapabilitiesRepository {
public:
    virtual ~CapabilitiesRepository() = default;
    // Nothing when the service cannot say.
    virtual QCoro::Task<std::optional<Capabilities>> fetch() = 0;
};

// GET "/vesk/capabilities" on the main client; any ApiFailure gives nothing.
class RemoteCapabilitiesRepository final : public CapabilitiesRepository {
public:
    explicit RemoteCapabilitiesRepository(ApiClient &api) : m_api(api) { }
    QCoro::Task<std::optional<Capabilities>> fetch() override;

private:
    ApiClient &m_api;
};

} // namespace vesk

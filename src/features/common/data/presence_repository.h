#pragma once

#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vesk {

class ApiClient;
class StompVeskEventStream;

// Other people's presence over REST; the member's own presence and heart-beat over the
// realtime link.
class PresenceRepository {
public:
    virtual ~PresenceRepository() = default;
    // Presence by user identifier. Fails with ApiFailure.
    virtual QCoro::Task<QHash<QString, PresenceStatus>> fetchPresence(QStringList userIds) = 0;
    // Sends the member's own status; false when the link could not send it (nothing is queued).
    virtual QCoro::Task<bool> declare(PresenceStatus status) = 0;
    // Sends one presence heart-beat; false when the link could not send it.
    virtual QCoro::Task<bool> heartbeat() = 0;
};

class RemotePresenceRepository final : public PresenceRepository {
public:
    static constexpr qsizetype kBatchSize = 200;

    RemotePresenceRepository(ApiClient &client, StompVeskEventStream &stream);

    // Empty without a request while the realtime link cannot send. Identifiers are asked once
    // each, in batches of at most 200, one batch after the other; a failing batch fails all.
    QCoro::Task<QHash<QString, PresenceStatus>> fetchPresence(QStringList userIds) override;
    QCoro::Task<bool> declare(PresenceStatus status) override;
    QCoro::Task<bool> heartbeat() override;

    // The wire value of the member's own status: "ONLINE", "DND", "AWAY" or "OFFLINE".
    static QString statusVers(PresenceStatus status);
    // Another person's status as the service reports it (any case); unknown values are offline.
    static PresenceStatus statusDepuis(const QString &wire);

private:
    ApiClient &m_client;
    StompVeskEventStream &m_stream;
};

} // namespace vesk

#pragma once

#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <optional>

namespace vesk {

class PresenceRepository;
class VeskEventStream;

// The last known presence of the people on screen, refreshed by the heartbeat every 10 seconds,
// and the member's own declared presence, declared again after a break of the realtime link.
class PresenceRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kHeartbeatPeriod{10};

    PresenceRegistry(PresenceRepository &repository, VeskEventStream *stream, QObject *parent = nullptr);

    std::optional<PresenceStatus> connue(const QString &userId) const;
    Q_INVOKABLE int presenceOf(const QString &userId) const; // -1 when unknown, for QML

    QCoro::Task<> watch(QSet<QString> userIds);
    QCoro::Task<> refresh(QStringList userIds);
    void startHeartbeat();
    void stopHeartbeat();
    bool heartbeatRunning() const { return m_heartbeat.isActive(); }
    void setHeartbeatPeriod(std::chrono::milliseconds period) { m_period = period; }
    // True when the service took it; remembered to be declared again after a break.
    QCoro::Task<bool> declare(PresenceStatus status);
    // Forgets everything of the previous member (sign-out).
    void reset();

signals:
    void changed();

private:
    void battre();
    void surReprise();
    void surConnexion();

    PresenceRepository &m_repository;
    QHash<QString, PresenceStatus> m_known;
    QSet<QString> m_watched;
    QTimer m_heartbeat;
    std::chrono::milliseconds m_period = kHeartbeatPeriod;
    std::optional<PresenceStatus> m_lastDeclared;
    quint64 m_generation = 0; // answers of an earlier member are dropped
};

} // namespace vesk

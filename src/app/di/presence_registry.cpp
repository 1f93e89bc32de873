#include "app/di/presence_registry.h"

#include "core/api/api_failure.h"
#include "core/async/unexpected_failure.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/state/lifetime_guard.h"
#include "features/common/data/presence_repository.h"

namespace vesk {

PresenceRegistry::PresenceRegistry(PresenceRepository &repository, VeskEventStream *stream, QObject *parent)
    : QObject(parent), m_repository(repository)
{
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        battre();
        if (!m_watched.isEmpty())
            refresh(m_watched.values());
    });
    if (stream) {
        connect(stream, &VeskEventStream::reprises, this, &PresenceRegistry::surReprise);
        // The resume signal comes when an attempt starts, before the link can send; the own
        // presence is declared again once the link is really up.
        if (auto *stomp = qobject_cast<StompVeskEventStream *>(stream))
            connect(stomp, &StompVeskEventStream::connectee, this, &PresenceRegistry::surConnexion);
    }
}

std::optional<PresenceStatus> PresenceRegistry::connue(const QString &userId) const
{
    const auto it = m_known.constFind(userId);
    return it == m_known.cend() ? std::nullopt : std::optional<PresenceStatus>(*it);
}

int PresenceRegistry::presenceOf(const QString &userId) const
{
    const auto status = connue(userId);
    return status ? int(*status) : -1;
}

QCoro::Task<> PresenceRegistry::watch(QSet<QString> userIds)
{
    userIds.remove(QString());
    m_watched.unite(userIds);
    co_await refresh(userIds.values());
}

QCoro::Task<> PresenceRegistry::refresh(QStringList userIds)
{
    if (userIds.isEmpty())
        co_return;
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    QHash<QString, PresenceStatus> answer;
    try {
        answer = co_await m_repository.fetchPresence(userIds);
    } catch (...) {
        co_return;
    }
    if (!guard.alive() || generation != m_generation)
        co_return;
    bool changedSome = false;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        const auto known = m_known.constFind(it.key());
        if (known == m_known.cend() || *known != it.value()) {
            m_known.insert(it.key(), it.value());
            changedSome = true;
        }
    }
    if (changedSome)
        emit changed();
}

void PresenceRegistry::startHeartbeat()
{
    if (m_heartbeat.isActive())
        return;
    battre();
    m_heartbeat.start(m_period);
}

void PresenceRegistry::stopHeartbeat()
{
    m_heartbeat.stop();
}

void PresenceRegistry::battre()
{
    // Errors of the heart-beat are of no interest to anyone.
    [](PresenceRepository &repository) -> QCoro::Task<> {
        try {
            co_await repository.heartbeat();
        } catch (const ApiFailure &) {
            // The next beat tells the service again.
        } catch (...) {
            logUnexpectedFailure("the presence heart-beat");
        }
    }(m_repository);
}

QCoro::Task<bool> PresenceRegistry::declare(PresenceStatus status)
{
    const LifetimeGuard guard(this);
    bool sent = false;
    try {
        sent = co_await m_repository.declare(status);
    } catch (...) {
        sent = false;
    }
    if (guard.alive() && sent)
        m_lastDeclared = status;
    co_return sent;
}

void PresenceRegistry::surReprise()
{
    if (m_lastDeclared)
        declare(*m_lastDeclared);
    if (!m_watched.isEmpty())
        refresh(m_watched.values());
}

void PresenceRegistry::surConnexion()
{
    if (m_lastDeclared)
        declare(*m_lastDeclared);
    // Presences are read only while the link is up: what was watched before learnt nothing, and
    // the people shown would read offline until the next heart-beat.
    if (!m_watched.isEmpty())
        refresh(m_watched.values());
    // The heart-beat sent when it started went nowhere while the link was down: send one now
    // rather than a period later, and count the period from here.
    if (m_heartbeat.isActive()) {
        battre();
        m_heartbeat.start(m_period);
    }
}

void PresenceRegistry::reset()
{
    ++m_generation;
    stopHeartbeat();
    m_watched.clear();
    m_lastDeclared.reset();
    if (!m_known.isEmpty()) {
        m_known.clear();
        emit changed();
    }
}

} // namespace vesk

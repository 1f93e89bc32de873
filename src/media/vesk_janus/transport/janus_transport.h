#pragma once

#include "janus_transport_state.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

namespace vesk::janus {

// The asynchronous events of one gateway session. A listener asks the transport to poll the
// session (once polled, further listeners change nothing).
class JanusEventStream : public QObject {
    Q_OBJECT
public:
    JanusEventStream(qint64 sessionId, std::function<void()> onFirstListener, QObject *parent = nullptr);

    qint64 sessionId() const { return m_sessionId; }
    bool isClosed() const { return m_closed; }

    // Transport side.
    void add(const QJsonObject &event);
    void close();

signals:
    void event(const QJsonObject &event);
    void closed();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    const qint64 m_sessionId;
    std::function<void()> m_onFirstListener;
    bool m_closed = false;
};

// How the media client speaks to the gateway: sessions, plugin handles, messages, trickled
// candidates, keep-alives and one stream of events per session. Knows nothing of the video room.
class JanusTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<qint64> createSession() = 0;
    // Throws JanusStateError for a session that is not registered.
    virtual JanusEventStream *events(qint64 sessionId) = 0;
    virtual QCoro::Task<qint64> attachPlugin(qint64 sessionId, QString plugin, std::optional<QString> token) = 0;
    virtual QCoro::Task<QJsonObject> send(qint64 sessionId, qint64 handleId, QJsonObject body,
        std::optional<QString> token, std::optional<QJsonObject> jsep = std::nullopt)
        = 0;
    virtual QCoro::Task<> trickle(
        qint64 sessionId, qint64 handleId, QJsonObject candidate, std::optional<QString> token)
        = 0;
    virtual QCoro::Task<> keepAlive(qint64 sessionId) = 0;
    virtual QCoro::Task<> detachPlugin(qint64 sessionId, qint64 handleId, std::optional<QString> token) = 0;
    // Never fails.
    virtual QCoro::Task<> destroySession(qint64 sessionId) = 0;
    // Stops every poll and closes the transport state stream.
    virtual void dispose() = 0;

    virtual std::optional<QString> token() const = 0;
    virtual void setToken(std::optional<QString> token) = 0;

    bool isStateStreamClosed() const { return m_stateClosed; }

signals:
    // Each change of the transport-wide state, once.
    void transportStateChanged(vesk::janus::JanusTransportState state);
    // The state stream closed (after `dispose`): no state follows.
    void transportStateClosed();

protected:
    void emitTransportState(JanusTransportState state);
    void closeStateStream();

private:
    bool m_stateClosed = false;
};

} // namespace vesk::janus

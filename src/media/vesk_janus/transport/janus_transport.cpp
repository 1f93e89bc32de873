#include "janus_transport.h"

#include <QMetaMethod>

namespace vesk::janus {

JanusEventStream::JanusEventStream(qint64 sessionId, std::function<void()> onFirstListener, QObject *parent)
    : QObject(parent), m_sessionId(sessionId), m_onFirstListener(std::move(onFirstListener))
{
}

void JanusEventStream::add(const QJsonObject &value)
{
    if (!m_closed)
        emit event(value);
}

void JanusEventStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

void JanusEventStream::connectNotify(const QMetaMethod &signal)
{
    // Every new listener asks; the transport polls a session once however often it is asked.
    // (Counting listeners here would need isSignalConnected, which must not be called from
    // these hooks.)
    if (signal == QMetaMethod::fromSignal(&JanusEventStream::event) && !m_closed && m_onFirstListener)
        m_onFirstListener();
}

void JanusTransport::emitTransportState(JanusTransportState state)
{
    if (!m_stateClosed)
        emit transportStateChanged(state);
}

void JanusTransport::closeStateStream()
{
    if (m_stateClosed)
        return;
    m_stateClosed = true;
    emit transportStateClosed();
}

} // namespace vesk::janus

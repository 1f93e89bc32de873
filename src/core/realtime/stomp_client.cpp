/*
 * Runs one STOMP session over a SockJS WebSocket. After `activate`, the server's SockJS open frame
 * triggers CONNECT, and the CONNECTED reply starts the heart-beat timers and lets `subscribe`,
 * `unsubscribe` and `send` through. Incoming text goes through the SockJS decoder, then the STOMP
 * decoder, then to the handler of its subscription. `m_ended` marks the end of the session
 * whichever way it comes; nothing here resets it, so a client serves a single connection. The
 * owner hears of that end at most once, through `failed` or `closed`, and not at all after
 * `release`.
 */
#include "core/realtime/stomp_client.h"

#include "core/realtime/sockjs_framing.h"

#include <QNetworkRequest>
#include <algorithm>

namespace vesk {

namespace {

// A released client gives its socket this long to close politely before it goes anyway.
constexpr std::chrono::milliseconds kReleaseGrace{2000};

// "sx,sy" of a CONNECTED frame: what the server sends and what it wants to receive.
std::pair<qint64, qint64> serverHeartBeat(const QByteArray &value)
{
    // A value without exactly two parts, such as a missing header, counts as 0,0: no beats either
    // way. Text that is not a number gives 0, and negatives are raised to 0.
    const QList<QByteArray> parts = value.split(',');
    if (parts.size() != 2)
        return {0, 0};
    return {std::max<qint64>(0, parts.at(0).trimmed().toLongLong()),
        std::max<qint64>(0, parts.at(1).trimmed().toLongLong())};
}

} // namespace

StompClient::StompClient(StompClientSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    m_connectTimer.setSingleShot(true);
    m_silenceTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("connection timed out")); });
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] { end(QStringLiteral("the server went silent")); });
    // A beat is a lone newline, sent through `writeRaw` like a frame, so it travels as `["\n"]`.
    connect(&m_heartBeatTimer, &QTimer::timeout, this, [this] { writeRaw({QByteArrayLiteral("\n")}); });

    connect(&m_socket, &QWebSocket::textMessageReceived, this, &StompClient::onText);
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this] { end(m_socket.errorString()); });
    // `end` and `release` set `m_ended` before closing the socket, so only a disconnection that
    // neither of them began gets past this check and is reported as `closed`.
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_ended)
            return;
        m_ended = true;
        stopTimers();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_released)
                    emit closed();
            },
            Qt::QueuedConnection);
    });
}

StompClient::~StompClient()
{
    // Cut first, or `abort` could emit signals into the handlers of an object already being
    // destroyed.
    m_socket.disconnect(this);
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

void StompClient::activate()
{
    if (!m_settings.url.isValid() || m_settings.url.isEmpty()) {
        end(QStringLiteral("no usable address"));
        return;
    }
    QNetworkRequest request(m_settings.url);
    for (const auto &[name, value] : std::as_const(m_settings.handshakeHeaders))
        request.setRawHeader(name, value);
    // Runs until CONNECTED arrives, so it covers the network connection, the SockJS open frame and
    // the STOMP handshake together.
    m_connectTimer.start(m_settings.connectTimeout);
    m_socket.open(request);
}

bool StompClient::isConnected() const
{
    return m_stompConnected && !m_ended && m_socket.state() == QAbstractSocket::ConnectedState;
}

QByteArray StompClient::subscribe(const QByteArray &destination, MessageHandler handler)
{
    const QByteArray id = "sub-" + QByteArray::number(m_nextSubscription);
    if (!isConnected() || !write(StompFrame{"SUBSCRIBE", {{"id", id}, {"destination", destination}}, {}}))
        return {};
    // The number moves on only after a successful write; a failed call leaves no handler behind
    // and returns an empty id.
    ++m_nextSubscription;
    m_handlers.insert(id, std::move(handler));
    m_destinations.insert(id, destination);
    return id;
}

bool StompClient::unsubscribe(const QByteArray &id)
{
    // Forgotten even if the frame cannot be sent, so messages still on the way no longer reach
    // this handler.
    m_handlers.remove(id);
    m_destinations.remove(id);
    return isConnected() && write(StompFrame{"UNSUBSCRIBE", {{"id", id}}, {}});
}

bool StompClient::send(const QByteArray &destination, const QByteArray &body)
{
    return isConnected() && write(StompFrame{"SEND", {{"destination", destination}}, body});
}

void StompClient::release()
{
    if (m_released)
        return;
    m_released = true;
    // DISCONNECT has to go out before `m_ended` is set, since `writeRaw` refuses everything
    // afterwards.
    if (isConnected())
        write(StompFrame{"DISCONNECT", {}, {}});
    stopTimers();
    m_handlers.clear();
    m_ended = true;
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    // Whichever comes first, the close or the end of the grace period, deletes the client; a
    // second `deleteLater` does no harm.
    connect(&m_socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(kReleaseGrace, this, &QObject::deleteLater);
    m_socket.close();
}

void StompClient::onText(const QString &text)
{
    if (m_ended)
        return;
    // Only restarted, with the interval set by `onConnected`; before that there is no agreed limit
    // to measure against.
    if (m_silenceTimer.isActive())
        m_silenceTimer.start(); // anything from the server shows it is alive

    const sockjs::ServerFrame frame = sockjs::decodeServerFrame(text);
    switch (frame.kind) {
    case sockjs::ServerFrame::Kind::open: {
        StompFrame connectFrame{"CONNECT", m_settings.connectHeaders, {}};
        const QByteArray beat = QByteArray::number(qint64(m_settings.heartBeat.count()));
        connectFrame.headers.emplaceBack(QByteArrayLiteral("accept-version"), QByteArrayLiteral("1.0,1.1,1.2"));
        connectFrame.headers.emplaceBack(QByteArrayLiteral("heart-beat"), beat + ',' + beat);
        if (!writeRaw({connectFrame.encode()}))
            end(QStringLiteral("could not send CONNECT"));
        return;
    }
    case sockjs::ServerFrame::Kind::heartbeat: return;
    case sockjs::ServerFrame::Kind::close: m_socket.close(); return;
    case sockjs::ServerFrame::Kind::invalid: return;
    case sockjs::ServerFrame::Kind::messages: break;
    }

    // All messages are decoded before any is delivered, so a malformed one drops the whole batch.
    QList<StompFrame> frames;
    for (const QByteArray &message : frame.messages) {
        if (!m_decoder.feed(message, frames)) {
            end(QStringLiteral("malformed STOMP frame"));
            return;
        }
    }
    for (const StompFrame &stompFrame : std::as_const(frames)) {
        onStompFrame(stompFrame);
        // A handler or slot may have released the client or ended the session; the remaining
        // frames are then dropped.
        if (m_ended || m_released)
            return;
    }
}

void StompClient::onStompFrame(const StompFrame &frame)
{
    if (frame.command == "MESSAGE") {
        QByteArray id = frame.header("subscription");
        if (!m_handlers.contains(id)) {
            // Some brokers leave the subscription out; fall back on the destination.
            id = m_destinations.key(frame.header("destination"));
        }
        const auto found = m_handlers.constFind(id);
        if (found == m_handlers.constEnd())
            return;
        const MessageHandler handler = found.value(); // the handler may change our subscriptions
        handler(frame);
    } else if (frame.command == "CONNECTED") {
        onConnected(frame);
    } else if (frame.command == "ERROR") {
        emit errorFrame(frame);
    }
}

void StompClient::onConnected(const StompFrame &frame)
{
    if (m_stompConnected)
        return;
    m_stompConnected = true;
    m_connectTimer.stop();
    // With our 10000 ms and a server value of `5000,20000`, a beat goes out every 20000 ms and the
    // silence limit is 2 * 10000 = 20000 ms. A zero on either side turns that direction off.
    const qint64 ours = m_settings.heartBeat.count();
    const auto [serverSends, serverWants] = serverHeartBeat(frame.header("heart-beat"));
    if (ours > 0 && serverWants > 0)
        m_heartBeatTimer.start(std::chrono::milliseconds(std::max(ours, serverWants)));
    if (ours > 0 && serverSends > 0)
        m_silenceTimer.start(std::chrono::milliseconds(2 * std::max(ours, serverSends)));
    emit connected();
}

bool StompClient::write(const StompFrame &frame)
{
    return writeRaw({frame.encode()});
}

bool StompClient::writeRaw(const QList<QByteArray> &messages)
{
    if (m_ended || m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket.sendTextMessage(sockjs::encodeClientMessages(messages)) > 0;
}

void StompClient::end(const QString &error)
{
    if (m_ended)
        return;
    // Set before `abort`, which can emit `disconnected` at once; its handler would otherwise
    // report `closed` on top of `failed`.
    m_ended = true;
    stopTimers();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    // Reported from the event loop: the caller may be in the middle of a write or a handler.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!m_released)
                emit failed(error);
        },
        Qt::QueuedConnection);
}

void StompClient::stopTimers()
{
    m_connectTimer.stop();
    m_heartBeatTimer.stop();
    m_silenceTimer.stop();
}

} // namespace vesk

#pragma once

#include "core/realtime/stomp_frame.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <functional>

namespace vesk {

struct StompClientSettings {
    QUrl url; // the WebSocket address (already the SockJS session address)
    StompFrame::Headers connectHeaders; // added to CONNECT
    StompFrame::Headers handshakeHeaders; // added to the WebSocket handshake
    // Heart-beats offered both ways; the period used is the larger of this and the server's.
    std::chrono::milliseconds heartBeat{15000};
    // From activation to the CONNECTED frame; a link that takes longer counts as failed.
    std::chrono::milliseconds connectTimeout{10000};
};

// One STOMP 1.2 session over a SockJS WebSocket, used once: activate, then subscribe and send
// while connected, until the link ends. It never reconnects by itself. Every outcome that ends
// the link (`closed` or `failed`) is reported once, from the event loop, never from inside a
// call of ours. Writes on a link that is not connected, or that broke, answer false.
class StompClient : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<void(const StompFrame &message)>;

    explicit StompClient(StompClientSettings settings, QObject *parent = nullptr);
    ~StompClient() override;

    void activate();
    // True once CONNECTED arrived and while the socket is open.
    bool isConnected() const;

    // Subscribes and answers the subscription id; empty when nothing could be sent.
    QByteArray subscribe(const QByteArray &destination, MessageHandler handler);
    bool unsubscribe(const QByteArray &id);
    bool send(const QByteArray &destination, const QByteArray &body);

    // Ends the session (DISCONNECT when connected, then the socket's close) and lets the object
    // go once the socket has closed: after this it reports nothing more.
    void release();

signals:
    void connected();
    void errorFrame(const vesk::StompFrame &frame);
    void closed(); // the socket closed
    void failed(const QString &error); // the socket failed, the server went silent, or a time-out

private:
    void onText(const QString &text);
    void onStompFrame(const StompFrame &frame);
    void onConnected(const StompFrame &frame);
    bool write(const StompFrame &frame);
    bool writeRaw(const QList<QByteArray> &messages);
    void end(const QString &error);
    void stopTimers();

    StompClientSettings m_settings;
    QWebSocket m_socket;
    StompDecoder m_decoder;
    QTimer m_connectTimer;
    QTimer m_heartBeatTimer; // ours, outgoing
    QTimer m_silenceTimer; // the server's, incoming
    QHash<QByteArray, MessageHandler> m_handlers;
    QHash<QByteArray, QByteArray> m_destinations; // subscription id -> destination
    int m_nextSubscription = 0;
    bool m_stompConnected = false;
    bool m_ended = false;
    bool m_released = false;
};

} // namespace vesk

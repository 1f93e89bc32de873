#pragma once

#include "standin_service.h"

#include <QList>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <memory>
#include <vector>

class QWebSocket;

namespace vesk::standin {

// One STOMP frame as the stand-in read it or is about to send it.
struct StompFrame {
    QByteArray command;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    QByteArray encode() const;
    // Reads every frame in `text`; heart-beat newlines between frames are skipped.
    static QList<StompFrame> decodeAll(const QByteArray &text);
};

struct Subscription {
    QByteArray id;
    QByteArray destination;
    int session = 0;
};

// The WebSocket side of the stand-in: SockJS framing ("o", "h", "a[...]", "c[...]") around STOMP
// 1.2 frames. It answers CONNECT with CONNECTED (or an ERROR when told to refuse), keeps the
// subscriptions, records every client frame and pushes what a test asks for.
class RealtimeEndpoint : public QObject {
    Q_OBJECT
public:
    RealtimeEndpoint();
    ~RealtimeEndpoint() override;

    void expectUpgrade(const Request &request);
    void accept(std::unique_ptr<QWebSocket> socket);

    // Scripting.
    void setHeartBeat(const QByteArray &serverHeartBeat) { m_heartBeat = serverHeartBeat; }
    // As a real broker, the endpoint beats at the rate its CONNECTED frame promised; a test that
    // times the beats itself turns that off.
    void beatOnItsOwn(bool on);
    void refuseConnect(const QByteArray &message) { m_refusal = message; }
    void acceptConnect() { m_refusal.clear(); }
    void holdHandshake(bool hold) { m_holdHandshake = hold; } // never send "o"
    // Answers WebSocket upgrades with 503, as a service that is down behind its proxy would.
    void refuseUpgrades(bool refuse) { m_refuseUpgrades = refuse; }
    bool refusesUpgrades() const { return m_refuseUpgrades; }
    // Closes the session after every ERROR frame, as STOMP servers do.
    void closeAfterError(bool close) { m_closeAfterError = close; }

    // Sends a MESSAGE to every subscription on `destination`; returns how many received it.
    int push(const QByteArray &destination, const QByteArray &body,
        const QList<std::pair<QByteArray, QByteArray>> &extraHeaders = {});
    // Like `push`, only to the subscriptions of one session (user queues are per member).
    int pushToSession(int session, const QByteArray &destination, const QByteArray &body);
    // The "Authorization" header of the session's accepted CONNECT frame; empty before it.
    QByteArray connectAuthorization(int session) const;
    void sendError(const QByteArray &message, const QByteArray &body = {});
    void sendRaw(const QByteArray &sockJsFrame); // exactly what goes on the wire
    void sendHeartBeats(); // a SockJS "h" and a STOMP newline to every connected session
    void closeAll(int code = 3000, const QByteArray &reason = "Go away!");
    void dropAll();
    void closeSession(int session, int code = 3000, const QByteArray &reason = "Go away!");
    QList<int> sessionIds() const;

    int sessionCount() const;
    QList<StompFrame> receivedFrames() const { return m_received; }
    int heartBeatsReceived() const { return m_heartBeatsReceived; }
    QList<StompFrame> receivedFrames(const QByteArray &command) const;
    QList<Subscription> subscriptions() const { return m_subscriptions; }
    QList<Request> upgradeRequests() const { return m_upgrades; }

signals:
    void sessionOpened(int session);
    void sessionClosed(int session);
    void frameReceived(const vesk::standin::StompFrame &frame);
    // A client's SEND, with the session it came on (to know who sent it).
    void sent(int session, const vesk::standin::StompFrame &frame);

private:
    struct Session;

    void onText(Session *session, const QString &text);
    void onFrame(Session *session, const StompFrame &frame);
    void sendFrames(Session *session, const QList<QByteArray> &frames);
    void forget(Session *session);
    int deliver(const QByteArray &destination, const QByteArray &body,
        const QList<std::pair<QByteArray, QByteArray>> &extraHeaders, int onlySession);
    void close(Session *session, int code, const QByteArray &reason);
    void startBeating();

    QByteArray m_heartBeat = "15000,15000";
    bool m_beatsOnItsOwn = true;
    QTimer m_beats;
    QByteArray m_refusal;
    bool m_holdHandshake = false;
    bool m_refuseUpgrades = false;
    bool m_closeAfterError = false;
    int m_nextSession = 1;
    int m_nextMessageId = 1;
    int m_heartBeatsReceived = 0;
    QQueue<Request> m_pendingUpgrades;
    QList<Request> m_upgrades;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QList<StompFrame> m_received;
    QList<Subscription> m_subscriptions;
};

} // namespace vesk::standin

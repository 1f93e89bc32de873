#pragma once

#include "core/config/app_config.h"
#include "core/realtime/vesk_event_stream.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>

namespace vesk {

class Session;
class StompClient;
class TokenRefresher;

// How long things take; tests shrink them instead of waiting.
struct RealtimeTimings {
    // Reconnection delays are 1, 2, 4, 8, 16, 30, 30 ... of this unit.
    std::chrono::milliseconds backoffUnit{1000};
    // STOMP heart-beats offered both ways.
    std::chrono::milliseconds heartBeat{15000};
    // From the start of an attempt to CONNECTED; absent: the configuration's connect time-out.
    std::optional<std::chrono::milliseconds> connectTimeout;
};

// The one live connection of the process: STOMP over a SockJS WebSocket at the realtime
// address. It subscribes the member's queues, the watched channel's topics and the followed
// call's topics, republishes what arrives, publishes typing, presence and media state, and
// reconnects by itself with an exponential back-off, renewing the access token when the
// service refuses it. After `dispose` it is inert for good.
//
// Logs "[STOMP] CONNECTED", "[STOMP] DISCONNECTED" and "[STOMP] ERROR: <error>".
class StompVeskEventStream final : public VeskEventStream {
    Q_OBJECT
    Q_PROPERTY(bool coupe READ coupe NOTIFY coupures)
public:
    StompVeskEventStream(AppConfig config, TokenRefresher *refresher, Session *session, RealtimeTimings timings = {},
        QObject *parent = nullptr);
    ~StompVeskEventStream() override;

    void connect() override;
    void watch(const std::optional<QString> &channelId) override;
    void suivreAppel(const QString &channelId, const QString &callId) override;
    void cesserDeSuivreAppel() override;
    bool declarerEtatMedia(const QString &callId, const MediaFlags &flags) override;

    // Senders: true when the frame went out; false while the link cannot send (nothing queued).
    bool signalerSaisie(const QString &channelId);
    bool battre();
    // One of the upper-case presence values ("ONLINE", "DND", "AWAY", "OFFLINE").
    bool declarerStatut(const QString &status);

    // A client exists and its STOMP session is connected.
    bool peutEmettre() const;
    // A link is on its way or up, or a reconnection is planned: nothing more starts by itself
    // while this is false.
    bool attemptPending() const { return m_client != nullptr || m_reconnectTimer.isActive(); }
    // The realtime address, when one is configured and an unexpired access token is open.
    std::optional<QUrl> endpoint() const;
    // The last announced outage flag: true while the link is lost until a new sign-in.
    bool coupe() const { return m_coupe; }
    // The last back-off delay planned; zero after an event arrived.
    std::chrono::milliseconds currentDelay() const { return m_currentDelay; }
    bool isDisposed() const { return m_disposed; }
    std::optional<QString> watchedChannel() const { return m_watchedChannel; }

    // While held, a `connect()` is kept and made at the release: start-up holds the link until its
    // first page is on screen, since opening the web socket loads and starts OpenSSL.
    void holdConnection();
    void releaseConnection();

    // Ends everything for good.
    QCoro::Task<> dispose();
    // Leaves the link for the next member (sign-out): disconnects and forgets the watched
    // channel, the followed call, the back-off and the outage flag; a later `connect()` starts
    // afresh with the session then open.
    void deconnecter();

signals:
    // Someone types in the watched channel.
    void saisies(const QString &userId);
    // The outage flag changed (true: lost until a new sign-in; false: connected).
    void coupures(bool lost);
    // The link is up and subscribed (every CONNECTED): what could not be sent before can go now.
    void connectee();

private:
    struct FollowedCall {
        QString channelId;
        QString callId;
        friend bool operator==(const FollowedCall &, const FollowedCall &) = default;
    };
    enum class Handling { event, typing, mediaState, activeSpeaker, lifecycle };

    void onConnected(StompClient *client);
    void onErrorFrame(StompClient *client, const QByteArray &message, const QByteArray &body);
    void onLinkLost(StompClient *client);
    bool isRefusal(const QByteArray &message, const QByteArray &body) const;
    void releaseClient();
    QCoro::Task<> refreshThenRetry();
    void planReconnection();
    void announce(bool lost);

    QByteArray subscribe(const QString &destination, Handling handling);
    void subscribeChannel();
    void subscribeCall();
    void unsubscribeAll(QList<QByteArray> &handles);
    void handle(Handling handling, const QByteArray &body);
    bool sendFrame(const QString &destination, const QByteArray &body);

    AppConfig m_config;
    TokenRefresher *m_refresher;
    QPointer<Session> m_session;
    RealtimeTimings m_timings;

    StompClient *m_client = nullptr;
    QTimer m_reconnectTimer;
    std::chrono::milliseconds m_currentDelay{0};
    bool m_connectedBefore = false;
    bool m_disposed = false;
    bool m_connectionHeld = false;
    bool m_connectPending = false;
    bool m_coupe = false;
    // Renewals since the last CONNECTED: a service that keeps refusing fresh tokens gets the
    // back-off instead of an immediate retry.
    int m_renewalsSinceConnected = 0;
    // Changes at every `deconnecter`: a renewal still running then belongs to the member who
    // left, and what it brings back must not reconnect.
    quint64 m_generation = 0;

    std::optional<QString> m_watchedChannel;
    QList<QByteArray> m_channelSubscriptions;
    std::optional<FollowedCall> m_followedCall;
    QList<QByteArray> m_callSubscriptions;
    QString m_mediaCallId;
    QJsonObject m_mediaState; // merged flags last declared for m_mediaCallId
};

} // namespace vesk

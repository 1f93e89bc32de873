#pragma once

#include "media/vesk_webrtc/media_capture.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/peer_connection.h"
#include "media/vesk_webrtc/rtp_sender.h"
#include "models/janus_join_config.h"
#include "models/media_values.h"
#include "transport/janus_transport.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>

namespace vesk::janus {

Q_DECLARE_LOGGING_CATEGORY(lcVideoroomCall)

enum class JanusCallPhase { connecting, connected, reconnecting, closed };

// Media trouble that the meeting shows: a capture or output device went away (unplugged,
// taken by the system), or the media of a connection failed (DTLS, decoding).
enum class MediaFault { deviceLost, mediaFailed };

// One participant in one room of the gateway's video-room plugin, over one gateway session: a
// publisher handle for camera and microphone (video in three simulcast layers), one subscriber
// handle and peer connection per remote publisher, and the gateway's events turned into typed
// signals. Order of use: `join`, `publishLocalMedia`, any control, `leave` last; there is no
// way back from `leave`.
class JanusVideoroomCall : public QObject {
    Q_OBJECT
public:
    static constexpr auto plugin = "janus.plugin.videoroom";
    static constexpr std::chrono::seconds keepAliveInterval{30};

    static constexpr int screenBitrate = 2'500'000;
    static constexpr int noSuchFeed = 428; // the gateway's error for a subscription to an absent feed

    // `capture` opens the camera and microphone (the system's devices when null), `display` the
    // shared screen (the desktop's screen capture when null). The transport is not owned; it is
    // disposed by `leave`.
    JanusVideoroomCall(JanusJoinConfig config, JanusTransport *transport,
        std::shared_ptr<webrtc::MediaCapture> capture = nullptr, QObject *parent = nullptr,
        std::shared_ptr<webrtc::DisplayCapture> display = nullptr);
    ~JanusVideoroomCall() override;

    // Completes when the gateway answered the publisher join (the "joined" event may follow).
    QCoro::Task<> join();
    // Captures (once) and publishes the microphone when `audio`, and the camera when `video`.
    QCoro::Task<> publishLocalMedia(bool video, bool audio = true);
    // Releases everything, step by step even when one step fails; the session is destroyed
    // and the transport disposed at the end.
    QCoro::Task<> leave();

    QCoro::Task<> subscribeRemote(qint64 feed, QString display);
    QCoro::Task<> completeSubscriberNegotiation(qint64 handle, QJsonObject offer);
    // 0 (lowest layer) to 2 (highest) for every received video; clamped.
    QCoro::Task<> setPreferredSubstream(int layer);

    // Local devices. The camera and microphone are switched on the existing senders, without a
    // new offer; a replacement track keeps the enabled flag (mute) of the track it replaces.
    QCoro::Task<bool> enableCamera();
    QCoro::Task<> disableCamera();
    QCoro::Task<bool> selectVideoInput(QString deviceId);
    QCoro::Task<bool> selectAudioInput(QString deviceId);
    QCoro::Task<bool> setNoiseSuppression(bool enabled);
    std::optional<QString> selectedAudioInput() const { return m_selectedAudioInput; }
    std::optional<QString> selectedVideoInput() const { return m_selectedVideoInput; }
    bool noiseSuppression() const { return m_noiseSuppression; }

    // A second publisher, display + "#screen", with one video track of the screen (or window)
    // `sourceId`. Throws JanusStateError before `join` and ScreenShareUnsupportedError for every
    // failure to capture or publish.
    QCoro::Task<> startScreenShare(std::optional<QString> sourceId = std::nullopt);
    QCoro::Task<> stopScreenShare();

    // Recovery. This engine can neither make an ICE-restart offer nor change a connection's
    // servers, so an ICE failure rebuilds the connection: the publisher on a new handle, a
    // subscription by subscribing again.
    QCoro::Task<> restartPublisherIce();
    QCoro::Task<> restartSubscriberIce(qint64 feed);
    void updateJoinToken(const QString &token);
    // Connections made from now on use these (with the TCP variants of the addresses); the live
    // ones keep the path they have until it fails.
    void updateTurnCredentials(const QStringList &urls, const QString &username, const QString &credential);
    const JanusJoinConfig &config() const { return m_config; }
    // The back-off of the reconnection: `first`, doubling up to `ceiling`.
    void setReconnectDelays(std::chrono::milliseconds first, std::chrono::milliseconds ceiling);
    // Tests: a participant that only publishes and receives nobody (many of them in one test
    // process would otherwise each decode all the others).
    void setReceivesOthers(bool on) { m_receivesOthers = on; }
    bool isReconnecting() const { return m_reconnecting; }
    // The wait after the running reconnection's last failed attempt; zero before its first
    // failure and once it has ended (a leave ends it when its wait is over).
    std::chrono::milliseconds reconnectDelay() const { return m_reconnectDelay; }

    webrtc::MediaStream *localStream() const { return m_localStream; }
    webrtc::MediaStream *screenStream() const { return m_screenStream; }
    JanusCallPhase phase() const { return m_phase; }
    int preferredSubstream() const { return m_preferredSubstream; }
    bool hasLeft() const { return m_left; }
    bool streamsOpen() const { return m_streamsOpen; }

    // Diagnostics and tests.
    std::optional<qint64> sessionId() const { return m_sessionId; }
    std::optional<qint64> publisherHandle() const { return m_publisherHandle; }
    std::optional<qint64> ownFeedId() const { return m_ownFeedId; }
    QList<qint64> subscribedFeeds() const { return m_subscriptionOrder; }
    webrtc::PeerConnection *publisherConnection() const { return m_publisherConnection; }
    webrtc::PeerConnection *screenConnection() const { return m_screenConnection; }
    std::optional<qint64> screenHandle() const { return m_screenHandle; }
    std::optional<qint64> ownScreenFeedId() const { return m_ownScreenFeedId; }
    webrtc::RtpSender *videoSender() const { return m_videoSender; }
    webrtc::PeerConnection *subscriberConnection(qint64 feed) const { return m_subscriberConnections.value(feed); }
    std::optional<qint64> subscriberHandle(qint64 feed) const;

signals:
    void remoteStream(const vesk::janus::JanusRemoteStream &stream);
    void remoteGone(qint64 feed);
    void qualitySignal(const vesk::janus::ConnectionQualitySignal &signal);
    void phaseChanged(vesk::janus::JanusCallPhase phase);
    void screenShareEnded();
    void talking(const vesk::janus::JanusTalking &talking);
    // The six streams above closed for good (end of `leave`).
    void streamsClosed();
    // A device or a connection's media failed; `reason` is the engine's text.
    void mediaFault(vesk::janus::MediaFault fault, const QString &reason);

private:
    static QJsonObject jsepOf(const webrtc::SessionDescription &description);
    // Signalling.
    QCoro::Task<> establishSignalling();
    void setPhase(JanusCallPhase phase);
    void onTransportState(JanusTransportState state);
    QCoro::Task<> reconnect();
    QCoro::Task<> attachPublisher(qint64 session);
    QCoro::Task<> keepAliveTick();
    QCoro::Task<QJsonObject> sendOn(qint64 handle, QJsonObject body, std::optional<QJsonObject> jsep = std::nullopt);

    // Publishing.
    webrtc::PeerConnection *createConnection();
    void watchConnection(webrtc::PeerConnection *connection, const QString &name, std::optional<qint64> handle);
    webrtc::MediaConstraints captureConstraints(bool audio, bool video) const;
    QCoro::Task<> publishOnNewConnection(bool video, bool audio = true);
    QCoro::Task<> configurePublisher(webrtc::SessionDescription offer, bool audio, bool video);
    void publishTrack(webrtc::MediaStreamTrack *track, webrtc::MediaStream *stream);
    QCoro::Task<> applyPublisherAnswer(QJsonObject jsep);
    QCoro::Task<> applyScreenAnswer(QJsonObject jsep);
    QCoro::Task<> tearDownScreenPublisher();
    QCoro::Task<> publishScreen(webrtc::MediaStreamTrack *track, webrtc::MediaStream *stream);
    QCoro::Task<> handleLocalCandidate(std::optional<qint64> handle, webrtc::IceCandidate candidate);

    // Device controls.
    QCoro::Task<webrtc::MediaStreamTrack *> captureTrack(webrtc::MediaConstraints constraints, bool video);
    QCoro::Task<> addTrackAndRenegotiate(webrtc::MediaStreamTrack *track);
    QCoro::Task<> renegotiatePublisher(bool audio);
    QCoro::Task<webrtc::SessionDescription> createPublisherOffer();
    bool replaceTrackOnPublisher(webrtc::MediaStreamTrack *track);
    QCoro::Task<bool> switchTrack(webrtc::MediaConstraints constraints, bool video);

    // Events.
    QCoro::Task<> handleEvent(QJsonObject event);

    // Remote feeds.
    void processPublisher(const QJsonObject &entry);
    QCoro::Task<> subscribeInBackground(qint64 feed, QString display);
    QCoro::Task<> subscribeToNewStreams(qint64 feed, QStringList mids, QList<bool> flags, int streamCount);
    QCoro::Task<> subscribeAgain(qint64 feed, QString display, QList<bool> flags, int streamCount);
    // A new handle and connection for a subscribed feed: attach, switch, then detach the old.
    QCoro::Task<> resubscribe(qint64 feed);
    webrtc::PeerConnection *createSubscriberConnection(qint64 feed, qint64 handle, const QString &display);
    // `announce`: emit `remoteGone` (the gateway said the feed went); a rebuild removes quietly.
    QCoro::Task<> removeFeed(qint64 feed, bool announce = true);
    QCoro::Task<> dropFeedsMissingFrom(QJsonArray publishers);
    void handleTrack(qint64 feed, const QString &display, const webrtc::TrackEvent &event);
    QCoro::Task<> askForLayer(qint64 handle);
    void forgetFeed(qint64 feed);
    // Every subscription's connection closed and its handle forgotten, nothing emitted.
    void closeSubscriptions();
    bool isOwnFeed(qint64 feed) const;
    // Reports the failures of a local track (a device lost) and of a connection (media failed).
    void watchLocalTrack(webrtc::MediaStreamTrack *track);
    void onLocalTrackFailed(const QString &reason);
    void watchMediaFailure(webrtc::PeerConnection *connection);

    JanusJoinConfig m_config; // TURN part renewed with the ticket
    QPointer<JanusTransport> m_transport;
    std::shared_ptr<webrtc::MediaCapture> m_capture;
    std::shared_ptr<webrtc::DisplayCapture> m_display;
    std::optional<QString> m_joinToken;
    QPointer<webrtc::PeerConnection> m_publisherConnection;
    QHash<qint64, QPointer<webrtc::PeerConnection>> m_subscriberConnections;
    QHash<qint64, JanusRemoteStream> m_remoteStreams;
    QHash<QString, QString> m_streamDescriptions;
    QHash<qint64, QList<bool>> m_screenFlags;
    QHash<qint64, int> m_videoTrackCounts;
    QHash<qint64, int> m_streamCounts;
    QHash<qint64, QStringList> m_subscribedMids;
    QHash<qint64, qint64> m_subscriberHandles;
    QHash<qint64, qint64> m_handleFeeds;
    bool m_publisherAnswerApplied = false;
    QSet<qint64> m_negotiatedHandles;
    QPointer<webrtc::MediaStream> m_localStream;
    std::optional<qint64> m_screenHandle;
    QPointer<webrtc::PeerConnection> m_screenConnection;
    std::optional<qint64> m_ownScreenFeedId;
    bool m_screenAnswerApplied = false;
    QPointer<webrtc::MediaStream> m_screenStream;
    std::optional<QString> m_selectedAudioInput;
    std::optional<QString> m_selectedVideoInput;
    std::optional<qint64> m_sessionId;
    std::optional<qint64> m_publisherHandle;
    QTimer m_keepAlive;
    QMetaObject::Connection m_eventSubscription;
    QMetaObject::Connection m_transportStateSubscription;
    bool m_reconnecting = false;
    bool m_left = false;
    QHash<qint64, QString> m_publisherDisplays;
    QList<qint64> m_publisherOrder; // feeds in the order they were first recorded
    QHash<qint64, bool> m_screenPublishers;
    bool m_streamsOpen = true;
    std::optional<qint64> m_ownFeedId;
    JanusCallPhase m_phase = JanusCallPhase::connecting;
    QPointer<webrtc::RtpSender> m_videoSender;
    int m_preferredSubstream = 2;
    bool m_noiseSuppression = true;

    // Beyond the protocol's own state: what keeps one subscription per feed and stale work away.
    QSet<qint64> m_subscribing; // attach in flight
    QHash<qint64, quint64> m_feedEpochs; // bumped when a feed is removed
    QList<qint64> m_subscriptionOrder;
    QHash<qint64, QPointer<webrtc::MediaStream>> m_feedStreams; // for tracks that name no stream
    bool m_joining = false;
    bool m_rebuildingPublisher = false;
    QSet<qint64> m_rebuildingFeeds;
    QSet<qint64> m_retiredFeeds; // our own feeds of publisher handles that a rebuild replaced
    QMetaObject::Connection m_outputFailure;
    std::chrono::milliseconds m_firstReconnectDelay{1000};
    std::chrono::milliseconds m_reconnectCeiling{30000};
    std::chrono::milliseconds m_reconnectDelay{0};
    bool m_receivesOthers = true;
};

} // namespace vesk::janus

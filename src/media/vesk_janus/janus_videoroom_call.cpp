/*
 * Drives a video-room call as coroutines over a JanusTransport. join opens a session, listens to
 * its events, then attaches the publisher handle and asks to enter the room; publishLocalMedia
 * captures, builds a peer connection and sends its offer, whose answer returns in the reply or
 * through handleEvent. Events are routed by their sender, compared with the publisher handle, the
 * screen handle and the keys of m_handleFeeds. The call may be left or deleted during a wait, so
 * the code after a wait consults a LifetimeGuard and m_left. leave sets m_left first and closes
 * the signals last.
 */
#include "janus_videoroom_call.h"

#include "core/state/lifetime_guard.h"

#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/system_display_capture.h"
#include "media/vesk_webrtc/webrtc_error.h"
#include "transport/janus_error.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace vesk::janus {

Q_LOGGING_CATEGORY(lcVideoroomCall, "vesk.janus.JanusVideoroomCall")

namespace {

// Nullopt for an absent key or a string, so callers can tell "no id" from 0. toInteger keeps the
// full 64 bits of a whole number; the truncated double is only its fallback, so 7.5 gives 7.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toInteger(qint64(value.toDouble()));
}

webrtc::SessionDescription descriptionOf(const QJsonObject &jsep)
{
    return {jsep.value(QLatin1String("type")).toString(), jsep.value(QLatin1String("sdp")).toString()};
}

// Built once and shared by reference. The list runs from the highest layer to the lowest, the
// reverse of the numbering of setPreferredSubstream, where 2 is the highest.
const QList<webrtc::SendEncoding> &simulcastLayers()
{
    static const QList<webrtc::SendEncoding> layers{
        {QStringLiteral("h"), 1'500'000, 1.0, true, 1},
        {QStringLiteral("m"), 500'000, 2.0, true, 1},
        {QStringLiteral("l"), 150'000, 4.0, true, 1},
    };
    return layers;
}

// Takes the word after " typ ", so a candidate containing " typ relay" gives "relay". The result
// goes to the log only.
QString candidateType(const QString &candidate)
{
    static const QRegularExpression type(QStringLiteral(" typ (\\w+)"));
    const QRegularExpressionMatch match = type.match(candidate);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("inconnu");
}

} // namespace

QJsonObject JanusVideoroomCall::jsepOf(const webrtc::SessionDescription &description)
{
    return QJsonObject{{QStringLiteral("type"), description.type}, {QStringLiteral("sdp"), description.sdp}};
}

// The token is read from m_config and not from config, which has been moved from by then; this
// relies on m_config being declared before m_joinToken. The timer only gets its interval here, and
// establishSignalling starts it.
JanusVideoroomCall::JanusVideoroomCall(JanusJoinConfig config, JanusTransport *transport,
    std::shared_ptr<webrtc::MediaCapture> capture, QObject *parent, std::shared_ptr<webrtc::DisplayCapture> display)
    : QObject(parent),
      m_config(std::move(config)),
      m_transport(transport),
      m_capture(capture ? std::move(capture) : std::make_shared<webrtc::PipelineMediaCapture>()),
      m_display(display ? std::move(display) : std::make_shared<webrtc::SystemDisplayCapture>()),
      m_joinToken(m_config.joinToken)
{
    m_keepAlive.setInterval(keepAliveInterval);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { keepAliveTick(); });
}

// Does only what needs no waiting: it closes connections and disposes streams, but sends nothing
// to the gateway. Destroying the session is the work of leave. The subscriptions go first so that
// no handler runs on a half-dismantled call.
JanusVideoroomCall::~JanusVideoroomCall()
{
    disconnect(m_eventSubscription);
    disconnect(m_transportStateSubscription);
    disconnect(m_outputFailure);
    for (const auto &connection : std::as_const(m_subscriberConnections))
        if (connection)
            connection->close();
    if (m_publisherConnection)
        m_publisherConnection->close();
    if (m_screenConnection)
        m_screenConnection->close();
    if (m_localStream)
        m_localStream->dispose();
    if (m_screenStream)
        m_screenStream->dispose();
}

// The lookup is checked first because value() gives 0 for an unknown feed, which would pass for a
// handle.
std::optional<qint64> JanusVideoroomCall::subscriberHandle(qint64 feed) const
{
    if (!m_subscriberHandles.contains(feed))
        return std::nullopt;
    return m_subscriberHandles.value(feed);
}

// Repeating the current phase emits nothing, and neither does any change after leave has closed
// the streams.
void JanusVideoroomCall::setPhase(JanusCallPhase phase)
{
    if (phase == m_phase || !m_streamsOpen)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

// Not a coroutine itself: it hands back the transport's task, so the state error is thrown at the
// call and not when the task is awaited.
QCoro::Task<QJsonObject> JanusVideoroomCall::sendOn(qint64 handle, QJsonObject body, std::optional<QJsonObject> jsep)
{
    if (!m_transport || !m_sessionId)
        throw JanusStateError(QStringLiteral("no gateway session"));
    return m_transport->send(*m_sessionId, handle, body, m_joinToken, jsep);
}

QCoro::Task<> JanusVideoroomCall::join()
{
    if (m_sessionId)
        co_return;
    // The object can be deleted while a coroutine is suspended. The guard lives in the coroutine's
    // frame, so it can still be asked afterwards, and it must be asked before any member is
    // touched.
    const LifetimeGuard guard(this);
    if (m_joining)
        co_return; // one join at a time: a second call sends nothing
    if (!m_transport)
        throw JanusStateError(QStringLiteral("no transport"));
    // Set before the first wait, so that a second join arriving during it returns above.
    m_joining = true;
    // Emits nothing on a first join, since m_phase already starts as connecting.
    setPhase(JanusCallPhase::connecting);
    // The connection outlives a failed join; without this test a retry would connect the slot
    // twice.
    if (!m_transportStateSubscription)
        m_transportStateSubscription
            = connect(m_transport, &JanusTransport::transportStateChanged, this, &JanusVideoroomCall::onTransportState);
    m_transport->setToken(m_joinToken);
    if (!m_outputFailure)
        m_outputFailure = connect(
            &webrtc::AudioOutput::instance(), &webrtc::AudioOutput::failed, this, [this](const QString &reason) {
                if (!m_left && m_streamsOpen)
                    emit mediaFault(MediaFault::deviceLost, reason);
            });
    try {
        co_await establishSignalling();
    } catch (...) {
        // Lets the caller try join again after a failure, which is passed on to it.
        if (guard.alive())
            m_joining = false;
        throw;
    }
    if (!guard.alive())
        co_return;
    m_joining = false;
    // establishSignalling returns normally when the call was left meanwhile. Without this test the
    // phase would go from closed back to connected while leave is still finishing.
    if (m_left)
        co_return;
    setPhase(JanusCallPhase::connected);
    qCInfo(lcVideoroomCall).noquote() << QStringLiteral("Joined room=%1 session=%2 handle=%3")
                                             .arg(m_config.room)
                                             .arg(m_sessionId.value_or(0))
                                             .arg(m_publisherHandle.value_or(0));
}

QCoro::Task<> JanusVideoroomCall::establishSignalling()
{
    const LifetimeGuard guard(this);
    // A copy in the coroutine's frame: the branch below needs the transport even when the call
    // itself is gone.
    QPointer<JanusTransport> transport = m_transport;
    const qint64 session = co_await transport->createSession();
    if (!guard.alive() || m_left) {
        // Left while the session was being made: it would only time out on the gateway.
        if (transport)
            co_await transport->destroySession(session);
        co_return;
    }
    // Session and event subscription are in place before the publisher joins, because the "joined"
    // event may arrive while that request is still being awaited. Until this line leave knows of
    // no session to destroy, hence the clean-up above.
    m_sessionId = session;
    // Drops the subscription to an earlier session, so that its events are no longer handled.
    disconnect(m_eventSubscription);
    m_eventSubscription = connect(transport->events(session), &JanusEventStream::event, this,
        [this](const QJsonObject &event) { handleEvent(event); });
    co_await attachPublisher(session);
    if (!guard.alive() || m_left)
        co_return;
    m_keepAlive.start();
}

QCoro::Task<> JanusVideoroomCall::attachPublisher(qint64 session)
{
    const LifetimeGuard guard(this);
    const qint64 handle = co_await m_transport->attachPlugin(session, QString::fromLatin1(plugin), m_joinToken);
    if (!guard.alive() || m_left)
        co_return;
    // Stored before the request is sent: handleEvent recognises our own "joined" event by
    // comparing its sender with this handle.
    m_publisherHandle = handle;
    const QJsonObject joinRequest{{QStringLiteral("request"), QStringLiteral("join")},
        {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), m_config.room},
        {QStringLiteral("display"), m_config.display}};
    co_await sendOn(handle, joinRequest);
}

// A failed keepalive is only logged. The loss of the session is acted on in onTransportState, when
// the transport reports it.
QCoro::Task<> JanusVideoroomCall::keepAliveTick()
{
    if (!m_sessionId || !m_transport)
        co_return;
    const LifetimeGuard guard(this);
    try {
        co_await m_transport->keepAlive(*m_sessionId);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote() << QStringLiteral("Keepalive failed : ") + describeFailure(failure);
    }
}

void JanusVideoroomCall::onTransportState(JanusTransportState state)
{
    if (state != JanusTransportState::disconnected || m_left || m_reconnecting)
        return;
    qCInfo(lcVideoroomCall) << "Gateway session lost, reconnecting";
    // The task is not awaited; a QCoro coroutine starts at the call and runs on after its task is
    // dropped.
    reconnect();
}

// The call is the QObject parent, so a connection that nobody deletes earlier goes with it.
webrtc::PeerConnection *JanusVideoroomCall::createConnection()
{
    webrtc::RtcConfiguration configuration;
    configuration.iceServers = m_config.iceServers();
    return new webrtc::PeerConnection(configuration, this);
}

// A kind that is not wanted leaves its field unset. The device choices and noise suppression are
// read at the call, so a later capture picks up later settings.
webrtc::MediaConstraints JanusVideoroomCall::captureConstraints(bool audio, bool video) const
{
    webrtc::MediaConstraints constraints;
    if (audio) {
        webrtc::AudioConstraints wanted;
        wanted.noiseSuppression = m_noiseSuppression;
        wanted.deviceId = m_selectedAudioInput;
        constraints.audio = wanted;
    }
    if (video) {
        webrtc::VideoConstraints wanted;
        wanted.deviceId = m_selectedVideoInput;
        constraints.video = wanted;
    }
    return constraints;
}

QCoro::Task<> JanusVideoroomCall::publishLocalMedia(bool video, bool audio)
{
    if (!m_sessionId || !m_publisherHandle)
        throw JanusStateError(QStringLiteral("Call join() before publishLocalMedia()"));
    const LifetimeGuard guard(this);
    // A running screen share is ended before the camera is published. The signal is emitted here
    // because stopScreenShare emits none itself.
    if (m_screenStream) {
        co_await stopScreenShare();
        if (!guard.alive())
            co_return;
        if (m_streamsOpen)
            emit screenShareEnded();
    }
    co_await publishOnNewConnection(video, audio);
}

void JanusVideoroomCall::watchLocalTrack(webrtc::MediaStreamTrack *track)
{
    // A track is published again by every rebuild: one connection per track.
    connect(
        track, &webrtc::MediaStreamTrack::failed, this, &JanusVideoroomCall::onLocalTrackFailed, Qt::UniqueConnection);
}

// A member function and not a lambda, because Qt::UniqueConnection in watchLocalTrack works only
// with pointers to member functions.
void JanusVideoroomCall::onLocalTrackFailed(const QString &reason)
{
    if (!m_left && m_streamsOpen)
        emit mediaFault(MediaFault::deviceLost, reason);
}

void JanusVideoroomCall::watchMediaFailure(webrtc::PeerConnection *connection)
{
    connect(connection, &webrtc::PeerConnection::failed, this, [this](const QString &reason) {
        if (!m_left && m_streamsOpen)
            emit mediaFault(MediaFault::mediaFailed, reason);
    });
}

// The handle is captured by value: candidates of this connection keep going to the handle it was
// made for, even after a rebuild has put another in m_publisherHandle. A connection without a
// handle has its candidates dropped by handleLocalCandidate.
void JanusVideoroomCall::watchConnection(
    webrtc::PeerConnection *connection, const QString &name, std::optional<qint64> handle)
{
    watchMediaFailure(connection);
    connect(connection, &webrtc::PeerConnection::iceCandidate, this,
        [this, handle](const webrtc::IceCandidate &candidate) { handleLocalCandidate(handle, candidate); });
    connect(
        connection, &webrtc::PeerConnection::connectionStateChanged, this, [name](webrtc::PeerConnectionState state) {
            qCDebug(lcVideoroomCall).noquote()
                << QStringLiteral("[WEBRTC] %1 CONNECTION: %2").arg(name, webrtc::stateName(state));
        });
    connect(connection, &webrtc::PeerConnection::signalingStateChanged, this, [name](webrtc::SignalingState state) {
        qCDebug(lcVideoroomCall).noquote()
            << QStringLiteral("[WEBRTC] %1 SIGNALING: %2").arg(name, webrtc::stateName(state));
    });
    connect(
        connection, &webrtc::PeerConnection::iceGatheringStateChanged, this, [name](webrtc::IceGatheringState state) {
            qCDebug(lcVideoroomCall).noquote()
                << QStringLiteral("[WEBRTC] %1 ICE gathering: %2").arg(name, webrtc::stateName(state));
        });
}

QCoro::Task<> JanusVideoroomCall::publishOnNewConnection(bool video, bool audio)
{
    const LifetimeGuard guard(this);
    if (m_publisherConnection) {
        m_publisherConnection->close();
        // Deletion waits for the event loop, so a signal handler of the old connection that is
        // still on the stack does not lose its sender.
        m_publisherConnection->deleteLater();
        m_publisherConnection = nullptr;
    }
    m_videoSender = nullptr;
    // The new connection needs an answer of its own; with the flag still set, applyPublisherAnswer
    // would ignore it.
    m_publisherAnswerApplied = false;

    webrtc::PeerConnection *connection = createConnection();
    m_publisherConnection = connection;
    watchConnection(connection, QStringLiteral("publisher"), m_publisherHandle);
    connect(connection, &webrtc::PeerConnection::iceConnectionStateChanged, this,
        [this, connection](webrtc::IceConnectionState state) {
            qCDebug(lcVideoroomCall).noquote() << "[WEBRTC] publisher ICE:" << webrtc::stateName(state);
            // A late failure of a connection that has since been replaced must not rebuild the
            // current one.
            if (state == webrtc::IceConnectionState::failed && connection == m_publisherConnection)
                restartPublisherIce();
        });

    // A rebuild reuses the stream already captured, so the devices are not opened again. The
    // constraints therefore count only when there is no local stream yet.
    if (!m_localStream) {
        webrtc::MediaStream *captured = co_await m_capture->getUserMedia(captureConstraints(audio, video));
        // With the call gone nobody owns the fresh stream, and disposing it here is what releases
        // the devices.
        if (!guard.alive()) {
            captured->dispose();
            co_return;
        }
        captured->setParent(this);
        m_localStream = captured;
    }
    // Turns null once the connection is deleted, which leave or another rebuild can bring about,
    // so the tests after the waits below do not rely on the raw pointer.
    const QPointer<webrtc::PeerConnection> connectionOpen = connection;
    for (webrtc::MediaStreamTrack *track : m_localStream->audioTracks())
        publishTrack(track, m_localStream);
    for (webrtc::MediaStreamTrack *track : m_localStream->videoTracks())
        publishTrack(track, m_localStream);
    // Nothing to send (no camera and no microphone): an offer without media is refused, so the
    // member takes part receiving only; a camera turned on later is offered on this connection.
    if (m_localStream->audioTracks().isEmpty() && m_localStream->videoTracks().isEmpty())
        co_return;

    const webrtc::SessionDescription offer = co_await connection->createOffer();
    if (!guard.alive() || !connectionOpen)
        co_return;
    co_await connection->setLocalDescription(offer);
    // The handle is tested again because configurePublisher dereferences it without a check of its
    // own.
    if (!guard.alive() || !connectionOpen || !m_publisherHandle)
        co_return;
    co_await configurePublisher(offer, m_localStream && !m_localStream->audioTracks().isEmpty(), video);
}

// The answer can arrive in the reply to this request or as a separate event. Both ways end in
// applyPublisherAnswer, which lets only the first one through.
QCoro::Task<> JanusVideoroomCall::configurePublisher(webrtc::SessionDescription offer, bool audio, bool video)
{
    const LifetimeGuard guard(this);
    const QJsonObject configure{{QStringLiteral("request"), QStringLiteral("configure")},
        {QStringLiteral("audio"), audio}, {QStringLiteral("video"), video}};
    const QJsonObject reply = co_await sendOn(*m_publisherHandle, configure, jsepOf(offer));
    if (!guard.alive())
        co_return;
    // Otherwise the answer comes as an event.
    if (reply.value(QLatin1String("jsep")).isObject())
        co_await applyPublisherAnswer(reply.value(QLatin1String("jsep")).toObject());
}

// Video is first tried as a send-only transceiver with the simulcast layers. If the platform
// refuses with a WebRtcError, the code falls through to a plain addTrack, the path that audio
// takes directly. Either way m_videoSender ends up as the sender that carries the camera.
void JanusVideoroomCall::publishTrack(webrtc::MediaStreamTrack *track, webrtc::MediaStream *stream)
{
    webrtc::PeerConnection *connection = m_publisherConnection;
    watchLocalTrack(track);
    if (track->isVideo()) {
        try {
            webrtc::TransceiverInit init;
            init.direction = webrtc::TransceiverDirection::sendonly;
            init.streams << stream;
            init.sendEncodings = simulcastLayers();
            m_videoSender = connection->addTransceiver(track, init);
            return;
        } catch (const webrtc::WebRtcError &failure) {
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Simulcast refuse par la plateforme, publication simple : ") + failure.message();
        }
    }
    webrtc::RtpSender *sender = connection->addTrack(track, stream);
    if (track->isVideo())
        m_videoSender = sender;
}

// The flag is set before the wait, so a second answer that arrives while the first is being
// applied is dropped. Whoever sends a new offer has to clear it first, as publishOnNewConnection
// does.
QCoro::Task<> JanusVideoroomCall::applyPublisherAnswer(QJsonObject jsep)
{
    if (m_publisherAnswerApplied)
        co_return;
    m_publisherAnswerApplied = true;
    if (m_publisherConnection)
        co_await m_publisherConnection->setRemoteDescription(descriptionOf(jsep));
}

// Works like applyPublisherAnswer with a flag of its own, which tearDownScreenPublisher clears for
// the next share.
QCoro::Task<> JanusVideoroomCall::applyScreenAnswer(QJsonObject jsep)
{
    if (m_screenAnswerApplied)
        co_return;
    m_screenAnswerApplied = true;
    if (m_screenConnection)
        co_await m_screenConnection->setRemoteDescription(descriptionOf(jsep));
}

QCoro::Task<> JanusVideoroomCall::stopScreenShare()
{
    if (!m_screenStream)
        co_return;
    // The captured stream stops now, whatever happens to the call while the handle goes.
    QPointer<webrtc::MediaStream> stream = m_screenStream;
    // Cleared before anything else happens, so a second stop during the wait returns at the top.
    m_screenStream = nullptr;
    if (stream)
        stream->dispose();
    co_await tearDownScreenPublisher();
}

QCoro::Task<> JanusVideoroomCall::tearDownScreenPublisher()
{
    // The connection closes before its handle is detached. deleteLater keeps it in memory until
    // control is back in the event loop.
    if (m_screenConnection) {
        m_screenConnection->close();
        m_screenConnection->deleteLater();
        m_screenConnection = nullptr;
    }
    // Everything of the call is settled before the wait; only the gateway's answer comes later.
    const std::optional<qint64> handle = std::exchange(m_screenHandle, std::nullopt);
    // Forgetting the feed and the flag lets a later share start afresh, with its own feed id and
    // its own answer.
    m_ownScreenFeedId.reset();
    m_screenAnswerApplied = false;
    if (handle && m_sessionId && m_transport) {
        // Transport, session and token are copied so that nothing of the call is read after the
        // wait; that is why no LifetimeGuard is needed here.
        QPointer<JanusTransport> transport = m_transport;
        const qint64 session = *m_sessionId;
        const std::optional<QString> token = m_joinToken;
        // A failed detach is ignored: the local state is already settled, and the caller's
        // remaining steps should still run.
        try {
            co_await transport->detachPlugin(session, *handle, token);
        } catch (const std::exception &) {
        }
    }
}

// Sends one local ICE candidate to the gateway. The end of gathering is sent as "completed": true,
// which tells the gateway to expect no more candidates.
QCoro::Task<> JanusVideoroomCall::handleLocalCandidate(std::optional<qint64> handle, webrtc::IceCandidate candidate)
{
    if (!m_sessionId || !handle || !m_transport)
        co_return;
    QJsonObject body;
    if (!candidate.isEndOfCandidates()) {
        qCDebug(lcVideoroomCall).noquote()
            << QStringLiteral("[WEBRTC] candidate local handle=%1 type=%2%3")
                   .arg(*handle)
                   .arg(candidateType(candidate.candidate))
                   .arg(candidate.candidate.contains(QLatin1String(" tcp ")) ? QStringLiteral(" (tcp)") : QString());
        body = QJsonObject{{QStringLiteral("candidate"), candidate.candidate},
            {QStringLiteral("sdpMid"), candidate.sdpMid}, {QStringLiteral("sdpMLineIndex"), candidate.sdpMLineIndex}};
    } else {
        body = QJsonObject{{QStringLiteral("completed"), true}};
    }
    const LifetimeGuard guard(this);
    // The signal handler in watchConnection drops the task, so a failure that is not logged here
    // would go unnoticed.
    try {
        co_await m_transport->trickle(*m_sessionId, *handle, body, m_joinToken);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Trickle ICE echoue (handle=%1) : %2").arg(*handle).arg(describeFailure(failure));
    }
}

// The event is taken by value because the coroutine can be suspended after the signal that
// delivered it has returned. The order inside matters: room data first, then the session
// description, then hangup and slowlink.
QCoro::Task<> JanusVideoroomCall::handleEvent(QJsonObject event)
{
    const LifetimeGuard guard(this);
    try {
        // The sender is the plugin handle the event concerns, not a feed; m_handleFeeds translates
        // a subscriber handle into its feed.
        const std::optional<qint64> sender = integerOf(event.value(QLatin1String("sender")));
        const QJsonValue dataValue = event.value(QLatin1String("plugindata")).toObject().value(QLatin1String("data"));
        if (dataValue.isObject()) {
            const QJsonObject data = dataValue.toObject();
            const QString kind = data.value(QLatin1String("videoroom")).toString();
            if (data.contains(QLatin1String("error_code"))) {
                qCDebug(lcVideoroomCall).noquote()
                    << QStringLiteral("Janus a refuse (handle=%1) : code=%2 message=%3")
                           .arg(sender ? QString::number(*sender) : QStringLiteral("null"))
                           .arg(data.value(QLatin1String("error_code")).toVariant().toString())
                           .arg(data.value(QLatin1String("error")).toString());
                // A subscription to a feed that is no longer there (it left while we were away):
                // the participant is gone.
                if (data.value(QLatin1String("error_code")).toInt() == noSuchFeed && sender
                    && m_handleFeeds.contains(*sender)) {
                    co_await removeFeed(m_handleFeeds.value(*sender));
                    if (!guard.alive())
                        co_return;
                }
            }
            // "joined" carries the feed id the gateway gave us. Camera and screen join as separate
            // publishers, so the sender decides which of the two ids it is; anything not from the
            // screen handle counts as the camera's.
            const std::optional<qint64> id = integerOf(data.value(QLatin1String("id")));
            if (kind == QLatin1String("joined") && id) {
                if (sender && m_screenHandle && *sender == *m_screenHandle)
                    m_ownScreenFeedId = id;
                else
                    m_ownFeedId = id;
            }
            // The event names a feed, while listeners get a display name. Our own feeds use the
            // configured name, and a feed that is neither ours nor recorded emits nothing.
            if ((kind == QLatin1String("talking") || kind == QLatin1String("stopped-talking")) && id) {
                std::optional<QString> display;
                if (isOwnFeed(*id))
                    display = m_config.display;
                else if (m_publisherDisplays.contains(*id))
                    display = m_publisherDisplays.value(*id);
                if (display && m_streamsOpen)
                    emit talking(JanusTalking{*display, kind == QLatin1String("talking")});
            }
            // Only the publisher handle's own "joined" is used for this. Stale feeds are dropped
            // before the block below goes through the publishers of the same list.
            if (kind == QLatin1String("joined") && sender && m_publisherHandle && *sender == *m_publisherHandle) {
                // The list of a join is the room's whole list: whoever we knew and is not on it
                // left while we were not listening (during a reconnection).
                co_await dropFeedsMissingFrom(data.value(QLatin1String("publishers")).toArray());
                if (!guard.alive())
                    co_return;
            }
            if (kind == QLatin1String("joined") || kind == QLatin1String("event")) {
                const QJsonValue publishers = data.value(QLatin1String("publishers"));
                if (publishers.isArray())
                    for (const QJsonValue &entry : publishers.toArray())
                        if (entry.isObject())
                            processPublisher(entry.toObject());
                // For our own departure the plugin sends the string "ok" in place of a feed id;
                // integerOf turns that into nullopt and nothing is removed. The same holds for
                // "unpublished" below.
                if (const std::optional<qint64> leaving = integerOf(data.value(QLatin1String("leaving")))) {
                    qCDebug(lcVideoroomCall).noquote() << QStringLiteral("feed %1 left the room").arg(*leaving);
                    co_await removeFeed(*leaving);
                    if (!guard.alive())
                        co_return;
                }
                if (const std::optional<qint64> unpublished = integerOf(data.value(QLatin1String("unpublished")))) {
                    qCDebug(lcVideoroomCall).noquote()
                        << QStringLiteral("feed %1 stopped publishing").arg(*unpublished);
                    co_await removeFeed(*unpublished);
                    if (!guard.alive())
                        co_return;
                }
            }
        }
        // Answers belong to the handles on which we send, offers to those on which we receive. An
        // offer for a handle no longer in m_handleFeeds is ignored, since its subscription has
        // been given up.
        const QJsonValue jsepValue = event.value(QLatin1String("jsep"));
        if (jsepValue.isObject() && sender) {
            const QJsonObject jsep = jsepValue.toObject();
            const QString type = jsep.value(QLatin1String("type")).toString();
            if (m_publisherHandle && *sender == *m_publisherHandle && type == QLatin1String("answer"))
                co_await applyPublisherAnswer(jsep);
            else if (m_screenHandle && *sender == *m_screenHandle && type == QLatin1String("answer"))
                co_await applyScreenAnswer(jsep);
            else if (type == QLatin1String("offer") && m_handleFeeds.contains(*sender))
                co_await completeSubscriberNegotiation(*sender, jsep);
            if (!guard.alive())
                co_return;
        }
        // A hangup counts only on a subscriber handle, where it means that feed's media has ended.
        // One on the publisher or screen handle changes nothing here.
        const QString janus = event.value(QLatin1String("janus")).toString();
        if (janus == QLatin1String("hangup") && sender && m_handleFeeds.contains(*sender))
            co_await removeFeed(m_handleFeeds.value(*sender));
        else if (janus == QLatin1String("slowlink") && m_streamsOpen)
            emit qualitySignal(ConnectionQualitySignal{event.value(QLatin1String("uplink")).toBool(false)});
    } catch (const std::exception &failure) {
        // The lambda that starts this coroutine does not await it, so this is the last place where
        // a failure can be reported.
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Event handling failed : ") + describeFailure(failure);
    }
}

// Clears the handle and feed maps together, so that neither points at an entry the other has lost.
// Names and order of the known publishers are kept; leave clears those itself.
void JanusVideoroomCall::closeSubscriptions()
{
    for (const auto &connection : std::as_const(m_subscriberConnections)) {
        if (connection) {
            connection->close();
            connection->deleteLater();
        }
    }
    m_subscriberConnections.clear();
    m_remoteStreams.clear();
    m_subscriberHandles.clear();
    m_handleFeeds.clear();
    m_negotiatedHandles.clear();
    m_subscriptionOrder.clear();
    m_subscribing.clear();
    m_feedStreams.clear();
}

// Covers camera, screen and the feeds of replaced publisher handles, so that after a rebuild an
// event about an old feed of ours is still recognised as our own.
bool JanusVideoroomCall::isOwnFeed(qint64 feed) const
{
    return (m_ownFeedId && feed == *m_ownFeedId) || (m_ownScreenFeedId && feed == *m_ownScreenFeedId)
        || m_retiredFeeds.contains(feed);
}

QCoro::Task<> JanusVideoroomCall::leave()
{
    if (m_left)
        co_return;
    const LifetimeGuard guard(this);
    // Set before the first wait, so that coroutines already under way stop at their next test of
    // it.
    m_left = true;
    m_reconnecting = false;
    // Has to come while m_streamsOpen is still true, because setPhase emits nothing afterwards.
    setPhase(JanusCallPhase::closed);
    // Every step runs even when an earlier one failed: what a failed step leaves behind would
    // otherwise outlive the call (a session polled forever, a camera left on).
    const auto step = [](const char *what, const std::exception &failure) {
        qCWarning(lcVideoroomCall).noquote()
            << QStringLiteral("Leave: %1 failed : %2").arg(QLatin1String(what), describeFailure(failure));
    };
    // The transport is about to be disposed on purpose, and its change of state should no longer
    // reach onTransportState.
    disconnect(m_transportStateSubscription);
    m_transportStateSubscription = {};
    try {
        // The screen share goes first because detaching its handle needs the session and the
        // transport, both of which are given up further down.
        co_await stopScreenShare();
    } catch (const std::exception &failure) {
        step("stopping the screen share", failure);
    }
    if (!guard.alive())
        co_return;
    m_keepAlive.stop();
    // Unsubscribed before the subscriptions are closed, so that no late event can open a new one.
    disconnect(m_eventSubscription);
    m_eventSubscription = {};
    closeSubscriptions();
    if (m_publisherConnection) {
        m_publisherConnection->close();
        m_publisherConnection->deleteLater();
        m_publisherConnection = nullptr;
    }
    // Disposing the stream stops the capture; closing the connection above only stops sending it.
    if (m_localStream) {
        m_localStream->dispose();
        m_localStream = nullptr;
    }
    m_videoSender = nullptr;
    if (m_sessionId && m_transport) {
        const qint64 session = *m_sessionId;
        // The request still travels over the transport, so dispose has to wait until after it.
        co_await m_transport->destroySession(session);
        if (!guard.alive())
            co_return;
    }
    m_sessionId.reset();
    m_publisherHandle.reset();
    m_publisherDisplays.clear();
    m_publisherOrder.clear();
    m_screenPublishers.clear();
    if (m_transport)
        m_transport->dispose();
    // Cleared before the signal, so a listener that asks streamsOpen() already gets false.
    m_streamsOpen = false;
    emit streamsClosed();
}

} // namespace vesk::janus

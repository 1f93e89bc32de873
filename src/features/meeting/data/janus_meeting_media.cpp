/*
 * Runs a meeting's call against the gateway and passes the call's signals on as the MeetingMedia
 * ones. `connect` readies GStreamer and the capture, builds a transport with a call on top, wires
 * the signals, then joins and publishes; `leave` cuts the signals, leaves and gives up both
 * objects. The other operations go to `m_call` and answer false or null, or do nothing, while
 * there is none. A coroutine may resume after this object or its call has gone, so code that still
 * needs members after a wait first checks a LifetimeGuard, then the connection number or the call
 * pointer.
 */
#include "janus_meeting_media.h"

#include "core/state/lifetime_guard.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/gst_runtime.h"

namespace vesk::meeting {

Q_LOGGING_CATEGORY(lcMeetingMedia, "vesk.meeting.JanusMeetingMedia")

using namespace std::chrono_literals;

namespace {

constexpr auto connectTimeout = 15s;
// Longer than the connect limit because the gateway may hold a long poll open while it has nothing
// to report.
constexpr auto receiveTimeout = 60s;

// The call's answer, or false when it failed.
QCoro::Task<bool> falseOnFailure(QCoro::Task<bool> operation, const char *what)
{
    try {
        // The await has to sit inside the try: a failed task throws where it is awaited, not where
        // it is made.
        co_return co_await std::move(operation);
    } catch (const std::exception &failure) {
        qCWarning(lcMeetingMedia).noquote() << what << "failed:" << janus::describeFailure(failure);
        co_return false;
    }
}

} // namespace

JanusMeetingMedia::JanusMeetingMedia(QString gatewayAddress, Engine engine, QObject *parent)
    : MeetingMedia(parent), m_gatewayAddress(std::move(gatewayAddress)), m_engine(std::move(engine))
{
}

// The connections are cut first, so a signal emitted while the members are being destroyed cannot
// reach a handler of this half-destroyed object. `leave` is not run here; `m_call` is declared
// after `m_transport`, so it is destroyed before the transport it points to.
JanusMeetingMedia::~JanusMeetingMedia()
{
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        QObject::disconnect(subscription);
}

QCoro::Task<bool> JanusMeetingMedia::connect(CallMediaTicket ticket, bool video, bool audio)
{
    // Each attempt takes the next number, and one that wakes from the preparation waits to find a
    // different number gives up. If attempt 1 is still waiting for GStreamer when attempt 2 sets
    // the number to 2, attempt 1 answers false and builds nothing.
    const quint64 number = ++m_connectionNumber;
    if (m_gatewayAddress.isEmpty())
        co_return false;
    const LifetimeGuard guard(this);
    // GStreamer's first start (its registry scan) runs on the media worker, not here.
    co_await webrtc::prepareGStreamer();
    // The guard is tested first, since reading `m_connectionNumber` is only valid while this
    // object exists.
    if (!guard.alive() || m_connectionNumber != number)
        co_return false;
    // A capture given through the Engine serves each call in turn; without one, a new pipeline
    // capture is made for each connection.
    std::shared_ptr<webrtc::MediaCapture> capture = m_engine.capture;
    if (!capture) {
        // The device list starts off the UI thread.
        std::shared_ptr<webrtc::DeviceMonitor> devices = co_await webrtc::DeviceMonitor::sharedStarted();
        if (!guard.alive() || m_connectionNumber != number)
            co_return false;
        capture = std::make_shared<webrtc::PipelineMediaCapture>(webrtc::PipelineMediaCapture::Sources{}, devices);
    }
    if (m_call) {
        // One call at a time: a call that is still live is left before the next one starts.
        co_await leave();
        if (!guard.alive())
            co_return false;
    }
    // `reportFault` drops a fault equal to the last one, so the old value must go or the new
    // call's first fault of the same kind would stay silent.
    m_fault.reset();
    // The call below receives only a raw pointer to this transport, so the transport must outlive
    // it.
    m_transport = std::make_unique<janus::LongPollHttpTransport>(
        std::make_unique<janus::GatewayHttpClient>(m_gatewayAddress, connectTimeout, receiveTimeout));
    if (m_engine.pollRetryDelays)
        m_transport->setRetryDelays(m_engine.pollRetryDelays->first, m_engine.pollRetryDelays->second);

    janus::JanusJoinConfig config;
    config.room = ticket.janusRoomId;
    // The room knows each participant by its service user id; feeds are matched to people by it.
    config.display = ticket.participantUserId;
    config.joinToken = ticket.janusJoinToken;
    config.turnUrls = ticket.urls;
    config.username = ticket.username;
    config.credential = ticket.credential;
    m_call = std::make_unique<janus::JanusVideoroomCall>(
        config, m_transport.get(), std::move(capture), nullptr, m_engine.display);
    if (m_engine.reconnectDelays)
        m_call->setReconnectDelays(m_engine.reconnectDelays->first, m_engine.reconnectDelays->second);
    // Remembers which call this attempt made: after each wait, a different `m_call` means that it
    // was left or replaced in the meantime.
    janus::JanusVideoroomCall *call = m_call.get();

    // Wired before `join`, so that signals emitted during the join are already passed on. The
    // connections are kept in a list for `leave` and the destructor to cut.
    m_subscriptions << QObject::connect(
        call, &janus::JanusVideoroomCall::remoteStream, this, [this](const janus::JanusRemoteStream &stream) {
            emit remotes(RemoteMedia{stream.feed, stream.display, stream.stream, stream.isScreen});
        });
    m_subscriptions << QObject::connect(
        call, &janus::JanusVideoroomCall::remoteGone, this, [this](qint64 feed) { emit departs(feed); });
    m_subscriptions << QObject::connect(
        call, &janus::JanusVideoroomCall::screenShareEnded, this, [this] { emit partageInterrompu(); });
    m_subscriptions << QObject::connect(call, &janus::JanusVideoroomCall::talking, this,
        [this](const janus::JanusTalking &talking) { emit orateurs(talking.display, talking.talking); });
    m_subscriptions << QObject::connect(call, &janus::JanusVideoroomCall::qualitySignal, this,
        [this](const janus::ConnectionQualitySignal &signal) { emit coupures(signal.uplink); });
    m_subscriptions << QObject::connect(
        call, &janus::JanusVideoroomCall::mediaFault, this, [this](janus::MediaFault fault, const QString &reason) {
            // Only the loss of a device keeps its own kind; the engine's other faults are all
            // reported as mediaFailed.
            reportFault(
                fault == janus::MediaFault::deviceLost ? MediaFault::deviceLost : MediaFault::mediaFailed, reason);
        });

    try {
        co_await call->join();
        // A `leave` during the join empties `m_call` and schedules the call's deletion, so `call`
        // may dangle and must not be used before this comparison.
        if (!guard.alive() || m_call.get() != call)
            co_return false;
        co_await call->publishLocalMedia(video, audio);
        if (!guard.alive() || m_call.get() != call)
            co_return false;
        co_return true;
    } catch (const std::exception &failure) {
        if (!guard.alive())
            co_return false;
        qCDebug(lcMeetingMedia).noquote() << QStringLiteral("JanusMeetingMedia.connect : échec média (url=%1) : %2")
                                                 .arg(m_gatewayAddress, janus::describeFailure(failure));
    }
    // Reached when joining or publishing threw. Only this attempt's own call is left; one started
    // by a newer `connect` keeps running.
    if (m_call.get() == call)
        co_await leave();
    co_return false;
}

QCoro::Task<> JanusMeetingMedia::leave()
{
    // Cut before leaving, so that the call's last signals are not announced as events of the
    // meeting.
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        QObject::disconnect(subscription);
    m_subscriptions.clear();
    // Both objects move into locals before the first wait. A second `leave` or a new `connect`
    // then finds no call, and nothing after the wait touches this object, which may be gone by
    // then.
    std::unique_ptr<janus::JanusVideoroomCall> call = std::move(m_call);
    std::unique_ptr<janus::LongPollHttpTransport> transport = std::move(m_transport);
    if (!call) {
        if (transport)
            transport.release()->deleteLater();
        co_return;
    }
    try {
        co_await call->leave();
    } catch (const std::exception &failure) {
        // A failed leave is only logged: the call and transport still have to be released below.
        qCWarning(lcMeetingMedia).noquote() << "leaving the call failed:" << janus::describeFailure(failure);
    }
    // Work of the call may still finish on a later turn: the call goes then, and its transport
    // only after it, when nothing of the call can use it any more.
    janus::LongPollHttpTransport *spent = transport.release();
    if (spent)
        QObject::connect(call.get(), &QObject::destroyed, spent, &QObject::deleteLater);
    call.release()->deleteLater();
}

void JanusMeetingMedia::reportFault(MediaFault fault, const QString &reason)
{
    // Emits on a change of kind only: deviceLost, deviceLost, mediaFailed gives two signals, not
    // three.
    if (m_fault == fault)
        return;
    m_fault = fault;
    qCWarning(lcMeetingMedia).noquote() << (fault == MediaFault::deviceLost ? "device lost:" : "media failed:")
                                        << reason;
    emit mediaFault(fault);
}

webrtc::MediaStream *JanusMeetingMedia::local() const
{
    return m_call ? m_call->localStream() : nullptr;
}

webrtc::MediaStream *JanusMeetingMedia::localScreen() const
{
    return m_call ? m_call->screenStream() : nullptr;
}

void JanusMeetingMedia::setMicrophone(bool on)
{
    // Muting keeps the tracks in place and only switches them; without a call or local stream the
    // request is dropped, not remembered.
    if (webrtc::MediaStream *stream = local())
        for (webrtc::MediaStreamTrack *track : stream->audioTracks())
            track->setEnabled(on);
}

void JanusMeetingMedia::setCamera(bool on)
{
    if (!m_call)
        return;
    // The two directions differ: off goes through the call's `disableCamera`, while on merely
    // enables the video tracks that the local stream already has. With no such track, on has no
    // effect here; `publierLaCamera` is the way that asks the call to enable a camera.
    if (!on) {
        m_call->disableCamera();
        return;
    }
    if (webrtc::MediaStream *stream = local())
        for (webrtc::MediaStreamTrack *track : stream->videoTracks())
            track->setEnabled(true);
}

QCoro::Task<bool> JanusMeetingMedia::publierLaCamera()
{
    if (!m_call)
        co_return false;
    co_return co_await m_call->enableCamera();
}

QCoro::Task<bool> JanusMeetingMedia::partagerLEcran()
{
    return partager(std::nullopt);
}

QCoro::Task<bool> JanusMeetingMedia::partager(std::optional<QString> sourceId)
{
    if (!m_call)
        co_return false;
    const LifetimeGuard guard(this);
    try {
        co_await m_call->startScreenShare(sourceId);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcMeetingMedia).noquote() << "screen share failed:" << janus::describeFailure(failure);
        co_return false;
    }
    // Success is read from the result: a start that threw nothing but left no screen stream
    // answers false. The guard comes first because `localScreen` reads `m_call`.
    co_return guard.alive() && localScreen() != nullptr;
}

QCoro::Task<> JanusMeetingMedia::arreterLePartage()
{
    if (!m_call)
        co_return;
    try {
        co_await m_call->stopScreenShare();
    } catch (const std::exception &) {
    }
}

QCoro::Task<bool> JanusMeetingMedia::selectCamera(QString deviceId)
{
    if (!m_call)
        co_return false;
    co_return co_await falseOnFailure(m_call->selectVideoInput(deviceId), "camera switch");
}

QCoro::Task<bool> JanusMeetingMedia::selectMicrophone(QString deviceId)
{
    if (!m_call)
        co_return false;
    co_return co_await falseOnFailure(m_call->selectAudioInput(deviceId), "microphone switch");
}

QCoro::Task<bool> JanusMeetingMedia::setNoiseSuppression(bool on)
{
    if (!m_call)
        co_return false;
    co_return co_await falseOnFailure(m_call->setNoiseSuppression(on), "noise suppression change");
}

int JanusMeetingMedia::substreamFor(int participantCount)
{
    // Janus numbers simulcast layers from 0, the lowest, to 2, the highest, so fewer people get a
    // better picture: 2 people give 2, 3 to 9 give 1, and 10 or more give 0.
    if (participantCount <= 2)
        return 2;
    if (participantCount <= 9)
        return 1;
    return 0;
}

void JanusMeetingMedia::ajusterLaQualite(int participantCount)
{
    forcerLaQualite(substreamFor(participantCount));
}

void JanusMeetingMedia::forcerLaQualite(int substream)
{
    // The choice is not stored, so one made without a call is lost and has to be made again once a
    // call exists.
    if (m_call)
        m_call->setPreferredSubstream(substream);
}

QCoro::Task<> JanusMeetingMedia::renouvelerLeBillet(CallMediaTicket ticket)
{
    if (!m_call)
        co_return;
    // Renewed in place, without leaving the call: only the join token and the TURN details are
    // taken from the new ticket, not its room or participant id.
    m_call->updateJoinToken(ticket.janusJoinToken);
    m_call->updateTurnCredentials(ticket.urls, ticket.username, ticket.credential);
}

} // namespace vesk::meeting

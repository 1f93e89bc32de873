// The local side of the video-room call beyond the first publication: the camera on and off,
// other cameras and microphones, noise suppression, and the screen shared as a second publisher.

#include "janus_videoroom_call.h"

#include "core/state/lifetime_guard.h"

#include "media/vesk_webrtc/webrtc_error.h"
#include "transport/janus_error.h"

namespace vesk::janus {

namespace {

// An engine error is caught first because its own message is the text wanted. Everything else goes
// through describeFailure, so callers can pass any std::exception they caught.
QString failureText(const std::exception &failure)
{
    if (const auto *engine = dynamic_cast<const webrtc::WebRtcError *>(&failure))
        return engine->message();
    return describeFailure(failure);
}

// Takes a track out of the stream and ends it.
void discardTrack(webrtc::MediaStream *stream, webrtc::MediaStreamTrack *track)
{
    // The stream may be null, the track may not. It leaves the stream before it is stopped, so the
    // stream never holds an ended track from here.
    if (stream)
        stream->removeTrack(track);
    track->stop();
    // Deletion waits for the event loop, so code further up the stack that still holds the pointer
    // can finish.
    track->deleteLater();
}

} // namespace

// Opens a capture, takes its first track of the wanted kind and disposes of the rest. The result
// is owned by the call. It is null when the capture has no such track or the call was destroyed
// meanwhile; a failed capture throws to the caller.
QCoro::Task<webrtc::MediaStreamTrack *> JanusVideoroomCall::captureTrack(
    webrtc::MediaConstraints constraints, bool video)
{
    // Made before the first suspension: once the coroutine resumes, the guard can be asked whether
    // the call still exists without touching its members.
    const LifetimeGuard guard(this);
    webrtc::MediaStream *captured = co_await m_capture->getUserMedia(constraints);
    webrtc::MediaStreamTrack *track = nullptr;
    const QList<webrtc::MediaStreamTrack *> tracks = video ? captured->videoTracks() : captured->audioTracks();
    if (!tracks.isEmpty()) {
        track = tracks.first();
        // Must happen before the dispose below, so that the disposal covers only what is left in
        // the captured stream.
        captured->removeTrack(track);
        // A destroyed call cannot be a parent. The track is then left without one and is ended a
        // few steps further on.
        track->setParent(guard.alive() ? this : nullptr);
    }
    captured->dispose();
    if (!guard.alive() && track) {
        track->stop();
        track->deleteLater();
        co_return nullptr;
    }
    co_return track;
}

// Swaps the track into the first sender that now carries the same kind. A sender without a track
// has no kind to compare and is skipped, so this finds nothing for a camera that disableCamera
// detached. False means nothing was replaced and the caller still has to deal with the track.
bool JanusVideoroomCall::replaceTrackOnPublisher(webrtc::MediaStreamTrack *track)
{
    if (!m_publisherConnection)
        return false;
    for (webrtc::RtpSender *sender : m_publisherConnection->senders()) {
        if (sender->track() && sender->track()->kind() == track->kind()) {
            sender->replaceTrack(track);
            return true;
        }
    }
    return false;
}

// Creates the offer and sets it as the local description, in that order, and returns it for
// sending. The connection is watched through a QPointer because it can be deleted while the offer
// is being made; that ends in the same exception as having no publisher at all.
QCoro::Task<webrtc::SessionDescription> JanusVideoroomCall::createPublisherOffer()
{
    if (!m_publisherConnection)
        throw JanusStateError(QStringLiteral("publisher absent"));
    QPointer<webrtc::PeerConnection> connection = m_publisherConnection;
    const webrtc::SessionDescription offer = co_await connection->createOffer();
    if (!connection)
        throw JanusStateError(QStringLiteral("publisher absent"));
    co_await connection->setLocalDescription(offer);
    co_return offer;
}

// Makes a new offer on the existing publisher and sends it through configurePublisher. Without a
// session or a publisher handle it returns quietly, so a caller cannot take a normal return as
// proof that an offer went out.
QCoro::Task<> JanusVideoroomCall::renegotiatePublisher(bool audio)
{
    if (!m_sessionId || !m_publisherHandle)
        co_return;
    const LifetimeGuard guard(this);
    // Cleared before the offer is made, so that the flag speaks of this round and not of the
    // answer to an earlier offer.
    m_publisherAnswerApplied = false;
    const webrtc::SessionDescription offer = co_await createPublisherOffer();
    if (!guard.alive() || !m_publisherHandle)
        co_return;
    co_await configurePublisher(offer, audio, true);
}

// Used when no sender can take the track, so a new offer is needed. It throws before touching the
// track if there is no publisher connection.
QCoro::Task<> JanusVideoroomCall::addTrackAndRenegotiate(webrtc::MediaStreamTrack *track)
{
    if (!m_publisherConnection)
        throw JanusStateError(QStringLiteral("publisher absent"));
    if (m_localStream) {
        m_localStream->addTrack(track);
        publishTrack(track, m_localStream);
    }
    // The audio flag follows the local stream: a stream with only a camera gives false, one with a
    // microphone gives true. With no local stream it is true.
    co_await renegotiatePublisher(!m_localStream || m_localStream->hasAudio());
}

QCoro::Task<> JanusVideoroomCall::disableCamera()
{
    if (!m_localStream)
        co_return;
    // The sender lets go of the track before the track is ended. A failure here is swallowed,
    // since the camera has to be switched off either way.
    if (m_videoSender) {
        try {
            m_videoSender->replaceTrack(nullptr);
        } catch (const std::exception &) {
        }
    }
    // Nothing is renegotiated: the video transceiver stays, without a track.
    for (webrtc::MediaStreamTrack *track : m_localStream->videoTracks())
        discardTrack(m_localStream, track);
}

// Tries the cheapest way first: re-enable a track already there, then put a new capture on the
// existing sender, and only then renegotiate. Standard exceptions become a false result and a log
// line, so callers need not catch them.
QCoro::Task<bool> JanusVideoroomCall::enableCamera()
{
    const LifetimeGuard guard(this);
    try {
        if (m_localStream && m_localStream->hasVideo()) {
            const QList<webrtc::MediaStreamTrack *> tracks = m_localStream->videoTracks();
            for (webrtc::MediaStreamTrack *track : tracks)
                track->setEnabled(true);
            // The track can be present while the sender is empty. Enabling it alone would send
            // nothing, so it is attached again.
            if (m_videoSender && !m_videoSender->track()) {
                try {
                    watchLocalTrack(tracks.first());
                    m_videoSender->replaceTrack(tracks.first());
                } catch (const std::exception &failure) {
                    qCWarning(lcVideoroomCall).noquote()
                        << QStringLiteral("Rattachement camera au sender echoue : ") + failureText(failure);
                    m_videoSender = nullptr;
                }
            }
            co_return true;
        }
        // Checked before the capture, so no camera is opened without a session to publish in.
        if (!m_sessionId)
            co_return false;
        webrtc::MediaStreamTrack *track = co_await captureTrack(captureConstraints(false, true), true);
        if (!guard.alive() || !track)
            co_return false;
        // Replacing the track of an existing sender needs no new offer. If it fails, the sender is
        // forgotten and control falls through to the renegotiation below with the same captured
        // track.
        if (m_videoSender) {
            try {
                watchLocalTrack(track);
                m_videoSender->replaceTrack(track);
                if (m_localStream)
                    m_localStream->addTrack(track);
                co_return true;
            } catch (const std::exception &failure) {
                qCWarning(lcVideoroomCall).noquote()
                    << QStringLiteral("replaceTrack camera echoue, renegociation : ") + failureText(failure);
                m_videoSender = nullptr;
            }
        }
        co_await addTrackAndRenegotiate(track);
        co_return true;
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Activation camera echouee : ") + failureText(failure);
        co_return false;
    }
}

// Moves the camera or microphone to a newly captured track. The new one is captured first, so a
// failed capture throws while the old track is still being sent. False means nothing was switched.
QCoro::Task<bool> JanusVideoroomCall::switchTrack(webrtc::MediaConstraints constraints, bool video)
{
    const LifetimeGuard guard(this);
    webrtc::MediaStreamTrack *track = co_await captureTrack(constraints, video);
    if (!guard.alive())
        co_return false;
    if (!track)
        throw webrtc::WebRtcError(QStringLiteral("the capture gave no %1 track").arg(video ? u"video" : u"audio"));
    // Read after the capture, because the local tracks can change while it is pending.
    const QList<webrtc::MediaStreamTrack *> current = m_localStream
        ? (video ? m_localStream->videoTracks() : m_localStream->audioTracks())
        : QList<webrtc::MediaStreamTrack *>();
    // A muted microphone or a paused camera stays so on its new device.
    if (!current.isEmpty())
        track->setEnabled(current.first()->enabled());
    // With no current track the publisher is not asked at all. In both failing cases the new track
    // is in no stream yet, so it must be ended here or the device would stay open.
    if (current.isEmpty() || !replaceTrackOnPublisher(track)) {
        track->stop();
        track->deleteLater();
        co_return false;
    }
    watchLocalTrack(track);
    // The old track goes only after the sender has accepted the new one, and before the new one
    // joins the stream, so the two never sit there together.
    discardTrack(m_localStream, current.first());
    m_localStream->addTrack(track);
    co_return true;
}

QCoro::Task<bool> JanusVideoroomCall::selectVideoInput(QString deviceId)
{
    // Stored before the checks, so the choice is kept even when nothing is switched now, as during
    // a screen share or with the camera off.
    m_selectedVideoInput = deviceId;
    if (m_screenStream || !m_localStream || !m_localStream->hasVideo())
        co_return false;
    co_return co_await switchTrack(captureConstraints(false, true), true);
}

QCoro::Task<bool> JanusVideoroomCall::selectAudioInput(QString deviceId)
{
    m_selectedAudioInput = deviceId;
    if (!m_localStream || !m_localStream->hasAudio())
        co_return false;
    co_return co_await switchTrack(captureConstraints(true, false), false);
}

QCoro::Task<bool> JanusVideoroomCall::setNoiseSuppression(bool enabled)
{
    // The setting is kept without a microphone too. With one, it is applied by capturing the
    // microphone again and swapping the track, not by changing the running track.
    m_noiseSuppression = enabled;
    if (!m_localStream || !m_localStream->hasAudio())
        co_return false;
    co_return co_await switchTrack(captureConstraints(true, false), false);
}

// Captures the screen, publishes it and records the share only once that worked. A missing session
// throws JanusStateError; a refused capture, a capture without video and a failed publication all
// throw ScreenShareUnsupportedError. A second start during a share does nothing.
QCoro::Task<> JanusVideoroomCall::startScreenShare(std::optional<QString> sourceId)
{
    if (!m_sessionId)
        throw JanusStateError(QStringLiteral("join() doit preceder startScreenShare()"));
    if (m_screenStream)
        co_return;
    const LifetimeGuard guard(this);
    webrtc::DisplayConstraints constraints;
    constraints.sourceId = sourceId;
    webrtc::MediaStream *captured = nullptr;
    try {
        captured = co_await m_display->getDisplayMedia(constraints);
    } catch (const std::exception &failure) {
        throw ScreenShareUnsupportedError(failureText(failure));
    }
    // The capture has no parent yet, so it must be disposed of here even though the call is gone.
    if (!guard.alive()) {
        captured->dispose();
        co_return;
    }
    webrtc::MediaStreamTrack *track = captured->firstVideoTrack();
    if (!track) {
        captured->dispose();
        throw ScreenShareUnsupportedError(QStringLiteral("Aucune piste video capturee"));
    }
    // The capture belongs to the call: a call that goes away while publishing takes it along.
    captured->setParent(this);
    // The failure is carried out of the handler as text because C++ allows no co_await inside a
    // catch block, and the teardown below has to be awaited.
    std::optional<QString> failed;
    try {
        co_await publishScreen(track, captured);
    } catch (const std::exception &failure) {
        if (!guard.alive())
            throw;
        failed = failureText(failure);
    }
    if (!guard.alive())
        co_return;
    // A leave that ran meanwhile found no share to stop: this one must not outlive the call.
    if (!failed && m_left)
        failed = QStringLiteral("the call was left");
    if (failed) {
        qCWarning(lcVideoroomCall).noquote() << QStringLiteral("Partage ecran : echec de publication : ") + *failed;
        captured->dispose();
        co_await tearDownScreenPublisher();
        throw ScreenShareUnsupportedError(QStringLiteral("publication ecran echouee : ") + *failed);
    }
    // Set last: this member is what makes a second start return early and selectVideoInput leave
    // the camera alone.
    m_screenStream = captured;
}

// Publishes the screen on a handle and connection of its own: attach, join the room, add the
// track, send the offer, apply the answer. The session must exist on entry. It returns quietly
// when the call was destroyed and throws on other failures, leaving the cleanup to
// startScreenShare.
QCoro::Task<> JanusVideoroomCall::publishScreen(webrtc::MediaStreamTrack *track, webrtc::MediaStream *stream)
{
    const LifetimeGuard guard(this);
    const qint64 session = *m_sessionId;
    const qint64 handle = co_await m_transport->attachPlugin(session, QString::fromLatin1(plugin), m_joinToken);
    if (!guard.alive())
        co_return;
    // Recorded before the check that may throw, so the call already knows the handle when
    // startScreenShare tears the publisher down.
    m_screenHandle = handle;
    if (m_left || m_sessionId != session)
        throw JanusStateError(QStringLiteral("the call left or lost its session"));

    webrtc::PeerConnection *connection = createConnection();
    m_screenConnection = connection;
    watchConnection(connection, QStringLiteral("screen publisher"), handle);
    connect(connection, &webrtc::PeerConnection::iceConnectionStateChanged, this, [](webrtc::IceConnectionState state) {
        qCDebug(lcVideoroomCall).noquote() << "[WEBRTC] screen publisher ICE:" << webrtc::stateName(state);
    });

    // The screen joins as another publisher under a marked name: a display of "desk" becomes
    // "desk#screen".
    const QJsonObject join{{QStringLiteral("request"), QStringLiteral("join")},
        {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), m_config.room},
        {QStringLiteral("display"), m_config.display + QStringLiteral("#screen")}};
    const QJsonObject joined = co_await sendOn(handle, join);
    if (!guard.alive())
        co_return;
    qCDebug(lcVideoroomCall).noquote() << "Partage ecran : reponse join =" << joined;
    const QJsonValue id = joined.value(QLatin1String("plugindata"))
                              .toObject()
                              .value(QLatin1String("data"))
                              .toObject()
                              .value(QLatin1String("id"));
    // Read as a 64-bit integer because a double is exact only up to 2^53. The double is just the
    // fallback for a value that is not a whole number.
    if (id.isDouble())
        m_ownScreenFeedId = id.toInteger(qint64(id.toDouble()));

    webrtc::TransceiverInit init;
    init.direction = webrtc::TransceiverDirection::sendonly;
    init.streams << stream;
    webrtc::RtpSender *sender = connection->addTransceiver(track, init);
    try {
        // Sharp text over smooth motion: one layer at a high bitrate that keeps its resolution.
        QList<webrtc::SendEncoding> encodings = sender->encodings();
        // With no encoding listed there would be nothing to put the bitrate on, so one is made. A
        // failure in this block is only logged: the share goes on with default quality.
        if (encodings.isEmpty())
            encodings << webrtc::SendEncoding{QString(), screenBitrate, 1.0, true, 1};
        for (webrtc::SendEncoding &encoding : encodings) {
            encoding.maxBitrate = screenBitrate;
            encoding.active = true;
        }
        sender->setEncodings(encodings);
        sender->setDegradationPreference(webrtc::DegradationPreference::maintainResolution);
    } catch (const std::exception &failure) {
        qCDebug(lcVideoroomCall).noquote() << QStringLiteral("Qualite ecran non appliquee : ") + failureText(failure);
    }

    m_screenAnswerApplied = false;
    const QPointer<webrtc::PeerConnection> connectionOpen = connection;
    const webrtc::SessionDescription offer = co_await connection->createOffer();
    if (!guard.alive())
        co_return;
    // Checked after the suspension, since the connection can be deleted while the offer is made
    // even though the call lives on.
    if (!connectionOpen)
        throw JanusStateError(QStringLiteral("the screen connection closed"));
    co_await connection->setLocalDescription(offer);
    if (!guard.alive())
        co_return;
    const QJsonObject configure{{QStringLiteral("request"), QStringLiteral("configure")},
        {QStringLiteral("audio"), false}, {QStringLiteral("video"), true}};
    const QJsonObject reply = co_await sendOn(handle, configure, jsepOf(offer));
    if (!guard.alive())
        co_return;
    qCDebug(lcVideoroomCall).noquote() << "Partage ecran : reponse configure =" << reply.value(QLatin1String("janus"));
    // The answer is applied here only if it came with the reply; otherwise the method ends with
    // the offer sent.
    if (reply.value(QLatin1String("jsep")).isObject())
        co_await applyScreenAnswer(reply.value(QLatin1String("jsep")).toObject());
}

} // namespace vesk::janus

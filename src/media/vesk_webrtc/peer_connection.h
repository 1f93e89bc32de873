#pragma once

#include "gst_handles.h"
#include "ui_dispatch.h"
#include "webrtc_types.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::webrtc {

class MediaStream;
class MediaStreamTrack;
class RtpSender;
struct PendingReply;
struct ConnectionContext;
struct RemoteBranch;

struct TransceiverInit {
    TransceiverDirection direction = TransceiverDirection::sendonly;
    QList<MediaStream *> streams;
    QList<SendEncoding> sendEncodings;
};

// A received track with the streams it belongs to and the media section that carries it.
struct TrackEvent {
    QPointer<MediaStreamTrack> track;
    QList<QPointer<MediaStream>> streams;
    QString mid;
};

// One WebRTC peer connection over a webrtcbin in a pipeline of its own. Operations run on the UI
// thread; everything webrtcbin reports from its threads is handed to the UI thread before any
// signal is emitted. Received audio plays through the process's audio output; received video
// is decoded to pictures for views.
class PeerConnection : public QObject {
    Q_OBJECT
public:
    // Throws WebRtcError when the engine's elements are missing.
    explicit PeerConnection(const RtcConfiguration &configuration, QObject *parent = nullptr);
    ~PeerConnection() override;

    QCoro::Task<SessionDescription> createOffer();
    QCoro::Task<SessionDescription> createAnswer();
    QCoro::Task<> setLocalDescription(SessionDescription description);
    QCoro::Task<> setRemoteDescription(SessionDescription description);

    // Sends `track` in one encoding; the sender is returned (owned by the connection).
    RtpSender *addTrack(MediaStreamTrack *track, MediaStream *stream);
    // Sends `track` with the given encodings (several: simulcast layers); throws WebRtcError
    // when the engine cannot.
    RtpSender *addTransceiver(MediaStreamTrack *track, const TransceiverInit &init);
    QList<RtpSender *> senders() const;
    // A data channel with default options (its media section is part of the next offer).
    // Throws WebRtcError when the engine has no data channels.
    void createDataChannel(const QString &label);

    std::optional<SessionDescription> localDescription() const { return m_localDescription; }
    std::optional<SessionDescription> remoteDescription() const { return m_remoteDescription; }
    IceConnectionState iceConnectionState() const { return m_iceConnectionState; }
    PeerConnectionState connectionState() const { return m_connectionState; }
    SignalingState signalingState() const { return m_signalingState; }
    IceGatheringState iceGatheringState() const { return m_iceGatheringState; }

    // Stops all media at once; operations still waiting fail, later ones fail at once.
    void close();
    bool isClosed() const { return m_closed; }
    // Why the media of this connection failed (a decoder, DTLS or transport error), once it has.
    std::optional<QString> failure() const { return m_failure; }

    // The received tracks so far.
    QList<MediaStreamTrack *> remoteTracks() const;

    // For diagnostics and tests: the element that does the work (null once closed).
    GstElement *webrtcbin() const { return m_webrtcbin; }

signals:
    void iceCandidate(const vesk::webrtc::IceCandidate &candidate);
    void iceConnectionStateChanged(vesk::webrtc::IceConnectionState state);
    void connectionStateChanged(vesk::webrtc::PeerConnectionState state);
    void signalingStateChanged(vesk::webrtc::SignalingState state);
    void iceGatheringStateChanged(vesk::webrtc::IceGatheringState state);
    void trackReceived(const vesk::webrtc::TrackEvent &event);
    // The media failed for good (emitted once); the connection has to be rebuilt.
    void failed(const QString &reason);

private:
    friend struct ConnectionContext;
    void applyConfiguration(const RtcConfiguration &configuration);
    void connectSignals();
    std::shared_ptr<PendingReply> newPromise(GstPromise **promise);
    // Runs one of webrtcbin's actions on the media worker.
    void emitOnWorker(std::function<void(GstElement *)> emission);
    QCoro::Task<SessionDescription> createDescription(const char *signal, const char *field);
    QCoro::Task<> applyDescription(const char *signal, SessionDescription description);
    void throwIfClosed() const;

    template<typename State>
    bool changeState(State &current, State next, void (PeerConnection::*changed)(State));

    // UI-thread handlers of what webrtcbin reported.
    void onLocalCandidate(int mlineIndex, const QString &candidate);
    void onIceConnectionState(IceConnectionState state);
    void onConnectionState(PeerConnectionState state);
    void onSignalingState(SignalingState state);
    void onIceGatheringState(IceGatheringState state);
    void onRemoteBranch(const std::shared_ptr<RemoteBranch> &branch);
    void onFailure(const QString &reason);

    std::shared_ptr<UiBridge> m_bridge;
    std::shared_ptr<ConnectionContext> m_context;
    ElementPtr m_pipeline;
    GstElement *m_webrtcbin = nullptr; // owned by the pipeline
    QList<gulong> m_handlers;
    QList<RtpSender *> m_senders;
    QList<GObject *> m_dataChannels; // owned references
    QList<QPointer<MediaStreamTrack>> m_remoteTracks;
    QHash<QString, QPointer<MediaStream>> m_remoteStreams; // by stream id
    std::vector<std::shared_ptr<PendingReply>> m_pending;
    std::optional<SessionDescription> m_localDescription;
    std::optional<SessionDescription> m_remoteDescription;
    IceConnectionState m_iceConnectionState = IceConnectionState::newState;
    PeerConnectionState m_connectionState = PeerConnectionState::newState;
    SignalingState m_signalingState = SignalingState::stable;
    IceGatheringState m_iceGatheringState = IceGatheringState::newState;
    std::optional<QString> m_failure;
    bool m_closed = false;
};

} // namespace vesk::webrtc

Q_DECLARE_METATYPE(vesk::webrtc::TrackEvent)

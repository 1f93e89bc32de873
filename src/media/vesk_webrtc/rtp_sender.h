#pragma once

#include "gst_handles.h"
#include "webrtc_types.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace vesk::webrtc {

class MediaStreamTrack;
class SampleConsumer;

// Sends one track on a peer connection: the track's samples go into an encoding branch of the
// connection's pipeline (VP8 in one or more simulcast layers, or Opus) that ends at one
// transceiver of the webrtcbin. The track can be replaced without a new offer.
class RtpSender : public QObject {
    Q_OBJECT
public:
    // Builds the branch inside `pipeline` for `webrtcbin` and returns the sender; throws
    // WebRtcError when it cannot (an element missing, layers asked of an audio track).
    static RtpSender *create(GstElement *pipeline, GstElement *webrtcbin, MediaStreamTrack *track,
        TransceiverDirection direction, const QString &streamId, const QList<SendEncoding> &encodings, QObject *parent);
    ~RtpSender() override;

    MediaStreamTrack *track() const { return m_track; }
    QString kind() const { return m_kind; }
    QList<SendEncoding> encodings() const { return m_encodings; }
    // New bitrates and active flags for the existing layers (as many as the sender has; their
    // number and scaling stay). Throws WebRtcError for a different number of layers.
    void setEncodings(const QList<SendEncoding> &encodings);
    DegradationPreference degradationPreference() const { return m_degradation; }
    void setDegradationPreference(DegradationPreference preference);
    // The media section of the transceiver, once an offer or answer placed it.
    std::optional<int> mediaIndex() const;
    QString mid() const { return m_mid; }

    // Sends `track` from now on (null sends nothing). Throws WebRtcError for a track of the
    // other kind.
    void replaceTrack(MediaStreamTrack *track);

    // Brings the branch to the state of its pipeline (once linked).
    void start();

    // After a local description: the header extensions carry the transceiver's mid (webrtcbin
    // does not write it itself, and knows it only once both descriptions are set).
    void setMid(const QString &mid);

    // The branch stops feeding the connection (before the pipeline goes).
    void detach();

    // Where key-frame requests for the layers must be sent (null for a single stream): the
    // layers' funnel, which routes each request to its layer's encoder.
    GstPad *layerRequests() const { return m_layerRequests.get(); }

private:
    RtpSender(const QString &kind, QObject *parent);
    void buildVideo(GstElement *pipeline, GstPad *target, bool simulcast);
    void buildAudio(GstElement *pipeline, GstPad *target);
    void addAll(GstElement *pipeline, std::initializer_list<GstElement *> elements);

    const QString m_kind;
    QPointer<MediaStreamTrack> m_track;
    QList<SendEncoding> m_encodings;
    ElementPtr m_appsrc;
    PadPtr m_webrtcPad;
    std::shared_ptr<SampleConsumer> m_feed;
    QList<GObject *> m_midExtensions; // owned references
    QString m_mid;
    PadPtr m_layerRequests;
    QList<GstElement *> m_elements; // owned by the pipeline
    QList<GstElement *> m_encoders; // one per layer, owned by the pipeline
    QList<GstElement *> m_layerValves; // idem
    DegradationPreference m_degradation = DegradationPreference::balanced;
};

} // namespace vesk::webrtc

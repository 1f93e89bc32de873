#pragma once

#include "gst_handles.h"
#include "media_capture.h"
#include "media_stream_track.h"

namespace vesk::webrtc {

// A local track's own capture pipeline: the source, conversion to what the senders take (I420
// video, 48 kHz mono audio after the voice processing) and, for video, RGBA pictures for views
// while one shows the track.
class CaptureSource : public TrackSource {
public:
    // Builds and starts the pipeline for `track`; throws WebRtcError when it cannot start.
    static std::unique_ptr<CaptureSource> startVideo(
        MediaStreamTrack *track, const QString &sourceDescription, const VideoConstraints &constraints);
    static std::unique_ptr<CaptureSource> startAudio(
        MediaStreamTrack *track, const QString &sourceDescription, const AudioConstraints &constraints);
    ~CaptureSource() override;

    void stop() override;
    void setRendering(bool rendering) override;

private:
    CaptureSource() = default;
    void start(MediaStreamTrack *track);

    ElementPtr m_pipeline;
    GstElement *m_previewValve = nullptr;
    QString m_echoProbe; // held while the capture runs
};

} // namespace vesk::webrtc

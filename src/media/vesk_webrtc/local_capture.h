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
    // Build the pipeline for `track` from `source` (a floating element, taken), not started yet;
    // throw WebRtcError when it cannot be built.
    static std::unique_ptr<CaptureSource> buildVideo(
        MediaStreamTrack *track, GstElement *source, const VideoConstraints &constraints);
    static std::unique_ptr<CaptureSource> buildDisplay(
        MediaStreamTrack *track, GstElement *source, const DisplayConstraints &constraints);
    static std::unique_ptr<CaptureSource> buildAudio(
        MediaStreamTrack *track, GstElement *source, const AudioConstraints &constraints);
    // Starts the built pipelines on the media worker, where opening a device may block; throws
    // WebRtcError naming the first that could not start (every one is stopped then).
    static QCoro::Task<> startAll(QList<CaptureSource *> captures);
    // Keeps `resource` (a portal session, a descriptor) open as long as the capture runs.
    void holdWhileRunning(std::shared_ptr<void> resource) { m_held = std::move(resource); }
    ~CaptureSource() override;

    void stop() override;
    void setRendering(bool rendering) override;
    GstElement *pipeline() const override { return m_pipeline.get(); }

private:
    CaptureSource() = default;
    static std::unique_ptr<CaptureSource> buildPictures(
        MediaStreamTrack *track, GstElement *source, const QString &rawCaps);
    void watch(MediaStreamTrack *track);

    ElementPtr m_pipeline;
    GstElement *m_previewValve = nullptr;
    QString m_echoProbe; // held while the capture runs
    std::shared_ptr<void> m_held;
    QString m_kind; // the track's kind, for the failure
};

// A stream with one screen track captured from `source` (a floating element, taken); `held`
// lives as long as the capture. The capture starts on the media worker.
QCoro::Task<MediaStream *> captureDisplay(
    GstElement *source, DisplayConstraints constraints, std::shared_ptr<void> held);

} // namespace vesk::webrtc

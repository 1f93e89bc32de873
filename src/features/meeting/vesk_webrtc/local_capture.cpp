/*
 * Builds the GStreamer pipelines behind local microphone and camera tracks and ties each to its
 * track. getUserMedia makes a track for each requested kind and gives it a CaptureSource, which
 * links a source to its processing, connects the app sinks to the track's buffers and only then
 * starts playing. Samples then flow from the sinks into those buffers, and a pipeline error ends
 * the track. The destructor calls stop, so a capture that fails halfway is cleaned up by the same
 * path.
 */
#include "local_capture.h"

#include "appsink_feed.h"
#include "audio_output.h"
#include "gst_runtime.h"
#include "media_stream.h"
#include "webrtc_error.h"

#include <QPointer>

namespace vesk::webrtc {

namespace {

// The lookup adds a reference that is given back here, so the result is borrowed: callers must not
// unreference it or keep it longer than the bin. An unknown name gives null.
GstElement *element(GstElement *bin, const char *name)
{
    GstElement *found = gst_bin_get_by_name(GST_BIN(bin), name);
    if (found)
        gst_object_unref(found); // the bin keeps it alive
    return found;
}

// Each branch of the tee has its own leaky queue, which drops the oldest buffers beyond 2, so a
// slow consumer loses frames instead of holding up the other branch. The valve starts closed, so
// no RGBA conversion runs until setRendering opens it. Without async=false, the sink behind the
// closed valve would wait for a first buffer and keep the pipeline from reaching the playing
// state.
QString videoPipeline(const VideoConstraints &constraints)
{
    return QStringLiteral(
        "videoconvert ! videoscale ! videorate ! "
        "video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1 ! "
        "tee name=split "
        "split. ! queue leaky=downstream max-size-buffers=2 ! appsink name=raw sync=false async=false "
        "split. ! queue leaky=downstream max-size-buffers=2 ! valve name=preview drop=true ! "
        "videoconvert ! video/x-raw,format=RGBA ! appsink name=frames sync=false async=false max-buffers=1 "
        "drop=true")
        .arg(constraints.idealWidth)
        .arg(constraints.idealHeight)
        .arg(constraints.idealFrameRate);
}

QString audioPipeline(const AudioConstraints &constraints, const QString &echoProbe)
{
    QString description = QStringLiteral("audioconvert ! audioresample ! "
                                         "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved ! ");
    // With all three options off, webrtcdsp is left out. With only noise suppression on, the text
    // has echo-cancel=false noise-suppression=true gain-control=false and names no probe.
    if (constraints.echoCancellation || constraints.noiseSuppression || constraints.autoGainControl) {
        description += QStringLiteral("webrtcdsp echo-cancel=%1 noise-suppression=%2 gain-control=%3 ")
                           .arg(constraints.echoCancellation ? u"true" : u"false")
                           .arg(constraints.noiseSuppression ? u"true" : u"false")
                           .arg(constraints.autoGainControl ? u"true" : u"false");
        if (constraints.echoCancellation)
            description += QStringLiteral("probe=%1 ").arg(echoProbe);
        description += QStringLiteral("! audioconvert ! ");
    }
    return description + QStringLiteral("appsink name=raw sync=false async=false");
}

ElementPtr buildPipeline(const QString &sourceDescription, const QString &processing)
{
    ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement *source = parseBin(sourceDescription, true);
    gst_bin_add(GST_BIN(pipeline.get()), source);
    GstElement *rest = parseBin(processing, true);
    gst_bin_add(GST_BIN(pipeline.get()), rest);
    if (!gst_element_link(source, rest))
        throw WebRtcError(QStringLiteral("cannot link the capture source \"%1\"").arg(sourceDescription));
    return pipeline;
}

} // namespace

std::unique_ptr<CaptureSource> CaptureSource::startVideo(
    MediaStreamTrack *track, const QString &sourceDescription, const VideoConstraints &constraints)
{
    std::unique_ptr<CaptureSource> capture(new CaptureSource());
    capture->m_pipeline = buildPipeline(sourceDescription, videoPipeline(constraints));
    capture->m_previewValve = element(capture->m_pipeline.get(), "preview");
    feedAppSink(element(capture->m_pipeline.get(), "frames"),
        [frames = track->frames()](GstSample *sample) { frames->push(sample); });
    capture->start(track);
    return capture;
}

std::unique_ptr<CaptureSource> CaptureSource::startAudio(
    MediaStreamTrack *track, const QString &sourceDescription, const AudioConstraints &constraints)
{
    std::unique_ptr<CaptureSource> capture(new CaptureSource());
    // The probe's name goes into the pipeline text, so it is acquired first. If building then
    // throws, m_pipeline is still null and the destructor only gives the probe back.
    if (constraints.echoCancellation)
        capture->m_echoProbe = AudioOutput::instance().acquireEchoProbe();
    capture->m_pipeline = buildPipeline(sourceDescription, audioPipeline(constraints, capture->m_echoProbe));
    capture->start(track);
    return capture;
}

void CaptureSource::start(MediaStreamTrack *track)
{
    feedAppSink(
        element(m_pipeline.get(), "raw"), [samples = track->samples()](GstSample *sample) { samples->push(sample); });
    // Watching begins before playing, so errors raised during the start are covered. The track may
    // be gone when one arrives, hence the QPointer.
    watchPipelineErrors(
        m_pipeline.get(), track->bridge(), [track = QPointer<MediaStreamTrack>(track)](const QString &) {
            if (track)
                track->markEnded();
        });
    // Only an immediate failure throws. An asynchronous change counts as started, and a later
    // error ends the track through the watcher.
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        unwatchPipelineErrors(m_pipeline.get());
        throw WebRtcError(QStringLiteral("the %1 capture could not start").arg(track->kind()));
    }
}

CaptureSource::~CaptureSource()
{
    stop();
}

void CaptureSource::stop()
{
    // GStreamer elements must be back in the null state before their last reference goes. The
    // valve is borrowed from the pipeline, so its pointer is cleared too; a second call finds
    // nothing left to do.
    if (m_pipeline) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        unwatchPipelineErrors(m_pipeline.get());
        m_pipeline.reset();
        m_previewValve = nullptr;
    }
    if (!m_echoProbe.isEmpty())
        AudioOutput::instance().releaseEchoProbe(std::exchange(m_echoProbe, QString()));
}

void CaptureSource::setRendering(bool rendering)
{
    // Audio captures and stopped ones have no valve.
    if (m_previewValve)
        g_object_set(m_previewValve, "drop", rendering ? FALSE : TRUE, nullptr);
}

QCoro::Task<MediaStream *> PipelineMediaCapture::getUserMedia(MediaConstraints constraints)
{
    ensureGStreamer();
    auto stream = std::make_unique<MediaStream>(QStringLiteral("local"));
    if (constraints.audio) {
        auto *track = new MediaStreamTrack(MediaStreamTrack::Kind::audio, QStringLiteral("microphone"));
        stream->addTrack(track);
        track->setSource(CaptureSource::startAudio(track, m_sources.audio, *constraints.audio));
    }
    if (constraints.video) {
        auto *track = new MediaStreamTrack(MediaStreamTrack::Kind::video, QStringLiteral("camera"));
        stream->addTrack(track);
        track->setSource(CaptureSource::startVideo(track, m_sources.video, *constraints.video));
    }
    // The caller takes ownership. If the camera fails after the microphone has started, the
    // exception destroys the stream instead.
    co_return stream.release();
}

} // namespace vesk::webrtc

#include "local_capture.h"

#include "appsink_feed.h"
#include "audio_output.h"
#include "device_monitor.h"
#include "gst_runtime.h"
#include "media_stream.h"
#include "media_worker.h"
#include "webrtc_error.h"

#include "core/async/completion.h"

#include <QPointer>
#include <atomic>
#include <optional>

namespace vesk::webrtc {

namespace {

GstElement *element(GstElement *bin, const char *name)
{
    GstElement *found = gst_bin_get_by_name(GST_BIN(bin), name);
    if (found)
        gst_object_unref(found); // the bin keeps it alive
    return found;
}

// `rawCaps`: what the senders get, I420 at a size and rate.
QString videoPipeline(const QString &rawCaps)
{
    return QStringLiteral(
        "videoconvert ! videoscale ! videorate ! %1 ! "
        "tee name=split "
        "split. ! queue leaky=downstream max-size-buffers=2 ! appsink name=raw sync=false async=false "
        "split. ! queue leaky=downstream max-size-buffers=2 ! valve name=preview drop=true ! "
        "videoconvert ! video/x-raw,format=RGBA ! appsink name=frames sync=false async=false max-buffers=1 "
        "drop=true")
        .arg(rawCaps);
}

QString audioPipeline(const AudioConstraints &constraints, const QString &echoProbe)
{
    QString description = QStringLiteral("audioconvert ! audioresample ! "
                                         "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved ! ");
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

ElementPtr buildPipeline(GstElement *source, const QString &processing)
{
    ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    gst_bin_add(GST_BIN(pipeline.get()), source);
    GstElement *rest = parseBin(processing, true);
    gst_bin_add(GST_BIN(pipeline.get()), rest);
    if (!gst_element_link(source, rest))
        throw WebRtcError(
            QStringLiteral("cannot link the capture source %1").arg(QString::fromUtf8(GST_ELEMENT_NAME(source))));
    return pipeline;
}

} // namespace

std::unique_ptr<CaptureSource> CaptureSource::buildPictures(
    MediaStreamTrack *track, GstElement *source, const QString &rawCaps)
{
    std::unique_ptr<CaptureSource> capture(new CaptureSource());
    capture->m_pipeline = buildPipeline(source, videoPipeline(rawCaps));
    capture->m_previewValve = element(capture->m_pipeline.get(), "preview");
    feedAppSink(element(capture->m_pipeline.get(), "frames"),
        [frames = track->frames()](GstSample *sample) { frames->push(sample); });
    capture->watch(track);
    return capture;
}

std::unique_ptr<CaptureSource> CaptureSource::buildVideo(
    MediaStreamTrack *track, GstElement *source, const VideoConstraints &constraints)
{
    return buildPictures(track, source,
        QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
            .arg(constraints.idealWidth)
            .arg(constraints.idealHeight)
            .arg(constraints.idealFrameRate));
}

std::unique_ptr<CaptureSource> CaptureSource::buildDisplay(
    MediaStreamTrack *track, GstElement *source, const DisplayConstraints &constraints)
{
    // A size range: a smaller screen keeps its size, a larger one is scaled down with borders
    // that keep its proportions.
    return buildPictures(track, source,
        QStringLiteral("video/x-raw,format=I420,width=[16,%1],height=[16,%2],framerate=%3/1,pixel-aspect-ratio=1/1")
            .arg(constraints.maxWidth)
            .arg(constraints.maxHeight)
            .arg(constraints.frameRate));
}

std::unique_ptr<CaptureSource> CaptureSource::buildAudio(
    MediaStreamTrack *track, GstElement *source, const AudioConstraints &constraints)
{
    std::unique_ptr<CaptureSource> capture(new CaptureSource());
    if (constraints.echoCancellation)
        capture->m_echoProbe = AudioOutput::instance().acquireEchoProbe();
    capture->m_pipeline = buildPipeline(source, audioPipeline(constraints, capture->m_echoProbe));
    capture->watch(track);
    return capture;
}

void CaptureSource::watch(MediaStreamTrack *track)
{
    m_kind = track->kind();
    // The first sample is told to the track once: a capture waits for it before it counts as started.
    auto told = std::make_shared<std::atomic<bool>>(false);
    feedAppSink(element(m_pipeline.get(), "raw"),
        [samples = track->samples(), bridge = track->bridge(), told, track](GstSample *sample) {
            samples->push(sample);
            // The bridge runs it only while the track lives.
            if (!told->exchange(true))
                bridge->post([track] { track->markFlowing(); });
        });
    // A device that goes away (unplugged, taken by the system) fails its capture: the track
    // ends with the reason, and whoever publishes it says so.
    watchPipelineErrors(
        m_pipeline.get(), track->bridge(), [track = QPointer<MediaStreamTrack>(track)](const QString &reason) {
            if (track)
                track->markFailed(reason);
        });
}

QCoro::Task<> CaptureSource::startAll(QList<CaptureSource *> captures)
{
    QList<GstElement *> pipelines;
    for (CaptureSource *capture : captures)
        pipelines << GST_ELEMENT(gst_object_ref(capture->m_pipeline.get()));
    // Opening a device can block: never on the UI thread. The pipelines are our references,
    // so they outlive a capture dropped meanwhile.
    auto failed = std::make_shared<qsizetype>(-1);
    // Bound to a local first: captures with destructors inside a co_await are freed twice.
    const std::function<void()> start = [pipelines, failed] {
        for (qsizetype index = 0; index < pipelines.size(); ++index) {
            if (*failed < 0
                && gst_element_set_state(pipelines.at(index), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
                *failed = index;
        }
        if (*failed >= 0)
            for (GstElement *pipeline : pipelines)
                gst_element_set_state(pipeline, GST_STATE_NULL);
        for (GstElement *pipeline : pipelines)
            gst_object_unref(pipeline);
    };
    co_await onMediaWorker(start);
    if (*failed < 0)
        co_return;
    // Each capture's own stop, when its owner drops it, stops watching its pipeline.
    const QString kind = captures.at(*failed)->m_kind;
    throw WebRtcError(QStringLiteral("the %1 capture could not start").arg(kind));
}

CaptureSource::~CaptureSource()
{
    stop();
}

void CaptureSource::stop()
{
    if (m_pipeline) {
        // Closing a device can block; the worker closes it, before any later capture opens one.
        MediaWorker::post([pipeline = m_pipeline.release()] {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            unwatchPipelineErrors(pipeline);
            gst_object_unref(pipeline);
        });
        m_previewValve = nullptr;
    }
    if (!m_echoProbe.isEmpty())
        AudioOutput::instance().releaseEchoProbe(std::exchange(m_echoProbe, QString()));
}

void CaptureSource::setRendering(bool rendering)
{
    if (m_previewValve)
        g_object_set(m_previewValve, "drop", rendering ? FALSE : TRUE, nullptr);
}

GstElement *PipelineMediaCapture::source(const std::optional<QString> &wantedId, bool video) const
{
    const QString &description = video ? m_sources.video : m_sources.audio;
    if (!wantedId && !description.isEmpty())
        return parseBin(description, true);
    // Without devices of its own, the capture uses the process's device monitor.
    const std::shared_ptr<const CaptureDevices> devices = m_devices ? m_devices : DeviceMonitor::shared();
    const std::optional<QString> deviceId = wantedId ? wantedId : devices->defaultDevice(video);
    if (!deviceId)
        throw WebRtcError(video ? QStringLiteral("no camera") : QStringLiteral("no microphone"));
    GstElement *element = devices->createSource(*deviceId, video);
    if (!element)
        throw WebRtcError(QStringLiteral("no %1 with the id \"%2\"")
                              .arg(video ? QStringLiteral("camera") : QStringLiteral("microphone"), *deviceId));
    return element;
}

bool PipelineMediaCapture::canOpen(bool video, const std::optional<QString> &deviceId) const
{
    ensureGStreamer();
    try {
        ElementPtr element(GST_ELEMENT(gst_object_ref_sink(source(deviceId, video))));
        // Ready is where a source opens its device.
        const bool opened = gst_element_set_state(element.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        gst_element_set_state(element.get(), GST_STATE_NULL);
        return opened;
    } catch (const WebRtcError &failure) {
        qCInfo(lcWebRtc).noquote() << "device check:" << failure.message();
        return false;
    }
}

QCoro::Task<bool> PipelineMediaCapture::checkOpens(bool video) const
{
    co_await prepareGStreamer();
    if (!m_devices && (video ? m_sources.video : m_sources.audio).isEmpty())
        co_await DeviceMonitor::sharedStarted();
    GstElement *element = nullptr;
    try {
        element = GST_ELEMENT(gst_object_ref_sink(source(std::nullopt, video)));
    } catch (const WebRtcError &failure) {
        qCInfo(lcWebRtc).noquote() << "device check:" << failure.message();
        co_return false;
    }
    bool opened = false;
    co_await onMediaWorker([element, &opened] {
        // Ready is where a source opens its device.
        opened = gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
    });
    co_return opened;
}

QCoro::Task<MediaStream *> PipelineMediaCapture::getUserMedia(MediaConstraints constraints)
{
    // GStreamer's first start and the device list are made off the UI thread; a device that a
    // stopped capture still holds is closed on the media worker first.
    co_await prepareGStreamer();
    const bool listedAudio = constraints.audio && (constraints.audio->deviceId || m_sources.audio.isEmpty());
    const bool listedVideo = constraints.video && (constraints.video->deviceId || m_sources.video.isEmpty());
    if (!m_devices && (listedAudio || listedVideo))
        co_await DeviceMonitor::sharedStarted();
    co_await onMediaWorker([] {});
    auto stream = std::make_unique<MediaStream>(QStringLiteral("local"));
    std::unique_ptr<CaptureSource> audio;
    std::unique_ptr<CaptureSource> video;
    MediaStreamTrack *audioTrack = nullptr;
    MediaStreamTrack *videoTrack = nullptr;
    QList<CaptureSource *> captures;
    if (constraints.audio) {
        audioTrack = new MediaStreamTrack(MediaStreamTrack::Kind::audio, QStringLiteral("microphone"));
        stream->addTrack(audioTrack);
        audio = CaptureSource::buildAudio(audioTrack, source(constraints.audio->deviceId, false), *constraints.audio);
        captures << audio.get();
    }
    if (constraints.video) {
        videoTrack = new MediaStreamTrack(MediaStreamTrack::Kind::video, QStringLiteral("camera"));
        stream->addTrack(videoTrack);
        video = CaptureSource::buildVideo(videoTrack, source(constraints.video->deviceId, true), *constraints.video);
        captures << video.get();
    }
    co_await CaptureSource::startAll(captures);
    if (audio)
        audioTrack->setSource(std::move(audio));
    if (video)
        videoTrack->setSource(std::move(video));
    // A camera can open and then never give a picture (a device that hangs): it is not captured
    // until its first picture passes, and fails when none came within the limit.
    if (videoTrack && !videoTrack->hasFlowed()) {
        const std::chrono::milliseconds limit = m_firstPictureLimit;
        QCoro::Task<std::optional<std::monostate>> firstPicture
            = nextSignal(videoTrack, &MediaStreamTrack::flowing, limit);
        const std::optional<std::monostate> first = co_await std::move(firstPicture);
        if (!first && !videoTrack->hasFlowed())
            throw WebRtcError(QStringLiteral("the camera gave no picture within %1 ms").arg(limit.count()));
    }
    co_return stream.release();
}

QCoro::Task<MediaStream *> captureDisplay(
    GstElement *source, DisplayConstraints constraints, std::shared_ptr<void> held)
{
    ensureGStreamer();
    auto stream = std::make_unique<MediaStream>(QStringLiteral("screen"));
    auto *track = new MediaStreamTrack(MediaStreamTrack::Kind::video, QStringLiteral("screen"));
    stream->addTrack(track);
    std::unique_ptr<CaptureSource> capture = CaptureSource::buildDisplay(track, source, constraints);
    const QList<CaptureSource *> captures{capture.get()};
    co_await CaptureSource::startAll(captures);
    capture->holdWhileRunning(std::move(held));
    track->setSource(std::move(capture));
    co_return stream.release();
}

QCoro::Task<MediaStream *> PipelineDisplayCapture::getDisplayMedia(DisplayConstraints constraints)
{
    co_await prepareGStreamer();
    co_return co_await captureDisplay(parseBin(m_source, true), constraints, nullptr);
}

} // namespace vesk::webrtc

#include "audio_output.h"

#include <atomic>

#include "appsink_feed.h"
#include "gst_runtime.h"
#include "media_stream_track.h"
#include "media_worker.h"
#include "webrtc_error.h"

#include "core/platform/ui_thread.h"

namespace vesk::webrtc {

namespace {

const char *const echoProbe = "vesk-echo-probe";
constexpr GstClockTime mixerLatency = 60 * GST_MSECOND;

// Hands one track's decoded audio to its mixer input, once the media worker has built that
// input; what arrives before is dropped.
class MixerFeed : public SampleConsumer {
public:
    ~MixerFeed() override
    {
        if (GstElement *appsrc = m_appsrc.load())
            gst_object_unref(appsrc);
    }
    // Media worker, once.
    void attach(GstElement *appsrc) { m_appsrc.store(GST_ELEMENT(gst_object_ref(appsrc)), std::memory_order_release); }
    void consume(GstSample *sample) override
    {
        if (GstElement *appsrc = m_appsrc.load(std::memory_order_acquire))
            pushRetimed(appsrc, sample);
    }

private:
    std::atomic<GstElement *> m_appsrc{nullptr};
};

// The output runs live: a sink that prerolls (async, the default of most sinks) makes the
// pipeline finish its state change later on one of GStreamer's pool threads, which then walks
// every input, including one the worker is taking out at that moment (it would be set playing
// again after it was stopped, and freed playing).
void neverAsync(GstElement *bin)
{
    GstIterator *iterator = gst_bin_iterate_sinks(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        auto *sink = GST_ELEMENT(g_value_get_object(&item));
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "async"))
            g_object_set(sink, "async", FALSE, nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
}

} // namespace

struct AudioOutput::Input {
    QPointer<MediaStreamTrack> track;
    std::shared_ptr<MixerFeed> feed;
    // appsrc ! audioconvert ! audioresample ! queue; our own reference besides the pipeline's, so
    // the bin is freed by us, stopped, whatever else still holds it while it is taken out.
    GstElement *bin = nullptr;
    GstPad *mixerPad = nullptr;
    QMetaObject::Connection ended;
    QMetaObject::Connection destroyed;
};

AudioOutput &AudioOutput::instance()
{
    // Lives until the process ends; the pipeline is stopped when nothing plays.
    static AudioOutput *output = new AudioOutput();
    return *output;
}

AudioOutput::AudioOutput() : m_bridge(UiBridge::create(this))
{
    ensureGStreamer();
    build();
}

AudioOutput::~AudioOutput()
{
    m_bridge->detach();
    if (m_pipeline) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        unwatchPipelineErrors(m_pipeline.get());
    }
}

void AudioOutput::reportFailure(const QString &reason)
{
    qCWarning(lcWebRtc).noquote() << "audio output failed:" << reason;
    emit failed(reason);
}

QString AudioOutput::acquireEchoProbe()
{
    if (!m_probeInUse) {
        m_probeInUse = true;
        return QString::fromLatin1(echoProbe);
    }
    // A second capture listens on a branch beside the sink, with the same timing.
    // The probe is made here, so the capture that names it finds it.
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(echoProbe)).arg(m_nextProbe++);
    GstElement *branch
        = parseBin(QStringLiteral("queue ! webrtcechoprobe name=%1 ! fakesink sync=true async=false").arg(name), true);
    gst_bin_add(GST_BIN(m_pipeline.get()), branch);
    MediaWorker::post([this, name, branch] {
        gst_element_link(m_split, branch);
        gst_element_sync_state_with_parent(branch);
        m_extraProbes.insert(name, branch);
    });
    return name;
}

void AudioOutput::releaseEchoProbe(const QString &name)
{
    if (name == QLatin1String(echoProbe)) {
        m_probeInUse = false;
        return;
    }
    MediaWorker::post([this, name] {
        GstElement *branch = m_extraProbes.take(name);
        if (!branch)
            return;
        gst_element_set_locked_state(branch, TRUE);
        gst_element_set_state(branch, GST_STATE_NULL);
        gst_element_unlink(m_split, branch);
        gst_bin_remove(GST_BIN(m_pipeline.get()), branch);
    });
}

void AudioOutput::build()
{
    m_pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("vesk-audio-output"))));
    watchPipelineErrors(m_pipeline.get(), m_bridge, [this](const QString &reason) { reportFailure(reason); });
    // A silent source keeps the mixer's clock running between speakers.
    GstElement *silence = makeElement("audiotestsrc");
    g_object_set(silence, "is-live", TRUE, "wave", 4 /* silence */, nullptr);
    m_mixer = makeElement("audiomixer");
    g_object_set(m_mixer, "latency", guint64(mixerLatency), nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(m_mixer), "start-time-selection"))
        g_object_set(m_mixer, "start-time-selection", 1 /* first */, nullptr);
    GstElement *convert = makeElement("audioconvert");
    GstElement *resample = makeElement("audioresample");
    GstElement *format = makeElement("capsfilter");
    CapsPtr caps(gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved"));
    g_object_set(format, "caps", caps.get(), nullptr);
    m_split = makeElement("tee");
    GstElement *queue = makeElement("queue");
    m_probe = makeElement("webrtcechoprobe", echoProbe);
    gst_bin_add_many(
        GST_BIN(m_pipeline.get()), silence, m_mixer, convert, resample, format, m_split, queue, m_probe, nullptr);
    gst_element_link_many(silence, m_mixer, convert, resample, format, m_split, queue, m_probe, nullptr);
    rebuildSink(nullptr);
}

void AudioOutput::rebuildSink(GstElement *sink)
{
    if (m_sinkBin) {
        gst_element_unlink(m_probe, m_sinkBin);
        gst_bin_remove(GST_BIN(m_pipeline.get()), m_sinkBin);
        m_sinkBin = nullptr;
    }
    if (!sink) {
        m_sinkBin = parseBin(QStringLiteral("audioconvert ! audioresample ! ") + m_sinkDescription, true);
    } else {
        m_sinkBin = gst_bin_new(nullptr);
        GstElement *convert = makeElement("audioconvert");
        GstElement *resample = makeElement("audioresample");
        gst_bin_add_many(GST_BIN(m_sinkBin), convert, resample, sink, nullptr);
        gst_element_link_many(convert, resample, sink, nullptr);
        PadPtr input(gst_element_get_static_pad(convert, "sink"));
        gst_element_add_pad(m_sinkBin, gst_ghost_pad_new("sink", input.get()));
    }
    neverAsync(m_sinkBin);
    gst_bin_add(GST_BIN(m_pipeline.get()), m_sinkBin);
    gst_element_link(m_probe, m_sinkBin);
}

void AudioOutput::setSinkDescription(const QString &description)
{
    if (description == m_sinkDescription && !m_deviceSink)
        return;
    setSink(description, {});
}

void AudioOutput::setSink(const QString &description, std::function<GstElement *()> makeSink)
{
    VESK_ASSERT_UI_THREAD();
    GstElement *sink = makeSink ? makeSink() : nullptr;
    if (makeSink && !sink)
        throw WebRtcError(QStringLiteral("the audio output %1 could not be made").arg(description));
    if (sink)
        gst_object_ref_sink(sink);
    const bool playing = !m_inputs.isEmpty();
    m_sinkDescription = description;
    m_deviceSink = sink != nullptr;
    // Stopping the old sink and opening the new device can take a while: on the worker.
    MediaWorker::post([this, sink, playing, bridge = m_bridge] {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        try {
            rebuildSink(sink);
        } catch (const WebRtcError &failure) {
            bridge->post([this, reason = failure.message()] { reportFailure(reason); });
        }
        if (sink)
            gst_object_unref(sink);
        if (playing && gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            bridge->post([this] { reportFailure(QStringLiteral("the output device could not start")); });
    });
}

void AudioOutput::addTrack(MediaStreamTrack *track)
{
    VESK_ASSERT_UI_THREAD();
    if (!track || !track->isAudio() || m_inputs.contains(track) || !track->isLive())
        return;
    auto input = std::make_shared<Input>();
    input->track = track;
    input->feed = std::make_shared<MixerFeed>();
    track->samples()->add(input->feed);
    input->ended = connect(track, &MediaStreamTrack::ended, this, [this, track] { removeTrack(track); });
    input->destroyed = connect(track, &QObject::destroyed, this, [this, track] { removeTrack(track); });
    const bool first = m_inputs.isEmpty();
    m_inputs.insert(track, input);
    // Built on the media worker: making GStreamer elements takes GLib's locks, which the streaming
    // threads of a busy call hold often enough to stall the UI for tens of milliseconds.
    MediaWorker::post([this, input, first, bridge = m_bridge] {
        GstElement *appsrc = nullptr;
        GstElement *convert = nullptr;
        GstElement *resample = nullptr;
        GstElement *queue = nullptr;
        try {
            appsrc = makeLiveAppSrc();
            convert = makeElement("audioconvert");
            resample = makeElement("audioresample");
            queue = makeElement("queue");
        } catch (const std::exception &) {
            for (GstElement *made : {appsrc, convert, resample, queue})
                if (made)
                    gst_object_unref(gst_object_ref_sink(made));
            bridge->post([this] { reportFailure(QStringLiteral("a received track could not be played")); });
            return;
        }
        input->bin = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
        gst_bin_add_many(GST_BIN(input->bin), appsrc, convert, resample, queue, nullptr);
        gst_element_link_many(appsrc, convert, resample, queue, nullptr);
        PadPtr queueSrc(gst_element_get_static_pad(queue, "src"));
        gst_element_add_pad(input->bin, gst_ghost_pad_new("src", queueSrc.get()));
        input->feed->attach(appsrc);
        gst_bin_add(GST_BIN(m_pipeline.get()), input->bin);
        input->mixerPad = gst_element_request_pad_simple(m_mixer, "sink_%u");
        PadPtr binSrc(gst_element_get_static_pad(input->bin, "src"));
        if (gst_pad_link(binSrc.get(), input->mixerPad) != GST_PAD_LINK_OK)
            bridge->post([this] { reportFailure(QStringLiteral("a received track could not be mixed in")); });
        if (!first)
            gst_element_sync_state_with_parent(input->bin);
        else if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            bridge->post([this] { reportFailure(QStringLiteral("the output device could not start")); });
    });
}

void AudioOutput::removeTrack(MediaStreamTrack *track)
{
    VESK_ASSERT_UI_THREAD();
    const std::shared_ptr<Input> input = m_inputs.take(track);
    if (!input)
        return;
    disconnect(input->ended);
    disconnect(input->destroyed);
    if (input->track)
        input->track->samples()->remove(input->feed.get());
    const bool last = m_inputs.isEmpty();
    MediaWorker::post([this, input, last] {
        if (!input->bin) { // never built
            if (last)
                gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
            return;
        }
        // Locked first: no state change of the pipeline reaches the bin once it is stopped.
        gst_element_set_locked_state(input->bin, TRUE);
        // The input's last queue may be waiting inside the mixer for room; stopping it would wait
        // for that push for ever. Flushing the mixer's pad ends the push (as flushing, which is no
        // error) and keeps the pad refusing until it is released.
        if (input->mixerPad)
            gst_pad_send_event(input->mixerPad, gst_event_new_flush_start());
        gst_element_set_state(input->bin, GST_STATE_NULL);
        PadPtr binSrc(gst_element_get_static_pad(input->bin, "src"));
        if (input->mixerPad) {
            gst_pad_unlink(binSrc.get(), input->mixerPad);
            gst_element_release_request_pad(m_mixer, input->mixerPad);
            gst_object_unref(input->mixerPad);
            input->mixerPad = nullptr;
        }
        gst_bin_remove(GST_BIN(m_pipeline.get()), input->bin);
        gst_object_unref(input->bin);
        input->bin = nullptr;
        if (last)
            gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    });
}

} // namespace vesk::webrtc

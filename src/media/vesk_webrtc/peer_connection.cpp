/*
 * Runs one WebRTC connection on a GStreamer pipeline that holds webrtcbin. Offers, answers and
 * descriptions are emitted on the media worker and awaited by coroutines, with the replies coming
 * back through a GstPromise and the UiBridge. GStreamer threads report candidates, states and new
 * pads through a shared ConnectionContext, which posts them to the owner's handlers on the UI
 * thread. A received pad gets a decoding branch, whose sample fanout and frame store a
 * MediaStreamTrack then takes over. close() detaches the bridge first, fails what still waits and
 * hands the pipeline to the worker to stop.
 */
#include "peer_connection.h"

#include "appsink_feed.h"
#include "audio_output.h"
#include "gst_runtime.h"
#include "media_stream.h"
#include "media_stream_track.h"
#include "media_worker.h"
#include "rtp_sender.h"
#include "sdp_text.h"
#include "webrtc_error.h"

#include "core/platform/ui_thread.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <atomic>
#include <coroutine>
#include <malloc.h>
#include <mutex>

namespace vesk::webrtc {

// One operation of webrtcbin that answers through a GstPromise. Finished on the UI thread: by
// the promise's reply, or by `close` (then with a failure, since the reply may never come).
struct PendingReply {
    std::coroutine_handle<> waiter;
    std::shared_ptr<GstStructure> reply;
    std::optional<QString> failure;
    bool finished = false;

    // The first call wins, so a reply and a close that cross each other resume the coroutine once.
    // When nobody awaits yet, the result is just stored and PromiseAwaiter::await_ready finds it.
    void finish(std::shared_ptr<GstStructure> answer, std::optional<QString> error)
    {
        if (finished)
            return;
        finished = true;
        reply = std::move(answer);
        failure = std::move(error);
        if (waiter) {
            // The handle is taken out before resuming, because the coroutine may run to its end
            // inside resume() and the stored handle would then dangle.
            auto handle = std::exchange(waiter, {});
            handle.resume();
        }
    }
};

namespace {

// Pipelines handed to the media worker to stop that it has not stopped yet.
std::atomic<int> stoppingPipelines{0};

// Media worker: once the pipelines handed over together have stopped (a leave hands over one per
// participant), the memory their streaming threads freed goes back to the system rather than
// staying resident. Once per batch, not per pipeline: trimming holds each arena's lock while it
// runs, the one the UI thread allocates from included.
void pipelineStopped()
{
    // fetch_sub returns the count before the decrement: with three pipelines waiting, the calls
    // see 3, 2 and 1, and only the last one trims.
    if (stoppingPipelines.fetch_sub(1) == 1)
        malloc_trim(0);
}

// Suspends a coroutine until its PendingReply is finished. There is no lock: awaiting and
// finishing both happen on the UI thread, so the reply cannot slip in between await_ready and
// await_suspend.
class PromiseAwaiter {
public:
    explicit PromiseAwaiter(std::shared_ptr<PendingReply> pending) : m_pending(std::move(pending)) { }
    bool await_ready() const noexcept { return m_pending->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_pending->waiter = handle; }
    // Throws the failure into the awaiting coroutine. The returned structure may be null, since an
    // operation can succeed without an answer.
    std::shared_ptr<GstStructure> await_resume()
    {
        if (m_pending->failure)
            throw WebRtcError(*m_pending->failure);
        return m_pending->reply;
    }

private:
    std::shared_ptr<PendingReply> m_pending;
};

// Owned by the promise and deleted through freePromiseContext. It shares the bridge and the
// pending reply, so both outlive a connection that is closed before webrtcbin answers.
struct PromiseContext {
    std::shared_ptr<UiBridge> bridge;
    std::shared_ptr<PendingReply> pending;
};

// Runs on whichever thread settles the promise, so it only gathers the outcome and posts it. An
// expired promise counts as interrupted, and a reply with no structure leaves both `reply` and
// `failure` empty, which means success.
void onPromiseChanged(GstPromise *promise, gpointer data)
{
    auto *context = static_cast<PromiseContext *>(data);
    // The promise has already settled when its change function runs, so this returns the result
    // without blocking.
    const GstPromiseResult result = gst_promise_wait(promise);
    std::optional<QString> failure;
    std::shared_ptr<GstStructure> reply;
    if (result != GST_PROMISE_RESULT_REPLIED) {
        failure = QStringLiteral("the operation was interrupted");
    } else if (const GstStructure *answer = gst_promise_get_reply(promise)) {
        if (gst_structure_has_field(answer, "error")) {
            GError *error = nullptr;
            // gst_structure_get hands out a copy of the error, which is why it is cleared below
            // once its message is taken.
            gst_structure_get(answer, "error", G_TYPE_ERROR, &error, nullptr);
            failure = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown failure");
            g_clear_error(&error);
        } else {
            // The answer belongs to the promise and goes with it, while the coroutine reads it
            // later on the UI thread; hence the copy, freed with the last shared pointer.
            reply.reset(gst_structure_copy(answer), gst_structure_free);
        }
    }
    context->bridge->post([pending = context->pending, reply, failure] { pending->finish(reply, failure); });
}

void freePromiseContext(gpointer data)
{
    delete static_cast<PromiseContext *>(data);
}

// The number is cast without a check, so `Enum` must number its states as GStreamer does. The ICE,
// connection and gathering states are read straight into our own enums this way; a changed order
// there would report wrong states without any error.
template<typename Enum>
Enum readEnum(GObject *object, const char *property)
{
    gint value = 0;
    g_object_get(object, property, &value, nullptr);
    return Enum(value);
}

// Maps by name, so SignalingState is free to order its values differently from GStreamer. A value
// outside the listed ones reads as stable.
SignalingState signalingFromGst(GstWebRTCSignalingState state)
{
    switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return SignalingState::stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return SignalingState::closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return SignalingState::haveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return SignalingState::haveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return SignalingState::haveLocalPranswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return SignalingState::haveRemotePranswer;
    }
    return SignalingState::stable;
}

// The text must match exactly, in lower case. Anything else throws, which toGst relies on to stop
// before it has allocated a message.
GstWebRTCSDPType sdpTypeFromText(const QString &type)
{
    if (type == QLatin1String("offer"))
        return GST_WEBRTC_SDP_TYPE_OFFER;
    if (type == QLatin1String("answer"))
        return GST_WEBRTC_SDP_TYPE_ANSWER;
    if (type == QLatin1String("pranswer"))
        return GST_WEBRTC_SDP_TYPE_PRANSWER;
    if (type == QLatin1String("rollback"))
        return GST_WEBRTC_SDP_TYPE_ROLLBACK;
    throw WebRtcError(QStringLiteral("unknown description type \"%1\"").arg(type));
}

} // namespace

// The decoding branch of one received pad, built on a GStreamer thread. The track that shows it
// is made afterwards on the UI thread and takes over its sample fanout and frame store.
struct RemoteBranch {
    MediaStreamTrack::Kind kind = MediaStreamTrack::Kind::audio;
    QString mid;
    std::shared_ptr<SampleFanout> samples = std::make_shared<SampleFanout>();
    std::shared_ptr<VideoFrameStore> frames = std::make_shared<VideoFrameStore>();
};

// What GStreamer's threads know of the connection: the bridge to the UI thread, the pipeline to
// add receive branches to, and the owner (touched on the UI thread only, through the bridge).
struct ConnectionContext {
    std::shared_ptr<UiBridge> bridge;
    // A plain pointer that does not keep the connection alive; toOwner dereferences it only inside
    // work posted through the bridge.
    PeerConnection *owner = nullptr;
    GstElement *pipeline = nullptr; // referenced by the connection for as long as it lives

    // Key-frame requests of the peer reach webrtcbin's own bundle funnel with the SSRC of one
    // simulcast layer; that funnel does not know the layers behind our funnel and drops them.
    // Worse, the session honours one request per peer and round trip: the gateway asks for every
    // layer at once and only the first request comes through. So any request becomes a request
    // for every layer, handed to our layer funnels here (any thread).
    std::mutex layerMutex;
    // Filled by addTransceiver on the UI thread and walked on GStreamer threads, so each access
    // while the connection runs needs `layerMutex`.
    std::vector<GstPad *> layerRequestPads; // referenced
    void forwardKeyUnitRequest(GstEvent *event)
    {
        // An event's own structure must not be changed, so the copy loses the field that ties the
        // request to one layer. The new event takes ownership of the copy.
        GstStructure *everyLayer = gst_structure_copy(gst_event_get_structure(event));
        gst_structure_remove_field(everyLayer, "ssrc");
        GstEvent *request = gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, everyLayer);
        {
            std::lock_guard lock(layerMutex);
            // Sending consumes one reference per pad, so each gets its own: with three layers
            // three are taken and consumed, and the unref after the loop drops ours. The event
            // passed in stays the caller's.
            for (GstPad *pad : layerRequestPads)
                gst_pad_send_event(pad, gst_event_ref(request));
        }
        gst_event_unref(request);
    }
    // Runs when the last holder lets go, which can be a signal handler's data freed on the media
    // worker. No lock is needed, as nobody else can reach the list by then.
    ~ConnectionContext()
    {
        for (GstPad *pad : layerRequestPads)
            gst_object_unref(pad);
    }

    // Any thread: runs `handler` on the owner on the UI thread while the owner lives.
    template<typename Handler>
    void toOwner(Handler handler)
    {
        // The owner pointer is copied into the work rather than read through the context, so the
        // posted handler does not depend on the context still existing.
        bridge->post([owner = owner, handler = std::move(handler)] { handler(*owner); });
    }
    static void candidate(PeerConnection &owner, int index, const QString &text)
    {
        owner.onLocalCandidate(index, text);
    }
    static void iceConnection(PeerConnection &owner, IceConnectionState state) { owner.onIceConnectionState(state); }
    static void connection(PeerConnection &owner, PeerConnectionState state) { owner.onConnectionState(state); }
    static void signaling(PeerConnection &owner, SignalingState state) { owner.onSignalingState(state); }
    static void gathering(PeerConnection &owner, IceGatheringState state) { owner.onIceGatheringState(state); }
    static void remoteBranch(PeerConnection &owner, const std::shared_ptr<RemoteBranch> &branch)
    {
        owner.onRemoteBranch(branch);
    }
    static void failure(PeerConnection &owner, const QString &reason) { owner.onFailure(reason); }

    // Any thread: a failure of the media that GStreamer did not post on the bus.
    void reportFailure(const QString &reason)
    {
        toOwner([reason](PeerConnection &owner) { failure(owner, reason); });
    }
};

// Runs a GLib callback's body: nothing may be thrown through GStreamer's C frames, so a
// failure is handed to the connection instead.
template<typename Body>
void guarded(ConnectionContext &context, const char *what, Body body) noexcept
{
    try {
        body();
    } catch (const std::exception &failure) {
        // Our own errors carry their text as a QString; other exceptions only offer what(), which
        // is read as UTF-8.
        const auto *engine = dynamic_cast<const WebRtcError *>(&failure);
        context.reportFailure(QStringLiteral("%1: %2").arg(
            QLatin1String(what), engine ? engine->message() : QString::fromUtf8(failure.what())));
    } catch (...) {
        context.reportFailure(QStringLiteral("%1 failed").arg(QLatin1String(what)));
    }
}

namespace {

// A received track's media comes and goes with its connection; there is nothing to stop alone.
class ReceivedSource : public TrackSource {
public:
    void stop() override { }
};

// Callers list the elements from the sink upwards, as in sink, format, convert. An element that
// starts pushing then finds the one below it already running instead of refusing the data.
void syncAll(std::initializer_list<GstElement *> elements)
{
    for (GstElement *element : elements)
        gst_element_sync_state_with_parent(element);
}

// decodebin chooses its elements by itself and may nest them, so the VP8 depayloader can only be
// configured when it turns up here.
void onDecoderElement(GstBin *, GstBin *, GstElement *element, gpointer)
{
    // Ask for a key frame as soon as a picture is missing, rather than waiting for the next one.
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "rtpvp8depay") != 0)
        return;
    // Plugins that lack the property are left alone, because setting an unknown property makes
    // GLib print a warning. Only the first of the two is looked up.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "request-keyframe"))
        g_object_set(element, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
}

// What the decoder's pad handler needs. Never the pipeline: the decoder lives in it, and a
// reference held by its own handler would keep the whole connection alive after close.
struct DecodedPadContext {
    std::shared_ptr<ConnectionContext> connection;
    std::shared_ptr<RemoteBranch> branch;
};

// Reports a failed link instead of throwing, so the caller carries on after it. The link result's
// name goes into the message.
void linkOrReport(GstPad *source, GstPad *sink, ConnectionContext &context, const char *what)
{
    const GstPadLinkReturn linked = gst_pad_link(source, sink);
    if (linked != GST_PAD_LINK_OK)
        context.reportFailure(QStringLiteral("the %1 could not be linked (%2)")
                                  .arg(QLatin1String(what), QString::fromUtf8(gst_pad_link_get_name(linked))));
}

// Converts decoded media to the one format the consumers get: RGBA pictures for the frame store,
// or 48 kHz interleaved stereo S16LE for the sample fanout. The kind was settled from the RTP caps
// in addReceiveBranch, not from this pad.
void buildDecodedBranch(GstElement *pipeline, GstPad *pad, DecodedPadContext &context)
{
    const RemoteBranch &branch = *context.branch;
    GstElement *first = nullptr;
    GstElement *sink = makeElement("appsink");
    // Not async: a sink added to a playing pipeline must not send it back to preroll.
    g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 2u, "drop", TRUE, nullptr);
    if (branch.kind == MediaStreamTrack::Kind::video) {
        GstElement *convert = makeElement("videoconvert");
        GstElement *format = makeElement("capsfilter");
        CapsPtr caps(gst_caps_from_string("video/x-raw,format=RGBA"));
        g_object_set(format, "caps", caps.get(), nullptr);
        // The elements must share a bin before they can be linked, so adding comes first.
        gst_bin_add_many(GST_BIN(pipeline), convert, format, sink, nullptr);
        if (!gst_element_link_many(convert, format, sink, nullptr))
            throw WebRtcError(QStringLiteral("the picture conversion could not be linked"));
        // The callback shares the frame store alone, not the pipeline or the context, so it adds
        // no reference that leads back to the sink's own pipeline.
        feedAppSink(sink, [frames = branch.frames](GstSample *sample) { frames->push(sample); });
        syncAll({sink, format, convert});
        first = convert;
    } else {
        GstElement *convert = makeElement("audioconvert");
        GstElement *resample = makeElement("audioresample");
        GstElement *format = makeElement("capsfilter");
        CapsPtr caps(gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved"));
        g_object_set(format, "caps", caps.get(), nullptr);
        gst_bin_add_many(GST_BIN(pipeline), convert, resample, format, sink, nullptr);
        if (!gst_element_link_many(convert, resample, format, sink, nullptr))
            throw WebRtcError(QStringLiteral("the sound conversion could not be linked"));
        feedAppSink(sink, [samples = branch.samples](GstSample *sample) { samples->push(sample); });
        // The resampler is in the chain because a stream may decode at another rate than the 48000
        // the caps ask for; audioconvert handles the sample format and the channels.
        syncAll({sink, format, resample, convert});
        first = convert;
    }
    // The decoder's pad is linked last, once the elements below it are running, so the first
    // buffer does not meet an inactive pad.
    PadPtr target(gst_element_get_static_pad(first, "sink"));
    linkOrReport(pad, target.get(), *context.connection, "decoded media");
}

// Called on a GStreamer thread for each pad decodebin exposes. The pipeline is looked up as the
// decoder's parent and referenced only for this call; without a parent the decoder has been taken
// out and there is nothing to build.
void onDecodedPad(GstElement *decoder, GstPad *pad, gpointer data)
{
    auto &context = *static_cast<DecodedPadContext *>(data);
    guarded(*context.connection, "decoding", [&] {
        ElementPtr pipeline(GST_ELEMENT(gst_object_get_parent(GST_OBJECT(decoder))));
        if (pipeline)
            buildDecodedBranch(pipeline.get(), pad, context);
    });
}

// GLib calls this when the handler goes, at the latest with the decoder, and that releases the
// handler's share of the connection context and the branch.
void freeDecodedPadContext(gpointer data, GClosure *)
{
    delete static_cast<DecodedPadContext *>(data);
}

// Builds queue and decodebin behind a pad of webrtcbin and announces the branch to the owner. The
// conversion behind the decoder follows later, in onDecodedPad, when decodebin knows the format.
void addReceiveBranch(GstElement *webrtcbin, GstPad *pad, const std::shared_ptr<ConnectionContext> &context)
{
    ElementPtr pipeline(GST_ELEMENT(gst_object_get_parent(GST_OBJECT(webrtcbin))));
    if (!pipeline)
        return;
    auto branch = std::make_shared<RemoteBranch>();
    CapsPtr caps(gst_pad_get_current_caps(pad));
    // A new pad may have no negotiated caps yet; the query then tells what it could carry.
    if (!caps)
        caps.reset(gst_pad_query_caps(pad, nullptr));
    const gchar *media = caps && !gst_caps_is_empty(caps.get())
        ? gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "media")
        : nullptr;
    // Only "video" makes a video branch. Missing caps or a missing field leave `media` null, which
    // g_strcmp0 accepts, and the branch counts as audio. The string belongs to `caps`, which must
    // stay alive up to here.
    branch->kind = g_strcmp0(media, "video") == 0 ? MediaStreamTrack::Kind::video : MediaStreamTrack::Kind::audio;
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    // g_object_get returns a new reference to the transceiver and a new copy of the mid, so both
    // are released below. A null mid becomes an empty string.
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        gchar *mid = nullptr;
        g_object_get(transceiver, "mid", &mid, nullptr);
        branch->mid = QString::fromUtf8(mid);
        g_free(mid);
        gst_object_unref(transceiver);
    }

    // The queue gives decoding a thread of its own, so a slow decoder does not hold up the thread
    // on which webrtcbin delivers packets.
    GstElement *queue = makeElement("queue");
    GstElement *decoder = makeElement("decodebin");
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(onDecoderElement), nullptr);
    // Connected before the decoder gets any data, since decodebin adds its pads as soon as it has
    // recognised the stream.
    g_signal_connect_data(decoder, "pad-added", G_CALLBACK(onDecodedPad), new DecodedPadContext{context, branch},
        freeDecodedPadContext, GConnectFlags(0));
    gst_bin_add_many(GST_BIN(pipeline.get()), queue, decoder, nullptr);
    if (!gst_element_link(queue, decoder))
        throw WebRtcError(QStringLiteral("the decoder could not be linked"));
    syncAll({decoder, queue});
    PadPtr queueSink(gst_element_get_static_pad(queue, "sink"));
    linkOrReport(pad, queueSink.get(), *context, "received media");

    // Posted last, so a throw above leaves no track behind. Media may flow before the owner gets
    // to this; it lands in the branch's shared stores, which the track then takes over.
    context->toOwner([branch](PeerConnection &owner) { ConnectionContext::remoteBranch(owner, branch); });
}

void onIncomingPad(GstElement *webrtcbin, GstPad *pad, gpointer data)
{
    // Sink pads that senders request on webrtcbin are announced by the same signal; only source
    // pads carry received media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // A copy of the shared pointer, not a reference, so the context outlives this call even if the
    // handler's data is freed meanwhile.
    const std::shared_ptr<ConnectionContext> context = *static_cast<std::shared_ptr<ConnectionContext> *>(data);
    guarded(*context, "receiving", [&] { addReceiveBranch(webrtcbin, pad, context); });
}

void freeContextRef(gpointer data, GClosure *)
{
    delete static_cast<std::shared_ptr<ConnectionContext> *>(data);
}

// Does the same as freeContextRef with the signature of a GDestroyNotify, which pad probes take;
// signal connections want a GClosureNotify.
void freeContextRefNotify(gpointer data)
{
    delete static_cast<std::shared_ptr<ConnectionContext> *>(data);
}

// Watches what travels upstream through the bundle funnel and passes key-frame requests on to the
// layers. The event itself is let through unchanged.
GstPadProbeReturn onUpstreamEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_UPSTREAM) {
        const GstStructure *structure = gst_event_get_structure(event);
        if (structure && gst_structure_has_name(structure, "GstForceKeyUnit"))
            (*static_cast<std::shared_ptr<ConnectionContext> *>(data))->forwardKeyUnitRequest(event);
    }
    return GST_PAD_PROBE_OK;
}

// The pipeline emits deep-element-added for elements at any depth, and webrtcbin creates its own
// internally, so the bundle funnel is recognised by factory name and parent.
void onInnerElement(GstBin *, GstBin *, GstElement *element, gpointer data)
{
    const auto &context = *static_cast<std::shared_ptr<ConnectionContext> *>(data);
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "rtpfunnel") != 0)
        return;
    // Our own layer funnels sit directly in the pipeline; webrtcbin's bundle funnel deeper.
    if (GST_ELEMENT_PARENT(element) == GST_ELEMENT(context->pipeline))
        return;
    PadPtr source(gst_element_get_static_pad(element, "src"));
    // The probe holds its own share of the context, released with the probe, so it does not depend
    // on how long this handler stays connected.
    gst_pad_add_probe(source.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, onUpstreamEvent,
        new std::shared_ptr<ConnectionContext>(context), freeContextRefNotify);
}

// Gives a reference into the handler's own data, valid as long as the handler is connected; what
// is posted from there must copy what it needs.
std::shared_ptr<ConnectionContext> &contextOf(gpointer data)
{
    return *static_cast<std::shared_ptr<ConnectionContext> *>(data);
}

void onIceCandidate(GstElement *, guint mlineIndex, gchar *candidate, gpointer data)
{
    const auto &context = contextOf(data);
    // The candidate string belongs to the signal emission, so it is copied into a QString before
    // the work crosses to the UI thread.
    context->toOwner([index = int(mlineIndex), text = QString::fromUtf8(candidate)](
                         PeerConnection &owner) { ConnectionContext::candidate(owner, index, text); });
}

void onIceConnectionNotify(GObject *object, GParamSpec *, gpointer data)
{
    const auto &context = contextOf(data);
    // Read here, on the notifying thread, so the posted work carries the state of this moment. A
    // state that is read twice is dropped later by changeState.
    const auto state = readEnum<IceConnectionState>(object, "ice-connection-state");
    context->toOwner([state](PeerConnection &owner) { ConnectionContext::iceConnection(owner, state); });
}

void onConnectionNotify(GObject *object, GParamSpec *, gpointer data)
{
    const auto &context = contextOf(data);
    const auto state = readEnum<PeerConnectionState>(object, "connection-state");
    context->toOwner([state](PeerConnection &owner) { ConnectionContext::connection(owner, state); });
}

void onSignalingNotify(GObject *object, GParamSpec *, gpointer data)
{
    const auto &context = contextOf(data);
    const auto state = signalingFromGst(readEnum<GstWebRTCSignalingState>(object, "signaling-state"));
    context->toOwner([state](PeerConnection &owner) { ConnectionContext::signaling(owner, state); });
}

void onGatheringNotify(GObject *object, GParamSpec *, gpointer data)
{
    const auto &context = contextOf(data);
    const auto state = readEnum<IceGatheringState>(object, "ice-gathering-state");
    context->toOwner([state](PeerConnection &owner) { ConnectionContext::gathering(owner, state); });
}

} // namespace

PeerConnection::PeerConnection(const RtcConfiguration &configuration, QObject *parent)
    : QObject(parent), m_bridge(UiBridge::create(this))
{
    ensureGStreamer();
    // A new pipeline starts with a floating reference; sinking it makes the reference ours, to be
    // released on the media worker by close().
    m_pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    disableUpnpOnIceAgents(m_pipeline.get());
    watchPipelineErrors(m_pipeline.get(), m_bridge, [this](const QString &reason) { onFailure(reason); });
    m_webrtcbin = makeElement("webrtcbin");
    gst_util_set_object_arg(G_OBJECT(m_webrtcbin), "bundle-policy", "max-bundle");
    gst_bin_add(GST_BIN(m_pipeline.get()), m_webrtcbin);
    m_context = std::make_shared<ConnectionContext>();
    m_context->bridge = m_bridge;
    m_context->owner = this;
    // Kept without a reference: the handler connected next belongs to the pipeline and holds the
    // context, so a reference back would form a cycle that never frees either.
    m_context->pipeline = m_pipeline.get();
    g_signal_connect_data(m_pipeline.get(), "deep-element-added", G_CALLBACK(onInnerElement),
        new std::shared_ptr<ConnectionContext>(m_context), freeContextRef, GConnectFlags(0));
    applyConfiguration(configuration);
    connectSignals();
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The destructor does not run for an object whose constructor throws, so the pipeline is
        // handed over for stopping here.
        close();
        throw WebRtcError(QStringLiteral("the peer connection could not start"));
    }
}

PeerConnection::~PeerConnection()
{
    close();
}

// URLs that iceServerUri cannot turn into a server are skipped. Given two STUN servers and a TURN
// server, the first STUN server is set, the second ignored and the TURN server added.
void PeerConnection::applyConfiguration(const RtcConfiguration &configuration)
{
    bool haveStun = false;
    for (const IceServer &server : configuration.iceServers) {
        for (const QString &url : server.urls) {
            const std::optional<IceServerUri> uri = iceServerUri(url, server.username, server.credential);
            if (!uri)
                continue;
            // Named, because `text.constData()` must stay valid during the calls below.
            const QByteArray text = uri->uri.toUtf8();
            if (uri->kind == IceServerUri::Kind::stun) {
                // webrtcbin takes one STUN server.
                if (!haveStun)
                    g_object_set(m_webrtcbin, "stun-server", text.constData(), nullptr);
                haveStun = true;
            } else {
                gboolean added = FALSE;
                g_signal_emit_by_name(m_webrtcbin, "add-turn-server", text.constData(), &added);
                if (!added)
                    qCWarning(lcWebRtc) << "a TURN server was refused by the ICE agent";
            }
        }
    }
    if (configuration.iceTransportPolicy == IceTransportPolicy::relay)
        gst_util_set_object_arg(G_OBJECT(m_webrtcbin), "ice-transport-policy", "relay");
    // Steps added after this return would run only for configurations that name local addresses.
    if (configuration.localAddresses.isEmpty())
        return;
    GObject *agent = nullptr;
    g_object_get(m_webrtcbin, "ice-agent", &agent, nullptr);
    if (!agent)
        return;
    for (const QString &address : configuration.localAddresses) {
        gboolean added = FALSE;
        g_signal_emit_by_name(agent, "add-local-ip-address", address.toUtf8().constData(), &added);
    }
    g_object_unref(agent);
}

// Each handler gets its own heap-allocated share of the context, which freeContextRef deletes on
// disconnect. The ids are kept so that close() can have the handlers removed on the worker.
void PeerConnection::connectSignals()
{
    const auto connectWith = [this](const char *signal, GCallback callback) {
        m_handlers << g_signal_connect_data(m_webrtcbin, signal, callback,
            new std::shared_ptr<ConnectionContext>(m_context), freeContextRef, GConnectFlags(0));
    };
    connectWith("on-ice-candidate", G_CALLBACK(onIceCandidate));
    connectWith("notify::ice-connection-state", G_CALLBACK(onIceConnectionNotify));
    connectWith("notify::connection-state", G_CALLBACK(onConnectionNotify));
    connectWith("notify::signaling-state", G_CALLBACK(onSignalingNotify));
    connectWith("notify::ice-gathering-state", G_CALLBACK(onGatheringNotify));
    connectWith("pad-added", G_CALLBACK(onIncomingPad));
}

// Methods that use `m_webrtcbin` call this first, as close() sets it to null. Within a coroutine
// the exception reaches the caller when the task is awaited.
void PeerConnection::throwIfClosed() const
{
    VESK_ASSERT_UI_THREAD();
    if (m_closed)
        throw WebRtcError(QStringLiteral("the peer connection is closed"));
}

// Keeps the pending reply in `m_pending`, where close() finds it, and clears out finished ones so
// the list does not grow with each negotiation. The caller owns the promise and must unref it
// after the emission.
std::shared_ptr<PendingReply> PeerConnection::newPromise(GstPromise **promise)
{
    std::erase_if(m_pending, [](const auto &pending) { return pending->finished; });
    auto pending = std::make_shared<PendingReply>();
    m_pending.push_back(pending);
    *promise
        = gst_promise_new_with_change_func(onPromiseChanged, new PromiseContext{m_bridge, pending}, freePromiseContext);
    return pending;
}

// Needs an open connection. The element is referenced here and released on the worker, so it is
// still there if the connection goes away before the work runs.
void PeerConnection::emitOnWorker(std::function<void(GstElement *)> emission)
{
    // webrtcbin's actions take the connection's lock, which its own thread holds while it works:
    // on a busy machine that is tens of milliseconds the UI thread would wait. The reply comes
    // back through the action's promise. The worker runs work in order, so these come before
    // the stop that `close` posts.
    MediaWorker::post([emission = std::move(emission), webrtcbin = GST_ELEMENT(gst_object_ref(m_webrtcbin))] {
        emission(webrtcbin);
        gst_object_unref(webrtcbin);
    });
}

// `signal` and `field` are used later and on another thread, so they must be string literals or
// live as long. `field` serves twice: it names the entry of the reply and becomes the type of the
// result. After the await nothing of the connection is touched.
QCoro::Task<SessionDescription> PeerConnection::createDescription(const char *signal, const char *field)
{
    throwIfClosed();
    GstPromise *promise = nullptr;
    auto pending = newPromise(&promise);
    emitOnWorker([signal, promise](GstElement *webrtcbin) {
        g_signal_emit_by_name(webrtcbin, signal, nullptr, promise);
        gst_promise_unref(promise);
    });
    const std::shared_ptr<GstStructure> reply = co_await PromiseAwaiter(pending);
    GstWebRTCSessionDescription *description = nullptr;
    // This copies the boxed description out of the reply, so it has to be freed below. A reply
    // without the field leaves it null and ends in the exception.
    if (reply)
        gst_structure_get(reply.get(), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (!description)
        throw WebRtcError(QStringLiteral("no %1 was made").arg(QString::fromLatin1(field)));
    gchar *text = gst_sdp_message_as_text(description->sdp);
    SessionDescription result{QString::fromLatin1(field), QString::fromUtf8(text)};
    g_free(text);
    gst_webrtc_session_description_free(description);
    co_return result;
}

QCoro::Task<SessionDescription> PeerConnection::createOffer()
{
    return createDescription("create-offer", "offer");
}

QCoro::Task<SessionDescription> PeerConnection::createAnswer()
{
    return createDescription("create-answer", "answer");
}

namespace {

// The new description takes ownership of the parsed message, so the caller frees only what is
// returned, with gst_webrtc_session_description_free.
GstWebRTCSessionDescription *toGst(const SessionDescription &description)
{
    const GstWebRTCSDPType type = sdpTypeFromText(description.type);
    GstSDPMessage *message = nullptr;
    const QByteArray text = description.sdp.toUtf8();
    if (gst_sdp_message_new_from_text(text.constData(), &message) != GST_SDP_OK || !message)
        throw WebRtcError(QStringLiteral("the %1 is not a valid SDP").arg(description.type));
    return gst_webrtc_session_description_new(type, message);
}

} // namespace

QCoro::Task<> PeerConnection::applyDescription(const char *signal, SessionDescription description)
{
    throwIfClosed();
    // Converted before the promise is made, so that an unknown type or unreadable SDP throws with
    // nothing left pending.
    GstWebRTCSessionDescription *native = toGst(description);
    GstPromise *promise = nullptr;
    auto pending = newPromise(&promise);
    // The worker owns `native` from here and frees it after the emission. The reply's content is
    // not used; a refusal by webrtcbin is thrown by the await.
    emitOnWorker([signal, native, promise](GstElement *webrtcbin) {
        g_signal_emit_by_name(webrtcbin, signal, native, promise);
        gst_promise_unref(promise);
        gst_webrtc_session_description_free(native);
    });
    co_await PromiseAwaiter(pending);
}

// If webrtcbin refuses, the await throws and the previous description and mids stay as they were.
// For example, two senders without an index of their own take the mids of sections 0 and 1, while
// one that reports index 2 takes that of section 2.
QCoro::Task<> PeerConnection::setLocalDescription(SessionDescription description)
{
    co_await applyDescription("set-local-description", description);
    m_localDescription = description;
    for (qsizetype position = 0; position < m_senders.size(); ++position) {
        RtpSender *sender = m_senders.at(position);
        // Senders are added in order and make the first media sections, unless webrtcbin says.
        const int index = sender->mediaIndex().value_or(int(position));
        sender->setMid(sdp::midAt(description.sdp, index));
    }
}

QCoro::Task<> PeerConnection::setRemoteDescription(SessionDescription description)
{
    co_await applyDescription("set-remote-description", description);
    // Recorded only once accepted; onRemoteBranch looks up in it which stream a received mid
    // belongs to.
    m_remoteDescription = description;
}

RtpSender *PeerConnection::addTrack(MediaStreamTrack *track, MediaStream *stream)
{
    TransceiverInit init;
    if (stream)
        init.streams << stream;
    return addTransceiver(track, init);
}

RtpSender *PeerConnection::addTransceiver(MediaStreamTrack *track, const TransceiverInit &init)
{
    throwIfClosed();
    // Only the first stream names the group the track is sent in; an empty list or a null first
    // entry gives an empty id.
    const QString streamId = init.streams.isEmpty() || !init.streams.first() ? QString() : init.streams.first()->id();
    RtpSender *sender
        = RtpSender::create(m_pipeline.get(), m_webrtcbin, track, init.direction, streamId, init.sendEncodings, this);
    sender->start();
    m_senders << sender;
    // Senders without layer requests return null here. The pad gets a reference of its own,
    // dropped by the context's destructor, and the lock is needed because a key-frame request may
    // be walking the list right now.
    if (GstPad *requests = sender->layerRequests()) {
        std::lock_guard lock(m_context->layerMutex);
        m_context->layerRequestPads.push_back(GST_PAD(gst_object_ref(requests)));
    }
    return sender;
}

QList<RtpSender *> PeerConnection::senders() const
{
    return m_senders;
}

// The channel comes back as the signal's return value, so this emission runs on the calling thread
// rather than on the worker. The returned reference is kept until close().
void PeerConnection::createDataChannel(const QString &label)
{
    throwIfClosed();
    GObject *channel = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "create-data-channel", label.toUtf8().constData(), nullptr, &channel);
    if (!channel)
        throw WebRtcError(QStringLiteral("no data channel could be made"));
    m_dataChannels << channel;
}

QList<MediaStreamTrack *> PeerConnection::remoteTracks() const
{
    QList<MediaStreamTrack *> tracks;
    for (const auto &track : m_remoteTracks)
        if (track)
            tracks << track.data();
    return tracks;
}

void PeerConnection::close()
{
    VESK_ASSERT_UI_THREAD();
    if (m_closed)
        return;
    // Set before anything else, so a handler that calls close() again from the signals emitted
    // further down returns at once.
    m_closed = true;
    m_bridge->detach();
    // Nothing of webrtcbin reaches this object any more, so waiting operations are failed here;
    // they resume on a later turn of the event loop, never inside close().
    for (const auto &pending : m_pending) {
        if (pending->finished)
            continue;
        // The work captures the pending reply and not the connection, so it may run after the
        // connection is deleted, as happens when the destructor calls close(). Clearing the list
        // below does not affect it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pending] { pending->finish({}, QStringLiteral("the peer connection was closed")); }, Qt::QueuedConnection);
    }
    m_pending.clear();
    for (RtpSender *sender : std::as_const(m_senders))
        sender->detach();
    if (m_pipeline) {
        // Stopping joins the streaming and ICE threads, which can take a while: never on the UI
        // thread. Nothing of the pipeline reaches this object any more (the bridge is detached).
        // The handlers go there too: disconnecting takes GLib's process-wide signal lock, which
        // every streaming thread of every connection takes as well.
        ++stoppingPipelines;
        // Counted before posting, so the worker cannot finish this pipeline before it is in the
        // count. The work takes over the only owning pointer; `webrtcbin` is a plain one, valid
        // until the pipeline that contains it is released.
        MediaWorker::post(
            [pipeline = m_pipeline.release(), webrtcbin = m_webrtcbin, handlers = std::exchange(m_handlers, {})] {
                for (gulong handler : handlers)
                    g_signal_handler_disconnect(webrtcbin, handler);
                // GStreamer requires an element to be in the NULL state before its last reference
                // goes, so the unref must stay behind this.
                gst_element_set_state(pipeline, GST_STATE_NULL);
                unwatchPipelineErrors(pipeline);
                gst_object_unref(pipeline);
                pipelineStopped();
            });
        // The worker may free the element at any moment from now on.
        m_webrtcbin = nullptr;
    }
    for (GObject *channel : std::as_const(m_dataChannels))
        g_object_unref(channel);
    m_dataChannels.clear();
    // Their media ends with the pipeline, so the views are told through `ended`, which is emitted
    // from within close().
    for (const auto &track : std::as_const(m_remoteTracks))
        if (track)
            track->markEnded();
    // Written directly and not through changeState, so closing emits none of the state signals;
    // the caller knows that it closed.
    m_iceConnectionState = IceConnectionState::closed;
    m_connectionState = PeerConnectionState::closed;
    m_signalingState = SignalingState::closed;
}

// Keeps and emits the first failure only, as one fault often sets off several bus errors. The
// connection stays open until somebody closes it.
void PeerConnection::onFailure(const QString &reason)
{
    if (m_closed || m_failure)
        return;
    m_failure = reason;
    emit failed(reason);
}

void PeerConnection::onLocalCandidate(int mlineIndex, const QString &candidate)
{
    // Candidates can arrive before setLocalDescription has resumed and stored the description;
    // their mid is then empty and the index alone names the section.
    QString mid;
    if (m_localDescription)
        mid = sdp::midAt(m_localDescription->sdp, mlineIndex);
    emit iceCandidate(IceCandidate{candidate, mid, mlineIndex});
}

// Stores the state before emitting, so handlers read the new value. Returns false without a signal
// when nothing changed, which onIceGatheringState uses to send the end of gathering once per
// completion.
template<typename State>
bool PeerConnection::changeState(State &current, State next, void (PeerConnection::*changed)(State))
{
    if (next == current)
        return false;
    current = next;
    emit(this->*changed)(next);
    return true;
}

void PeerConnection::onIceConnectionState(IceConnectionState state)
{
    changeState(m_iceConnectionState, state, &PeerConnection::iceConnectionStateChanged);
}

void PeerConnection::onConnectionState(PeerConnectionState state)
{
    changeState(m_connectionState, state, &PeerConnection::connectionStateChanged);
}

void PeerConnection::onSignalingState(SignalingState state)
{
    changeState(m_signalingState, state, &PeerConnection::signalingStateChanged);
}

void PeerConnection::onIceGatheringState(IceGatheringState state)
{
    if (!changeState(m_iceGatheringState, state, &PeerConnection::iceGatheringStateChanged))
        return;
    // The end of gathering travels as an empty candidate, as peers expect it.
    if (state == IceGatheringState::complete) {
        // With the max-bundle policy the media sections share one transport, so the first
        // section's mid stands for the whole connection.
        const QString mid = m_localDescription ? sdp::midAt(m_localDescription->sdp, 0) : QString();
        emit iceCandidate(IceCandidate{QString(), mid, 0});
    }
}

// Turns a finished branch into a track that shares its stores. The track is in its stream and in
// the audio output before trackReceived is emitted, so handlers find it complete.
void PeerConnection::onRemoteBranch(const std::shared_ptr<RemoteBranch> &branch)
{
    auto *track = new MediaStreamTrack(branch->kind, branch->mid.isEmpty() ? QStringLiteral("remote") : branch->mid,
        branch->samples, branch->frames, this);
    track->setSource(std::make_unique<ReceivedSource>());
    m_remoteTracks << track;
    TrackEvent event{track, {}, branch->mid};
    const QString streamId = m_remoteDescription ? sdp::streamIdOf(m_remoteDescription->sdp, branch->mid) : QString();
    if (!streamId.isEmpty()) {
        // An unknown id inserts a null entry, and a stream that was disposed reads null as well;
        // both cases get a new stream below. A microphone and a camera with the same stream id
        // thus end up in one stream.
        QPointer<MediaStream> &stream = m_remoteStreams[streamId];
        if (!stream)
            stream = new MediaStream(streamId, this);
        // Added without ownership, so the track stays a child of the connection and survives the
        // deletion of the stream.
        stream->addTrack(track, false);
        event.streams << stream;
    }
    if (track->isAudio())
        AudioOutput::instance().addTrack(track);
    emit trackReceived(event);
}

} // namespace vesk::webrtc

/*
 * Sends one local track over a webrtcbin connection. Samples of the track reach an appsrc through
 * a small consumer, run through a chain of GStreamer elements that encodes and packetises them,
 * and leave by a requested webrtcbin sink pad. Creating a sender validates the layers, requests
 * the pad, sets up its transceiver, builds the branch and only then hooks up the track. The new
 * elements must afterwards be started, and the mid is filled in once it is known. Layer limits and
 * the track itself can change later without rebuilding the branch.
 */
#include "rtp_sender.h"

#include "appsink_feed.h"
#include "gst_runtime.h"
#include "media_stream_track.h"
#include "webrtc_error.h"

#include <gst/rtp/rtp.h>
#include <gst/webrtc/webrtc.h>

#include <QRandomGenerator>
#include <cmath>

namespace vesk::webrtc {

namespace {

// Each payload type goes into both the codec preferences and the payloader's "pt", so the packets
// carry the number that was announced.
constexpr int videoPayloadType = 96;
constexpr int audioPayloadType = 111;
// These ids appear as "extmap-N" in the codec preferences and are set on the extensions in the
// payloaders; the two must agree, or the receiver reads the wrong extension.
constexpr int midExtensionId = 1;
constexpr int ridExtensionId = 2;
constexpr int audioLevelExtensionId = 3;
const char *const midExtensionUri = "urn:ietf:params:rtp-hdrext:sdes:mid";
const char *const ridExtensionUri = "urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id";
// The speaking level of each packet, from which the gateway tells who talks.
const char *const audioLevelExtensionUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
// One layer when the caller gives none.
constexpr int singleLayerBitrate = 1'500'000;
constexpr int opusBitrate = 48'000;

// Feeds the sender's appsrc with the track's samples.
class SenderFeed : public SampleConsumer {
public:
    // Takes its own reference, so the appsrc outlives the feed even if the pipeline lets go of it
    // first.
    explicit SenderFeed(GstElement *appsrc) : m_appsrc(GST_ELEMENT(gst_object_ref(appsrc))) { }
    ~SenderFeed() override { gst_object_unref(m_appsrc); }
    void consume(GstSample *sample) override { pushRetimed(m_appsrc, sample); }

private:
    GstElement *m_appsrc;
};

GstWebRTCRTPTransceiverDirection toGst(TransceiverDirection direction)
{
    switch (direction) {
    case TransceiverDirection::sendrecv: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
    case TransceiverDirection::sendonly: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    case TransceiverDirection::recvonly: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
    case TransceiverDirection::inactive: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
    }
    // Reached only by a value outside the enumeration, since each named direction returns above.
    return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
}

// Builds the caps string the transceiver negotiates with. The codec, payload type, clock rate and
// extension ids here have to match what buildAudio and buildVideo configure.
QString codecPreferences(const QString &kind, const QList<SendEncoding> &layers)
{
    if (kind == QLatin1String("audio")) {
        QString caps = QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,payload=%1,clock-rate=48000,"
                                      "encoding-params=(string)2,extmap-%2=(string)%3")
                           .arg(audioPayloadType)
                           .arg(midExtensionId)
                           .arg(QString::fromLatin1(midExtensionUri));
        // The extension announces itself with its voice-activity attribute.
        if (hasFactory("rtphdrextclientaudiolevel") && hasFactory("level"))
            caps += QStringLiteral(",extmap-%1=(string)<\"\", \"%2\", \"vad=on\">")
                        .arg(audioLevelExtensionId)
                        .arg(QString::fromLatin1(audioLevelExtensionUri));
        return caps;
    }
    QString caps = QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,payload=%1,clock-rate=90000,"
                                  "rtcp-fb-nack=(boolean)true,rtcp-fb-nack-pli=(boolean)true,"
                                  "rtcp-fb-ccm-fir=(boolean)true,extmap-%2=(string)%3")
                       .arg(videoPayloadType)
                       .arg(midExtensionId)
                       .arg(QString::fromLatin1(midExtensionUri));
    // Only several layers are announced as simulcast. Layers with rids "h" and "l" add
    // "rid-h=(string)send", "rid-l=(string)send" and a-simulcast "send h;l", in the order of the
    // list; a single layer goes out as a plain stream, whatever its rid.
    if (layers.size() > 1) {
        caps += QStringLiteral(",extmap-%1=(string)%2").arg(ridExtensionId).arg(QString::fromLatin1(ridExtensionUri));
        QStringList rids;
        for (const SendEncoding &layer : layers) {
            caps += QStringLiteral(",rid-%1=(string)send").arg(layer.rid);
            rids << layer.rid;
        }
        caps += QStringLiteral(",a-simulcast=(string)\"send %1\"").arg(rids.join(QLatin1Char(';')));
    }
    return caps;
}

// The payloader takes its own reference, so the returned one belongs to the caller, who either
// keeps it to set properties later or drops it.
GObject *addExtension(GstElement *payloader, const char *uri, int id)
{
    GstRTPHeaderExtension *extension = gst_rtp_header_extension_create_from_uri(uri);
    if (!extension)
        throw WebRtcError(QStringLiteral("RTP header extension missing: %1").arg(QString::fromLatin1(uri)));
    gst_rtp_header_extension_set_id(extension, guint(id));
    g_signal_emit_by_name(payloader, "add-extension", extension);
    return G_OBJECT(extension);
}

// The size of a layer scaled down by `scale`, kept even for the encoder.
int scaled(int size, double scale)
{
    // A scale below 1 counts as 1, so a layer is never larger than the input.
    const int value = int(std::lround(size / std::max(1.0, scale)));
    // Clearing the lowest bit rounds down to even: 540 scaled by 4 gives 135, then 134. The floor
    // of 2 keeps a tiny input from reaching zero.
    return std::max(2, value & ~1);
}

// The data of the caps probe, owned by that probe. Its references keep the capsfilters valid for
// as long as the probe can fire.
struct LayerSizes {
    QList<std::pair<GstElement *, double>> filters; // capsfilter (referenced) and scale
    ~LayerSizes()
    {
        for (const auto &[filter, scale] : filters)
            gst_object_unref(filter);
    }
};

// Sets each layer's size from the input size, every time the input caps change.
GstPadProbeReturn onInputCaps(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    // Caps without a fixed width and height leave the layers at their former sizes.
    if (!gst_structure_get_int(structure, "width", &width) || !gst_structure_get_int(structure, "height", &height))
        return GST_PAD_PROBE_OK;
    for (const auto &[filter, scale] : static_cast<LayerSizes *>(data)->filters) {
        // Both sides shrink by the same factor, so 1280x720 with a scale of 4 becomes 320x180. The
        // pixel aspect ratio is pinned to 1:1 so the scaler cannot settle on non-square pixels.
        CapsPtr layerCaps(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, scaled(width, scale), "height",
            G_TYPE_INT, scaled(height, scale), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
        g_object_set(filter, "caps", layerCaps.get(), nullptr);
    }
    return GST_PAD_PROBE_OK;
}

// Destroy notification of the probe: GStreamer calls it when the probe is removed or its pad goes
// away.
void freeLayerSizes(gpointer data)
{
    delete static_cast<LayerSizes *>(data);
}

// Tuned for live sending: the shortest deadline and no lookahead keep the delay low. Key frames
// are spaced up to 3000 frames apart (100 seconds at 30 per second), so a receiver that needs one
// sooner asks for it through the PLI or FIR feedback announced in the caps. The buffer sizes are
// in milliseconds.
GstElement *makeVp8Encoder(const SendEncoding &layer, bool top)
{
    GstElement *encoder = makeElement("vp8enc");
    // The deadline is a 64-bit property and g_object_set takes variable arguments, so the cast is
    // needed for the value to be read at its right width.
    g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "target-bitrate", layer.maxBitrate, "lag-in-frames", 0,
        "keyframe-max-dist", 3000, "threads", top ? 2 : 1, "buffer-size", 1000, "buffer-initial-size", 500,
        "buffer-optimal-size", 600, "max-quantizer", 56, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
    return encoder;
}

// An MTU of 1200 leaves room under the usual 1500-byte network limit for the headers and
// encryption added later. Each payloader draws its own random SSRC, which keeps the layers apart.
GstElement *makePayloader(const char *factory, int payloadType)
{
    GstElement *payloader = makeElement(factory);
    g_object_set(payloader, "pt", guint(payloadType), "mtu", guint(1200), "ssrc",
        QRandomGenerator::global()->generate(), nullptr);
    return payloader;
}

// Linking needs both elements in the same bin, so addAll has to come before it.
void linkOrThrow(GstElement *from, GstElement *to)
{
    if (!gst_element_link(from, to))
        throw WebRtcError(QStringLiteral("cannot link %1 to %2")
                              .arg(QString::fromUtf8(GST_ELEMENT_NAME(from)), QString::fromUtf8(GST_ELEMENT_NAME(to))));
}

} // namespace

RtpSender::RtpSender(const QString &kind, QObject *parent) : QObject(parent), m_kind(kind) { }

RtpSender *RtpSender::create(GstElement *pipeline, GstElement *webrtcbin, MediaStreamTrack *track,
    TransceiverDirection direction, const QString &streamId, const QList<SendEncoding> &encodings, QObject *parent)
{
    if (!track)
        throw WebRtcError(QStringLiteral("no track to send"));
    // One encoding, or none, takes the plain path: no funnel, no rid extension and no rid
    // required.
    const bool simulcast = encodings.size() > 1;
    if (simulcast && !track->isVideo())
        throw WebRtcError(QStringLiteral("layers are for video tracks only"));
    if (simulcast && (!hasFactory("rtpfunnel") || !hasFactory("rtphdrextstreamid")))
        throw WebRtcError(QStringLiteral("simulcast elements are missing"));
    for (const SendEncoding &layer : encodings)
        if (simulcast && layer.rid.isEmpty())
            throw WebRtcError(QStringLiteral("every layer needs a rid"));

    std::unique_ptr<RtpSender> sender(new RtpSender(track->kind(), parent));
    if (track->isVideo()) {
        sender->m_encodings = encodings;
        // Video always has at least one layer from here on, which buildVideo relies on to have a
        // payloader to link.
        if (sender->m_encodings.isEmpty())
            sender->m_encodings << SendEncoding{QString(), singleLayerBitrate, 1.0, true, 1};
    }

    // The webrtcbin pad first, then its transceiver: adding a transceiver and then asking for
    // a pad would make a second one.
    sender->m_webrtcPad.reset(gst_element_request_pad_simple(webrtcbin, "sink_%u"));
    if (!sender->m_webrtcPad)
        throw WebRtcError(QStringLiteral("the connection takes no more tracks"));
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(sender->m_webrtcPad.get(), "transceiver", &transceiver, nullptr);
    CapsPtr preferences(
        gst_caps_from_string(codecPreferences(track->kind(), sender->m_encodings).toUtf8().constData()));
    // Set before the branch is linked, so the transceiver already has its direction and codec when
    // negotiation looks at it.
    g_object_set(transceiver, "direction", toGst(direction), "codec-preferences", preferences.get(), nullptr);
    gst_object_unref(transceiver);
    // Not every webrtcbin pad has this property, and setting an unknown one would only log a
    // warning, so it is looked up first.
    if (!streamId.isEmpty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sender->m_webrtcPad.get()), "msid"))
        g_object_set(sender->m_webrtcPad.get(), "msid", streamId.toUtf8().constData(), nullptr);

    try {
        if (track->isVideo())
            sender->buildVideo(pipeline, sender->m_webrtcPad.get(), simulcast);
        else
            sender->buildAudio(pipeline, sender->m_webrtcPad.get());
    } catch (...) {
        // Dropping our reference alone would not give a request pad back to webrtcbin; it has to
        // be released explicitly.
        gst_element_release_request_pad(webrtcbin, sender->m_webrtcPad.get());
        throw;
    }
    // Comes last, so the track's samples find a branch that is linked through to the connection.
    sender->replaceTrack(track);
    return sender.release();
}

// The path is appsrc, videoconvert and tee, then per layer queue, valve, videoscale, capsfilter,
// vp8enc and rtpvp8pay. With simulcast the payloaders meet in an rtpfunnel, because the connection
// has one pad for all layers.
void RtpSender::buildVideo(GstElement *pipeline, GstPad *target, bool simulcast)
{
    m_appsrc.reset(GST_ELEMENT(gst_object_ref(makeLiveAppSrc())));
    GstElement *convert = makeElement("videoconvert");
    GstElement *split = makeElement("tee");
    GstElement *last = nullptr;
    GstElement *funnel = simulcast ? makeElement("rtpfunnel") : nullptr;
    addAll(pipeline, {m_appsrc.get(), convert, split});
    if (funnel)
        addAll(pipeline, {funnel});
    linkOrThrow(m_appsrc.get(), convert);
    linkOrThrow(convert, split);

    auto *sizes = new LayerSizes();
    PadPtr splitSink(gst_element_get_static_pad(split, "sink"));
    // The probe sits ahead of the tee, so the capsfilters have their new sizes before the caps
    // event reaches any layer. It owns `sizes` from here on; the loop below still fills it through
    // the pointer.
    gst_pad_add_probe(splitSink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onInputCaps, sizes, freeLayerSizes);

    for (qsizetype index = 0; index < m_encodings.size(); ++index) {
        const SendEncoding &layer = m_encodings.at(index);
        GstElement *queue = makeElement("queue");
        // Holds two pictures, with the byte and time limits off. When a third comes the oldest is
        // dropped, so a slow encoder loses pictures instead of blocking the tee and the other
        // layers.
        g_object_set(queue, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
        gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
        GstElement *scale = makeElement("videoscale");
        GstElement *size = makeElement("capsfilter");
        GstElement *encoder = makeVp8Encoder(layer, index == 0);
        GstElement *payloader = makePayloader("rtpvp8pay", videoPayloadType);
        gst_util_set_object_arg(G_OBJECT(payloader), "picture-id-mode", "15-bit");
        // An inactive layer sends nothing.
        GstElement *valve = makeElement("valve");
        // The valve stands before the scaler and the encoder, so a layer that is off costs
        // neither.
        g_object_set(valve, "drop", layer.active ? FALSE : TRUE, nullptr);
        addAll(pipeline, {queue, valve, scale, size, encoder, payloader});
        // Encoders and valves are appended once per layer in the order of m_encodings;
        // setEncodings pairs them by that index.
        m_encoders << encoder;
        m_layerValves << valve;
        linkOrThrow(split, queue);
        linkOrThrow(queue, valve);
        linkOrThrow(valve, scale);
        linkOrThrow(scale, size);
        linkOrThrow(size, encoder);
        linkOrThrow(encoder, payloader);
        sizes->filters.append({GST_ELEMENT(gst_object_ref(size)), layer.scaleResolutionDownBy});
        // The reference is kept because the mid is not known yet; setMid writes it later.
        m_midExtensions << addExtension(payloader, midExtensionUri, midExtensionId);
        if (simulcast) {
            GObject *rid = addExtension(payloader, ridExtensionUri, ridExtensionId);
            g_object_set(rid, "rid", layer.rid.toUtf8().constData(), nullptr);
            // The rid never changes after this, so no reference is kept.
            g_object_unref(rid);
            linkOrThrow(payloader, funnel);
        }
        last = payloader;
    }
    if (funnel) {
        last = funnel;
        m_layerRequests.reset(gst_element_get_static_pad(funnel, "src"));
    }
    // `last` is the funnel with simulcast, otherwise the single layer's payloader.
    PadPtr source(gst_element_get_static_pad(last, "src"));
    if (gst_pad_link(source.get(), target) != GST_PAD_LINK_OK)
        throw WebRtcError(QStringLiteral("cannot link the video branch to the connection"));
}

void RtpSender::buildAudio(GstElement *pipeline, GstPad *target)
{
    m_appsrc.reset(GST_ELEMENT(gst_object_ref(makeLiveAppSrc())));
    GstElement *convert = makeElement("audioconvert");
    GstElement *resample = makeElement("audioresample");
    GstElement *queue = makeElement("queue");
    GstElement *encoder = makeElement("opusenc");
    g_object_set(encoder, "bitrate", opusBitrate, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");
    GstElement *payloader = makePayloader("rtpopuspay", audioPayloadType);
    addAll(pipeline, {m_appsrc.get(), convert, resample, queue, encoder, payloader});
    linkOrThrow(m_appsrc.get(), convert);
    linkOrThrow(convert, resample);
    GstElement *beforeQueue = resample;
    // The same test as in codecPreferences, so the extension is attached exactly when the caps
    // announce it.
    const bool withLevel = hasFactory("rtphdrextclientaudiolevel") && hasFactory("level");
    if (withLevel) {
        // The level of each buffer rides along to the payloader's audio-level extension.
        GstElement *level = makeElement("level");
        // The level is written onto each buffer as metadata; bus messages are turned off since the
        // payloader needs only the metadata.
        g_object_set(level, "audio-level-meta", TRUE, "post-messages", FALSE, nullptr);
        addAll(pipeline, {level});
        linkOrThrow(resample, level);
        beforeQueue = level;
    }
    linkOrThrow(beforeQueue, queue);
    linkOrThrow(queue, encoder);
    linkOrThrow(encoder, payloader);
    m_midExtensions << addExtension(payloader, midExtensionUri, midExtensionId);
    if (withLevel)
        g_object_unref(addExtension(payloader, audioLevelExtensionUri, audioLevelExtensionId));
    PadPtr source(gst_element_get_static_pad(payloader, "src"));
    if (gst_pad_link(source.get(), target) != GST_PAD_LINK_OK)
        throw WebRtcError(QStringLiteral("cannot link the audio branch to the connection"));
}

// Adjusts the running layers in place. Only the bitrate and the active flag are taken over; a
// changed rid or scale is ignored.
void RtpSender::setEncodings(const QList<SendEncoding> &encodings)
{
    // The number of layers is fixed when the branch is built. An audio sender has no layers here,
    // so it accepts only an empty list.
    if (encodings.size() != m_encoders.size())
        throw WebRtcError(
            QStringLiteral("%1 encodings given for %2 layers").arg(encodings.size()).arg(m_encoders.size()));
    for (qsizetype index = 0; index < encodings.size(); ++index) {
        const SendEncoding &wanted = encodings.at(index);
        SendEncoding &layer = m_encodings[index];
        // Zero or a negative bitrate means no change: a layer at 1,500,000 given 0 stays at
        // 1,500,000.
        layer.maxBitrate = wanted.maxBitrate > 0 ? wanted.maxBitrate : layer.maxBitrate;
        layer.active = wanted.active;
        g_object_set(m_encoders.at(index), "target-bitrate", layer.maxBitrate, nullptr);
        g_object_set(m_layerValves.at(index), "drop", layer.active ? FALSE : TRUE, nullptr);
    }
}

void RtpSender::setDegradationPreference(DegradationPreference preference)
{
    m_degradation = preference;
    // The encoder never scales on its own; keeping the resolution means dropping frames instead
    // of blurring them when the bitrate runs short.
    const int dropThreshold = preference == DegradationPreference::maintainResolution ? 30 : 0;
    // The threshold is a percentage of the encoder's buffer, and 0 turns frame dropping off. Only
    // video fills m_encoders, so an audio sender just remembers the preference.
    for (GstElement *encoder : std::as_const(m_encoders))
        g_object_set(encoder, "resize-allowed", FALSE, "dropframe-threshold", dropThreshold, nullptr);
}

// Besides handing the elements to the pipeline it records them for start(); one added to the
// pipeline directly would not be started.
void RtpSender::addAll(GstElement *pipeline, std::initializer_list<GstElement *> elements)
{
    for (GstElement *element : elements) {
        gst_bin_add(GST_BIN(pipeline), element);
        m_elements << element;
    }
}

// Adding an element to a running pipeline does not change its state, so the branch stays idle
// until this is called, after create() has linked it.
void RtpSender::start()
{
    for (GstElement *element : std::as_const(m_elements))
        gst_element_sync_state_with_parent(element);
}

RtpSender::~RtpSender()
{
    // First of all the track must stop feeding this sender, before its members go.
    detach();
    for (GObject *extension : std::as_const(m_midExtensions))
        g_object_unref(extension);
}

std::optional<int> RtpSender::mediaIndex() const
{
    if (!m_webrtcPad)
        return std::nullopt;
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(m_webrtcPad.get(), "transceiver", &transceiver, nullptr);
    if (!transceiver)
        return std::nullopt;
    // G_MAXUINT is also webrtcbin's mark for a transceiver with no media line yet, so the result
    // stays empty until negotiation assigns one.
    guint index = G_MAXUINT;
    g_object_get(transceiver, "mlineindex", &index, nullptr);
    gst_object_unref(transceiver);
    if (index == G_MAXUINT)
        return std::nullopt;
    return int(index);
}

// An empty or unchanged mid is ignored. All layers share one media line, so every payloader gets
// the same mid.
void RtpSender::setMid(const QString &mid)
{
    if (mid.isEmpty() || mid == m_mid)
        return;
    m_mid = mid;
    const QByteArray utf8 = mid.toUtf8();
    for (GObject *extension : std::as_const(m_midExtensions))
        g_object_set(extension, "mid", utf8.constData(), nullptr);
}

void RtpSender::replaceTrack(MediaStreamTrack *track)
{
    // Checked before anything changes, so a refused track leaves the present one sending.
    if (track && track->kind() != m_kind)
        throw WebRtcError(QStringLiteral("a %1 sender cannot send a %2 track").arg(m_kind, track->kind()));
    // The feed leaves the old track before it joins the new one, so the appsrc is not fed by both.
    // A null track just stops the samples and leaves the branch standing.
    if (m_track && m_feed)
        m_track->samples()->remove(m_feed.get());
    m_track = track;
    if (!m_appsrc)
        return;
    // Made once and reused for later tracks, as it depends only on the appsrc.
    if (!m_feed)
        m_feed = std::make_shared<SenderFeed>(m_appsrc.get());
    if (track)
        track->samples()->add(m_feed);
}

// Cuts the track off but keeps the feed and the branch, so replaceTrack can attach a track again.
void RtpSender::detach()
{
    if (m_track && m_feed)
        m_track->samples()->remove(m_feed.get());
    m_track = nullptr;
}

} // namespace vesk::webrtc

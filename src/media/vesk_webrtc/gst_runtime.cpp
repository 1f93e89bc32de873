/*
 * Starts GStreamer once per process, makes its elements and bins, and carries pipeline failures to
 * the UI thread. The helpers that look up or build elements go through `ensureGStreamer` first, so
 * callers need no start of their own; `prepareGStreamer` does the same start on the media worker.
 * Bus messages are turned into text on the thread that posts them, then cross to the UI through
 * the watch's bridge. A watch belongs to its pipeline's bus until `unwatchPipelineErrors` or the
 * bus's end frees it.
 */
#include "gst_runtime.h"

#include "media_worker.h"
#include "webrtc_error.h"

#include <atomic>
#include <mutex>

namespace vesk::webrtc {

Q_LOGGING_CATEGORY(lcWebRtc, "vesk.webrtc")

namespace {
// Atomic because the thread that runs the start sets it while others may be reading it.
std::atomic<bool> started{false};
} // namespace

void ensureGStreamer()
{
    static std::once_flag once;
    // Callers that arrive during the first start block here until it has finished, then go on
    // without repeating it.
    std::call_once(once, [] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            qCWarning(lcWebRtc) << "GStreamer could not start:" << (error ? error->message : "unknown");
            g_clear_error(&error);
        }
        // Set after a failed start as well: the once flag is used up, so a later wait on the
        // worker would gain nothing.
        started = true;
    });
}

bool gstreamerStarted()
{
    return started;
}

QCoro::Task<> prepareGStreamer()
{
    // Two callers may both see false and both post the start; the once flag makes the second a
    // no-op.
    if (!started)
        co_await onMediaWorker([] { ensureGStreamer(); });
}

QStringList missingMediaElements()
{
    ensureGStreamer();
    static const char *const needed[] = {"webrtcbin", "nicesrc", "nicesink", "dtlssrtpenc", "dtlssrtpdec", "vp8enc",
        "vp8dec", "rtpvp8pay", "rtpvp8depay", "opusenc", "opusdec", "rtpopuspay", "rtpopusdepay", "rtpfunnel",
        "webrtcdsp", "webrtcechoprobe", "audiomixer", "appsrc", "appsink", "videoconvert", "videoscale", "audioconvert",
        "audioresample", "decodebin"};
    QStringList missing;
    for (const char *name : needed) {
        // Looks only in the registry and makes no element, so a name found here can still fail
        // when its device or library is used.
        GstElementFactory *factory = gst_element_factory_find(name);
        if (factory)
            gst_object_unref(factory);
        else
            missing << QString::fromLatin1(name);
    }
    return missing;
}

bool hasFactory(const char *factory)
{
    ensureGStreamer();
    GstElementFactory *found = gst_element_factory_find(factory);
    if (found)
        gst_object_unref(found);
    // The reference is already given back; the pointer is only compared with null, never followed.
    return found != nullptr;
}

GstElement *makeElement(const char *factory, const char *name)
{
    ensureGStreamer();
    // The new element has a floating reference, which the bin it is added to takes over.
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        throw WebRtcError(QStringLiteral("GStreamer element missing: %1").arg(QString::fromLatin1(factory)));
    return element;
}

GstElement *parseBin(const QString &description, bool ghostUnlinkedPads)
{
    ensureGStreamer();
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), ghostUnlinkedPads, &error);
    // The parser can return a bin and an error together, for a description it could only partly
    // build; that counts as failure too, and the partial bin is released.
    if (!bin || error) {
        const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
        g_clear_error(&error);
        if (bin)
            gst_object_unref(bin);
        throw WebRtcError(QStringLiteral("cannot build \"%1\": %2").arg(description, reason));
    }
    return bin;
}

namespace {

void turnUpnpOff(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const gchar *name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    if (g_strcmp0(name, "nicesrc") != 0 && g_strcmp0(name, "nicesink") != 0)
        return;
    // Reading an object property hands back a reference of our own, hence the unref at the end.
    GObject *agent = nullptr;
    g_object_get(element, "agent", &agent, nullptr);
    if (!agent)
        return;
    // Setting a property the agent's class lacks would make GLib log a warning.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
        g_object_set(agent, "upnp", FALSE, nullptr);
    g_object_unref(agent);
}

void onDeepElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    turnUpnpOff(element);
}

} // namespace

void disableUpnpOnIceAgents(GstElement *pipeline)
{
    // The signal tells only of elements added from now on, at any depth, so connect before the ICE
    // elements appear.
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(onDeepElementAdded), nullptr);
}

QString busMessageText(GstMessage *message)
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: gst_message_parse_error(message, &error, &debug); break;
    case GST_MESSAGE_WARNING: gst_message_parse_warning(message, &error, &debug); break;
    default: return {};
    }
    QString text = error ? QString::fromUtf8(error->message) : QString();
    if (debug)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(debug));
    g_clear_error(&error);
    g_free(debug);
    return text;
}

} // namespace vesk::webrtc

namespace vesk::webrtc {

namespace {

struct BusWatch {
    std::shared_ptr<UiBridge> bridge;
    std::function<void(const QString &)> onError;
    QString pipelineName;
    std::atomic<bool> failed{false};
};

// Runs synchronously on whichever thread posts the message, often a streaming one, so it must not
// touch UI objects.
GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *watch = static_cast<BusWatch *>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    // Nobody pops this bus: every message ends here, and a dropped message is ours to release.
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    gchar *sourceName = GST_MESSAGE_SRC(message) ? gst_object_get_name(GST_MESSAGE_SRC(message)) : nullptr;
    const QString text
        = QStringLiteral("%1: %2").arg(QString::fromUtf8(sourceName ? sourceName : "?"), busMessageText(message));
    g_free(sourceName);
    gst_message_unref(message);
    // One failure makes several error messages as it travels up the pipeline: the first one is
    // the failure, the others are its echoes.
    const bool firstError = type == GST_MESSAGE_ERROR && !watch->failed.exchange(true);
    // Everything is captured by value, since the watch may be freed before the UI thread runs
    // this.
    watch->bridge->post([name = watch->pipelineName, text, firstError, onError = watch->onError] {
        if (firstError && onError) {
            // The owner reports it where it is shown, once.
            qCDebug(lcWebRtc).noquote() << name << "error:" << text;
            onError(text);
        } else if (firstError) {
            qCWarning(lcWebRtc).noquote() << name << "error:" << text;
        } else {
            qCDebug(lcWebRtc).noquote() << name << "warning:" << text;
        }
    });
    return GST_BUS_DROP;
}

void freeBusWatch(gpointer data)
{
    delete static_cast<BusWatch *>(data);
}

} // namespace

void watchPipelineErrors(
    GstElement *pipeline, const std::shared_ptr<UiBridge> &bridge, std::function<void(const QString &)> onError)
{
    BusPtr bus(gst_element_get_bus(pipeline));
    gchar *name = gst_object_get_name(GST_OBJECT(pipeline));
    auto *watch = new BusWatch;
    watch->bridge = bridge;
    watch->onError = std::move(onError);
    watch->pipelineName = QString::fromUtf8(name);
    g_free(name);
    // The bus now owns the watch and calls `freeBusWatch` when the handler is replaced or the bus
    // goes away.
    gst_bus_set_sync_handler(bus.get(), onBusMessage, watch, freeBusWatch);
}

void unwatchPipelineErrors(GstElement *pipeline)
{
    BusPtr bus(gst_element_get_bus(pipeline));
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
}

} // namespace vesk::webrtc

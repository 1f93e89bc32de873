/*
 * Makes cameras, microphones and speakers that GStreamer's device monitor can list, without
 * hardware. plugTestDevice builds a GstDevice and adds it to a single provider, registered on
 * first use; unplugTestDevice finds it again by its path. Asked for an element, a camera or
 * microphone parses its pipeline description, while a speaker gives a fakesink that counts
 * buffers. The counts are kept per path outside the devices, so playedBuffers still works after an
 * unplug and a replugged path counts on.
 */
#include "test_devices.h"

#include "media/vesk_webrtc/gst_runtime.h"

#include <QHash>

#include <atomic>
#include <gst/gst.h>
#include <mutex>

namespace {

// The parent has to be the first member, as GObject casts one pointer between both types. The
// strings belong to the device and are freed in finalize; GObject zero-fills new instances, so
// they start as null.
struct VeskTestDevice {
    GstDevice parent;
    gchar *description;
    gchar *path;
    gchar *internalName;
    gboolean speaker;
};
struct VeskTestDeviceClass {
    GstDeviceClass parent_class;
};

struct VeskTestDeviceProvider {
    GstDeviceProvider parent;
};
struct VeskTestDeviceProviderClass {
    GstDeviceProviderClass parent_class;
};

// Guards the map only. The counters are atomic because buffers arrive on streaming threads while a
// test reads them.
std::mutex countsMutex;
QHash<QString, std::shared_ptr<std::atomic<int>>> &playedCounts()
{
    static QHash<QString, std::shared_ptr<std::atomic<int>>> counts;
    return counts;
}

// The first request for a path creates its counter at 0, whether a speaker or playedBuffers asks
// first.
std::shared_ptr<std::atomic<int>> countFor(const QString &path)
{
    std::lock_guard lock(countsMutex);
    auto &count = playedCounts()[path];
    if (!count)
        count = std::make_shared<std::atomic<int>>(0);
    return count;
}

} // namespace

extern "C" {

// The macro defines the get_type function and the parent_class pointer, and expects init and
// class_init functions under exactly these prefixes.
G_DEFINE_TYPE(VeskTestDevice, vesk_test_device, GST_TYPE_DEVICE)
G_DEFINE_TYPE(VeskTestDeviceProvider, vesk_test_device_provider, GST_TYPE_DEVICE_PROVIDER)

static void onHandoff(GstElement *, GstBuffer *, GstPad *, gpointer data)
{
    (*static_cast<std::shared_ptr<std::atomic<int>> *>(data))->fetch_add(1);
}

// Runs when the signal connection goes away, at the latest with the sink. It drops one share of
// the counter; the map keeps its own.
static void freeCount(gpointer data, GClosure *)
{
    delete static_cast<std::shared_ptr<std::atomic<int>> *>(data);
}

static GstElement *vesk_test_device_create_element(GstDevice *device, const gchar *name)
{
    auto *self = reinterpret_cast<VeskTestDevice *>(device);
    if (self->speaker) {
        GstElement *sink = gst_element_factory_make("fakesink", name);
        // "sync" makes the sink consume at clock speed like a real speaker, and without
        // "signal-handoffs" fakesink emits no handoff, so nothing would be counted.
        g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect_data(sink, "handoff", G_CALLBACK(onHandoff),
            new std::shared_ptr<std::atomic<int>>(countFor(QString::fromUtf8(self->path))), freeCount,
            GConnectFlags(0));
        return sink;
    }
    // TRUE turns the unlinked pads of the description into ghost pads of the bin, so that it can
    // be linked like a single source.
    return gst_parse_bin_from_description(self->description, TRUE, nullptr);
}

static void vesk_test_device_finalize(GObject *object)
{
    auto *self = reinterpret_cast<VeskTestDevice *>(object);
    g_free(self->description);
    g_free(self->path);
    g_free(self->internalName);
    // Chained up last: the parent classes still have to release what they hold.
    G_OBJECT_CLASS(vesk_test_device_parent_class)->finalize(object);
}

// The sound server's name of the device, as PulseAudio's provider offers it.
static void vesk_test_device_get_property(GObject *object, guint id, GValue *value, GParamSpec *spec)
{
    if (id == 1)
        g_value_set_string(value, reinterpret_cast<VeskTestDevice *>(object)->internalName);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

static void vesk_test_device_set_property(GObject *object, guint id, const GValue *value, GParamSpec *spec)
{
    if (id == 1) {
        auto *self = reinterpret_cast<VeskTestDevice *>(object);
        // Frees the earlier value, so setting the name twice does not leak; g_free accepts null.
        g_free(self->internalName);
        self->internalName = g_value_dup_string(value);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }
}

static void vesk_test_device_class_init(VeskTestDeviceClass *klass)
{
    GST_DEVICE_CLASS(klass)->create_element = vesk_test_device_create_element;
    GObjectClass *object = G_OBJECT_CLASS(klass);
    object->finalize = vesk_test_device_finalize;
    object->get_property = vesk_test_device_get_property;
    object->set_property = vesk_test_device_set_property;
    // Installed after get_property and set_property are in place, because GObject refuses a
    // readable or writable property whose class lacks the accessor.
    g_object_class_install_property(object, 1,
        g_param_spec_string("internal-name", "Internal name", "The sound server's name of the device", nullptr,
            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

static void vesk_test_device_init(VeskTestDevice *) { }

// GStreamer probes a provider that has not been started. Nothing is listed then, since devices
// enter through plugTestDevice.
static GList *vesk_test_device_provider_probe(GstDeviceProvider *)
{
    return nullptr;
}

static gboolean vesk_test_device_provider_start(GstDeviceProvider *)
{
    return TRUE;
}

static void vesk_test_device_provider_stop(GstDeviceProvider *) { }

static void vesk_test_device_provider_class_init(VeskTestDeviceProviderClass *klass)
{
    GstDeviceProviderClass *provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = vesk_test_device_provider_probe;
    provider->start = vesk_test_device_provider_start;
    provider->stop = vesk_test_device_provider_stop;
    gst_device_provider_class_set_static_metadata(
        provider, "Test devices", "Source/Sink/Audio/Video", "Test sources standing in for devices", "QuenorVesk");
}

static void vesk_test_device_provider_init(VeskTestDeviceProvider *) { }

} // extern "C"

namespace vesk::test {

namespace {

// The static's initialiser runs once, GStreamer first. The factory hands out one shared provider,
// so devices added to this instance are those a monitor sees.
GstDeviceProvider *provider()
{
    static GstDeviceProvider *instance = [] {
        webrtc::ensureGStreamer();
        gst_device_provider_register(
            nullptr, "vesktestdevices", GST_RANK_PRIMARY, vesk_test_device_provider_get_type());
        return gst_device_provider_factory_get_by_name("vesktestdevices");
    }();
    return instance;
}

} // namespace

void plugTestDevice(TestDeviceKind kind, const QString &path, const QString &label, const QString &element,
    const TestDeviceExtras &extras)
{
    GstDeviceProvider *owner = provider();
    const char *deviceClass = kind == TestDeviceKind::camera ? "Video/Source"
        : kind == TestDeviceKind::microphone                 ? "Audio/Source"
                                                             : "Audio/Sink";
    GstStructure *properties
        = gst_structure_new("properties", "device.path", G_TYPE_STRING, path.toUtf8().constData(), nullptr);
    // Setting a field that exists replaces it, so an extra property named "device.path" would
    // override the one above.
    for (const auto &[name, value] : extras.properties)
        gst_structure_set(properties, name.toUtf8().constData(), G_TYPE_STRING, value.toUtf8().constData(), nullptr);
    GstCaps *caps = gst_caps_new_empty_simple(kind == TestDeviceKind::camera ? "video/x-raw" : "audio/x-raw");
    auto *device = reinterpret_cast<VeskTestDevice *>(g_object_new(vesk_test_device_get_type(), "display-name",
        label.toUtf8().constData(), "device-class", deviceClass, "caps", caps, "properties", properties, nullptr));
    // The device took its own reference to the caps and its own copy of the structure.
    gst_caps_unref(caps);
    gst_structure_free(properties);
    // These are plain fields, not constructor properties, and must be filled before the device is
    // added: from then on a monitor may ask for its element.
    device->description = g_strdup(element.toUtf8().constData());
    device->path = g_strdup(path.toUtf8().constData());
    device->speaker = kind == TestDeviceKind::speaker;
    if (!extras.soundServerName.isEmpty())
        device->internalName = g_strdup(extras.soundServerName.toUtf8().constData());
    // The provider takes over the new device's floating reference, so none is released here.
    gst_device_provider_device_add(owner, GST_DEVICE(device));
}

void unplugTestDevice(const QString &path)
{
    GstDeviceProvider *owner = provider();
    GList *devices = gst_device_provider_get_devices(owner);
    for (GList *item = devices; item; item = item->next) {
        auto *device = reinterpret_cast<VeskTestDevice *>(item->data);
        // Removing during the walk is fine, because the list is a copy that holds its own
        // references. Every device with this path goes.
        if (QString::fromUtf8(device->path) == path)
            gst_device_provider_device_remove(owner, GST_DEVICE(device));
    }
    g_list_free_full(devices, gst_object_unref);
}

int playedBuffers(const QString &path)
{
    return countFor(path)->load();
}

} // namespace vesk::test

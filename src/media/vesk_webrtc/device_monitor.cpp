/*
 * Keeps a list of the cameras, microphones and audio outputs that GStreamer's device monitor
 * reports, and answers lookups, default choices and element creation from it. The list is filled
 * once after the monitor starts. Later announcements reach a bus handler on the announcing thread,
 * which posts them through the bridge to the methods that change the list and emit devicesChanged.
 * The id from idOf ties announcements, entries and lookups together, and each entry holds a
 * reference on its device. The shared instance is made at once by shared() or with the slow start
 * on the media worker by sharedStarted(), and both use one slot.
 */
#include "device_monitor.h"

#include "core/async/completion.h"
#include "gst_runtime.h"
#include "media_worker.h"

namespace vesk::webrtc {

namespace {

// These words are also the first part of the device ids, so changing one changes the ids that idOf
// makes.
const QString audioInput = QStringLiteral("audioinput");
const QString audioOutput = QStringLiteral("audiooutput");
const QString videoInput = QStringLiteral("videoinput");

QString stringProperty(GObject *object, const char *name)
{
    // Reading a property that the class lacks would only make GLib log a warning, so its presence
    // is checked first. An absent property and a null value both give an empty text.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(object), name))
        return {};
    gchar *value = nullptr;
    g_object_get(object, name, &value, nullptr);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// Empty for device classes without this property. Besides serving as the id's key, a name here
// marks the entry as the sound server's own in insert().
QString soundServerNameOf(GstDevice *device)
{
    return stringProperty(G_OBJECT(device), "internal-name");
}

// Data of the bus handler. The handler only passes `owner` on to posted calls and does not use it
// on the announcing thread; the shared pointer keeps the bridge alive as long as the handler is
// installed.
struct BusContext {
    std::shared_ptr<UiBridge> bridge;
    DeviceMonitor *owner;
};

} // namespace

// Lets sharedStarted() see whether a monitor exists without making one, as shared() would. Null
// until one of them fills it.
std::shared_ptr<DeviceMonitor> &DeviceMonitor::sharedSlot()
{
    static std::shared_ptr<DeviceMonitor> monitor;
    return monitor;
}

// Makes the monitor on the spot if there is none, so the first call blocks while the device
// providers start and list.
std::shared_ptr<DeviceMonitor> DeviceMonitor::shared()
{
    std::shared_ptr<DeviceMonitor> &monitor = sharedSlot();
    if (!monitor)
        monitor = std::make_shared<DeviceMonitor>();
    return monitor;
}

// Returns the existing monitor, waits for a start under way, or starts one itself. The slot and
// `starting` have no lock, so the calls must stay on one thread.
QCoro::Task<std::shared_ptr<DeviceMonitor>> DeviceMonitor::sharedStarted()
{
    // One start at a time: later askers wait for the first.
    static Completion<> *starting = nullptr;
    if (sharedSlot())
        co_return sharedSlot();
    if (starting) {
        Completion<> *pending = starting;
        co_await pending->wait();
        co_return shared();
    }
    // Lives in this coroutine's frame, and the other askers reach it through the static pointer
    // while this one is suspended.
    Completion<> done;
    starting = &done;
    co_await prepareGStreamer();
    std::shared_ptr<DeviceMonitor> monitor(new DeviceMonitor(Deferred{}));
    // The job gets a reference of its own and drops it when done, so the GStreamer object lasts
    // until then. `listed` is captured by reference, which relies on this coroutine staying
    // suspended until the job has run.
    GstDeviceMonitor *gstMonitor = GST_DEVICE_MONITOR(gst_object_ref(monitor->m_monitor));
    GList *listed = nullptr;
    co_await onMediaWorker([gstMonitor, &listed] {
        if (!gst_device_monitor_start(gstMonitor))
            qCWarning(lcWebRtc) << "no device provider could start; no devices will be listed";
        listed = gst_device_monitor_get_devices(gstMonitor);
        gst_object_unref(gstMonitor);
    });
    // Entries are added back here and not in the job because m_entries has no lock. Devices
    // announced meanwhile may already be in it; insert() ignores or replaces those.
    monitor->takeListed(listed);
    // A synchronous ask meanwhile made one already: that one stays the process's.
    if (!sharedSlot())
        sharedSlot() = monitor;
    // Cleared before completing, so that a resumed asker that asks again does not find a pointer
    // to a completion about to go away.
    starting = nullptr;
    done.complete();
    co_return sharedSlot();
}

// Matches parts of the class, so a longer one such as "Audio/Source/Virtual" is an audio input
// too. Any other class gives an empty kind, which insert() turns away.
QString DeviceMonitor::kindOf(GstDevice *device)
{
    GCharPtr deviceClass(gst_device_get_device_class(device));
    const QString text = QString::fromUtf8(deviceClass.get());
    if (text.contains(QLatin1String("Video/Source")))
        return videoInput;
    if (text.contains(QLatin1String("Audio/Source")))
        return audioInput;
    if (text.contains(QLatin1String("Audio/Sink")))
        return audioOutput;
    return {};
}

// Builds kind, colon and key: a microphone with the key "mic0" becomes "audioinput:mic0". The kind
// keeps an input and an output with the same key apart.
QString DeviceMonitor::idOf(GstDevice *device)
{
    // The sound server's name of a PulseAudio device is its stable name.
    QString key = soundServerNameOf(device);
    if (key.isEmpty()) {
        GstStructure *properties = gst_device_get_properties(device);
        for (const char *name : {"object.path", "device.path", "api.v4l2.path"}) {
            // The first property with a value wins. The test also covers a device without
            // properties, for which the structure is null.
            if (!properties || !key.isEmpty())
                break;
            key = QString::fromUtf8(gst_structure_get_string(properties, name));
        }
        if (properties)
            gst_structure_free(properties);
    }
    // Last resort. Two devices of one kind with the same display name then share an id, and
    // insert() keeps only the later one.
    if (key.isEmpty()) {
        GCharPtr name(gst_device_get_display_name(device));
        key = QString::fromUtf8(name.get());
    }
    return kindOf(device) + QLatin1Char(':') + key;
}

// The blocking way: sets up through the other constructor, then starts and lists on the calling
// thread.
DeviceMonitor::DeviceMonitor() : DeviceMonitor(Deferred{})
{
    if (!gst_device_monitor_start(m_monitor))
        qCWarning(lcWebRtc) << "no device provider could start; no devices will be listed";
    takeListed(gst_device_monitor_get_devices(m_monitor));
}

// Takes over the list and its references; insert() takes its own for what it keeps. No signal is
// emitted for these devices.
void DeviceMonitor::takeListed(GList *devices)
{
    for (GList *item = devices; item; item = item->next)
        insert(GST_DEVICE(item->data));
    g_list_free_full(devices, gst_object_unref);
}

// Prepares everything but does not start. The filters must be in place before the start, and the
// handler is too, so that no announcement is missed.
DeviceMonitor::DeviceMonitor(Deferred) : m_bridge(UiBridge::create(this))
{
    ensureGStreamer();
    m_monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(m_monitor, "Audio/Source", nullptr);
    gst_device_monitor_add_filter(m_monitor, "Audio/Sink", nullptr);
    BusPtr bus(gst_device_monitor_get_bus(m_monitor));
    // A sync handler runs directly on the thread that posts the message, so no GLib main loop is
    // needed. Since it answers GST_BUS_DROP, it must release the message itself and nothing piles
    // up on the bus.
    gst_bus_set_sync_handler(
        bus.get(),
        [](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
            const auto *context = static_cast<BusContext *>(data);
            GstDevice *device = nullptr;
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_DEVICE_ADDED:
                gst_message_parse_device_added(message, &device);
                // Parsing gave a reference, which travels with the posted call and is released
                // there once added() has taken its own.
                context->bridge->post([owner = context->owner, device] {
                    owner->added(device);
                    gst_object_unref(device);
                });
                break;
            case GST_MESSAGE_DEVICE_REMOVED:
                gst_message_parse_device_removed(message, &device);
                // The id is worked out now, so the device can be released here and only the text
                // is posted.
                context->bridge->post([owner = context->owner, id = idOf(device)] { owner->removed(id); });
                gst_object_unref(device);
                break;
            case GST_MESSAGE_DEVICE_CHANGED: {
                GstDevice *previous = nullptr;
                gst_message_parse_device_changed(message, &device, &previous);
                // The old id is removed before the new device is added, since a change can alter
                // the id. Listeners may get devicesChanged twice for one change.
                context->bridge->post([owner = context->owner, device, id = idOf(previous)] {
                    owner->removed(id);
                    owner->added(device);
                    gst_object_unref(device);
                });
                gst_object_unref(previous);
                break;
            }
            default: break;
            }
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        new BusContext{m_bridge, this}, [](gpointer data) { delete static_cast<BusContext *>(data); });
}

DeviceMonitor::~DeviceMonitor()
{
    // Posted calls hold a plain pointer to this object, so the bridge is detached before anything
    // is torn down.
    m_bridge->detach();
    gst_device_monitor_stop(m_monitor);
    BusPtr bus(gst_device_monitor_get_bus(m_monitor));
    // Removing the handler also runs its destroy function, which deletes the BusContext and its
    // hold on the bridge.
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    gst_object_unref(m_monitor);
    for (const Entry &entry : std::as_const(m_entries))
        gst_object_unref(entry.device);
}

// Returns whether the list changed. Keeps at most one entry per id: a different device object with
// a known id replaces the old entry and goes to the end of the list.
bool DeviceMonitor::insert(GstDevice *device)
{
    const QString kind = kindOf(device);
    if (kind.isEmpty())
        return false;
    const QString id = idOf(device);
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        Entry &entry = m_entries[index];
        if (entry.info.deviceId != id)
            continue;
        if (entry.device == device)
            return false; // listed at start and announced again
        gst_object_unref(entry.device);
        m_entries.removeAt(index);
        break;
    }
    GCharPtr name(gst_device_get_display_name(device));
    Entry entry{{id, QString::fromUtf8(name.get()), kind}, GST_DEVICE(gst_object_ref(device))};
    entry.soundServerEntry = !soundServerNameOf(device).isEmpty();
    // Without properties the flags keep their defaults. A missing "is-default" counts as false,
    // and g_strcmp0 accepts the null of a missing "device.class".
    if (GstStructure *properties = gst_device_get_properties(device)) {
        gboolean isDefault = FALSE;
        entry.systemDefault = gst_structure_get_boolean(properties, "is-default", &isDefault) && isDefault;
        entry.monitorOfOutput = g_strcmp0(gst_structure_get_string(properties, "device.class"), "monitor") == 0;
        entry.serverNode = QString::fromUtf8(gst_structure_get_string(properties, "node.name"));
        gst_structure_free(properties);
    }
    m_entries << entry;
    return true;
}

void DeviceMonitor::added(GstDevice *device)
{
    if (insert(device))
        emit devicesChanged();
}

void DeviceMonitor::removed(const QString &deviceId)
{
    bool changed = false;
    // Runs backwards so that removing an entry does not shift those still to be visited. An
    // unknown id changes nothing and emits nothing.
    for (qsizetype index = m_entries.size() - 1; index >= 0; --index) {
        if (m_entries.at(index).info.deviceId != deviceId)
            continue;
        gst_object_unref(m_entries.at(index).device);
        m_entries.removeAt(index);
        changed = true;
    }
    if (changed)
        emit devicesChanged();
}

// Decides what the lists and defaults leave out; find() does not ask, so a hidden device can still
// be opened by its id.
bool DeviceMonitor::hidden(const Entry &entry) const
{
    if (entry.info.kind == audioInput && entry.monitorOfOutput)
        return true;
    if (entry.info.kind == videoInput || entry.soundServerEntry || entry.serverNode.isEmpty())
        return false;
    // The same node can be reported twice. If a sound server entry and another one of the same
    // kind both have the node name "mic0", only the sound server's is shown. This is worked out
    // anew on each call, so the other appears once that entry is gone.
    for (const Entry &other : m_entries)
        if (other.soundServerEntry && other.info.kind == entry.info.kind && other.serverNode == entry.serverNode)
            return true;
    return false;
}

QList<DeviceInfo> DeviceMonitor::devices() const
{
    QList<DeviceInfo> list;
    for (const Entry &entry : m_entries)
        if (!hidden(entry))
            list << entry.info;
    return list;
}

// The pointer is borrowed from the entry and no reference is added, so it must not be kept beyond
// the entry's removal. Null when id and kind do not both match.
GstDevice *DeviceMonitor::find(const QString &deviceId, const QString &kind) const
{
    for (const Entry &entry : m_entries)
        if (entry.info.deviceId == deviceId && entry.info.kind == kind)
            return entry.device;
    return nullptr;
}

// The new element is floating, so whoever adds it to a bin or sinks it becomes its owner. Null for
// an unknown id, an id of the other kind, or a device that cannot make an element.
GstElement *DeviceMonitor::createSource(const QString &deviceId, bool video) const
{
    GstDevice *device = find(deviceId, video ? videoInput : audioInput);
    return device ? gst_device_create_element(device, nullptr) : nullptr;
}

std::optional<QString> DeviceMonitor::defaultDevice(bool video) const
{
    // The sound server's default input when it says which, else the first one listed; never
    // the monitor of a speaker, which would send the call's own sound back.
    return defaultOf(video ? videoInput : audioInput);
}

std::optional<QString> DeviceMonitor::defaultOutput() const
{
    return defaultOf(audioOutput);
}

// With A and B listed and B marked as default, B is chosen; with neither marked, A. Nothing is
// returned if no entry qualifies. The mark is read when a device is inserted, so a new default
// counts only after the device is announced again.
std::optional<QString> DeviceMonitor::defaultOf(const QString &kind) const
{
    std::optional<QString> first;
    for (const Entry &entry : m_entries) {
        if (entry.info.kind != kind || entry.monitorOfOutput || hidden(entry))
            continue;
        if (entry.systemDefault)
            return entry.info.deviceId;
        if (!first)
            first = entry.info.deviceId;
    }
    return first;
}

// The counterpart of createSource() for audio outputs, with the same floating result; the id of a
// microphone gives null.
GstElement *DeviceMonitor::createSink(const QString &deviceId) const
{
    GstDevice *device = find(deviceId, audioOutput);
    return device ? gst_device_create_element(device, nullptr) : nullptr;
}

} // namespace vesk::webrtc

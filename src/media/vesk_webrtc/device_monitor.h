#pragma once

#include "gst_handles.h"
#include "media_capture.h"
#include "ui_dispatch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace vesk::webrtc {

// One device as the platform lists it: kind "audioinput", "audiooutput" or "videoinput".
struct DeviceInfo {
    QString deviceId;
    QString label;
    QString kind;
    friend bool operator==(const DeviceInfo &, const DeviceInfo &) = default;
};

// The cameras, microphones and speakers that GStreamer's device providers see (v4l2 or
// PipeWire cameras, PulseAudio sources and sinks), kept current as devices come and go. A
// device's id stays the same while it is plugged in and when it comes back: it is made of its
// kind and the provider's own name for it (the sound server's name, the PipeWire object path or
// the device node), not of its position in the list.
// On a PipeWire desktop the same microphone or speaker is seen twice, by PipeWire's provider and
// through PipeWire's PulseAudio service; it is listed once, as the sound server's (whose capture
// and default mark work). A speaker's monitor is never listed as a microphone.
class DeviceMonitor : public QObject, public CaptureDevices {
    Q_OBJECT
public:
    // The process's monitor, started on first use.
    static std::shared_ptr<DeviceMonitor> shared();
    // UI thread: the same monitor, its device providers started on the media worker the first
    // time (their probing can block), so the UI thread never waits for them.
    static QCoro::Task<std::shared_ptr<DeviceMonitor>> sharedStarted();

    DeviceMonitor();
    ~DeviceMonitor() override;

    QList<DeviceInfo> devices() const;

    GstElement *createSource(const QString &deviceId, bool video) const override;
    std::optional<QString> defaultDevice(bool video) const override;
    // The speaker the output plays through while none is chosen: the sound server's default, else
    // the first one listed.
    std::optional<QString> defaultOutput() const;
    // A new sink element (floating) for an output device, or null.
    GstElement *createSink(const QString &deviceId) const;

    static QString idOf(GstDevice *device);
    static QString kindOf(GstDevice *device);

signals:
    void devicesChanged();

private:
    struct Deferred { };
    // Made, its providers not started yet.
    explicit DeviceMonitor(Deferred);
    void takeListed(GList *devices);
    static std::shared_ptr<DeviceMonitor> &sharedSlot();

    struct Entry {
        DeviceInfo info;
        GstDevice *device = nullptr; // owned reference
        bool systemDefault = false; // the sound server's default
        bool monitorOfOutput = false; // what a speaker plays, not a microphone
        QString serverNode; // the sound server's node name, when the provider tells it
        bool soundServerEntry = false; // listed by the sound server itself (it has its name)
    };
    // Not shown: a speaker's monitor, or a sound-server device that its server lists as well.
    bool hidden(const Entry &entry) const;
    bool insert(GstDevice *device);
    void added(GstDevice *device);
    void removed(const QString &deviceId);
    GstDevice *find(const QString &deviceId, const QString &kind) const;
    // The sound server's default device of `kind`, else the first listed; never a speaker's monitor.
    std::optional<QString> defaultOf(const QString &kind) const;

    std::shared_ptr<UiBridge> m_bridge;
    GstDeviceMonitor *m_monitor = nullptr;
    QList<Entry> m_entries;
};

} // namespace vesk::webrtc

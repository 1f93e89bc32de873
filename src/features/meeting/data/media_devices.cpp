#include "media_devices.h"

#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/webrtc_error.h"

namespace vesk::meeting {

WebRtcDeviceEnumerator::WebRtcDeviceEnumerator(std::shared_ptr<webrtc::DeviceMonitor> monitor)
    : m_monitor(std::move(monitor))
{
}

std::optional<MediaDeviceKind> WebRtcDeviceEnumerator::kindOf(const QString &kind)
{
    if (kind == QLatin1String("audioinput"))
        return MediaDeviceKind::audioInput;
    if (kind == QLatin1String("audiooutput"))
        return MediaDeviceKind::audioOutput;
    if (kind == QLatin1String("videoinput"))
        return MediaDeviceKind::videoInput;
    return std::nullopt;
}

QCoro::Task<MediaDeviceList> WebRtcDeviceEnumerator::enumerate()
{
    // The process's device list starts off the UI thread.
    std::shared_ptr<webrtc::DeviceMonitor> monitor = m_monitor;
    if (!monitor)
        monitor = co_await webrtc::DeviceMonitor::sharedStarted();
    // The devices used while the member chose none are marked, so a dialog can show them as in use.
    const std::optional<QString> microphone = monitor->defaultDevice(false);
    const std::optional<QString> camera = monitor->defaultDevice(true);
    const std::optional<QString> speaker = monitor->defaultOutput();
    QList<MediaDevice> devices;
    for (const webrtc::DeviceInfo &device : monitor->devices()) {
        const std::optional<MediaDeviceKind> kind = kindOf(device.kind);
        if (!kind)
            continue;
        const std::optional<QString> &byDefault = *kind == MediaDeviceKind::audioInput ? microphone
            : *kind == MediaDeviceKind::videoInput                                     ? camera
                                                                                       : speaker;
        devices << MediaDevice{device.deviceId, device.label, *kind, byDefault == device.deviceId};
    }
    co_return MediaDeviceList::partition(devices);
}

QCoro::Task<> WebRtcDeviceEnumerator::selectAudioOutput(QString deviceId)
{
    std::shared_ptr<webrtc::DeviceMonitor> monitor = m_monitor;
    if (!monitor)
        monitor = co_await webrtc::DeviceMonitor::sharedStarted();
    webrtc::AudioOutput::instance().setSink(deviceId, [monitor, deviceId] { return monitor->createSink(deviceId); });
    co_return;
}

SystemPermissionGate::SystemPermissionGate(std::shared_ptr<const webrtc::PipelineMediaCapture> capture)
    : m_capture(capture ? std::move(capture) : std::make_shared<webrtc::PipelineMediaCapture>())
{
}

QCoro::Task<bool> SystemPermissionGate::ensure(bool camera, bool microphone)
{
    // No prompt on this platform: what refuses is a device that is absent or does not open.
    // Devices are opened on the media worker, never on the UI thread.
    const std::shared_ptr<const webrtc::PipelineMediaCapture> capture = m_capture;
    if (microphone) {
        const bool opens = co_await capture->checkOpens(false);
        if (!opens)
            co_return false;
    }
    if (camera) {
        const bool opens = co_await capture->checkOpens(true);
        if (!opens)
            co_return false;
    }
    co_return true;
}

} // namespace vesk::meeting

#pragma once

#include "media/vesk_janus/models/media_device.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace vesk::webrtc {
class DeviceMonitor;
class PipelineMediaCapture;
} // namespace vesk::webrtc

namespace vesk::meeting {

using janus::MediaDevice;
using janus::MediaDeviceKind;
using janus::MediaDeviceList;

class MediaDeviceEnumerator {
public:
    virtual ~MediaDeviceEnumerator() = default;
    virtual QCoro::Task<MediaDeviceList> enumerate() = 0;
    virtual QCoro::Task<> selectAudioOutput(QString deviceId) = 0;
};

// The microphones, speakers and cameras that the engine's device monitor sees; the chosen
// speaker plays every received feed. Throws the engine's WebRtcError for an unknown speaker.
class WebRtcDeviceEnumerator : public MediaDeviceEnumerator {
public:
    explicit WebRtcDeviceEnumerator(std::shared_ptr<webrtc::DeviceMonitor> monitor = nullptr);
    QCoro::Task<MediaDeviceList> enumerate() override;
    QCoro::Task<> selectAudioOutput(QString deviceId) override;

    // The engine's kinds: "audioinput", "audiooutput", "videoinput"; others are not devices here.
    static std::optional<MediaDeviceKind> kindOf(const QString &kind);

private:
    std::shared_ptr<webrtc::DeviceMonitor> m_monitor;
};

class MediaPermissionGate {
public:
    virtual ~MediaPermissionGate() = default;
    virtual QCoro::Task<bool> ensure(bool camera, bool microphone) = 0;
};

// A Linux desktop asks nobody for camera and microphone access: access is refused when the
// device that the call would open is absent (no camera) or cannot be opened.
class SystemPermissionGate : public MediaPermissionGate {
public:
    explicit SystemPermissionGate(std::shared_ptr<const webrtc::PipelineMediaCapture> capture = nullptr);
    QCoro::Task<bool> ensure(bool camera, bool microphone) override;

private:
    std::shared_ptr<const webrtc::PipelineMediaCapture> m_capture;
};

} // namespace vesk::meeting

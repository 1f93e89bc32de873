#pragma once

#include "media_devices.h"
#include "meeting_media.h"
#include "screen_sources.h"
#include "turn_probe.h"

#include <functional>
#include <memory>

namespace vesk {
class ApiClient;
}

namespace vesk::meeting {

// The meeting's media as the application holds it. The media engine, and GStreamer under it,
// live in a module of their own (quenorvesk-media) that the first operation needing them loads
// (a meeting starting), so none of it is loaded before the window's first frame. Until then, and
// when the module cannot be loaded, nothing is made: operations answer false or do nothing.
class LoadedMeetingMedia final : public MeetingMedia {
    Q_OBJECT
public:
    using Loader = std::function<std::unique_ptr<MeetingMedia>()>;

    explicit LoadedMeetingMedia(Loader loader, QObject *parent = nullptr);
    ~LoadedMeetingMedia() override;

    // Loads the module installed beside the executable (or in ../lib/quenorvesk) and makes the
    // engine's media for the gateway at `gatewayAddress`.
    static Loader fromModule(QString gatewayAddress);

    bool isLoaded() const { return m_media != nullptr; }

    QCoro::Task<bool> connect(CallMediaTicket ticket, bool video, bool audio) override;
    QCoro::Task<> leave() override;
    quint64 connectionNumber() const override;
    webrtc::MediaStream *local() const override;
    webrtc::MediaStream *localScreen() const override;
    void setMicrophone(bool on) override;
    void setCamera(bool on) override;
    QCoro::Task<bool> publierLaCamera() override;
    QCoro::Task<bool> partagerLEcran() override;
    QCoro::Task<bool> partager(std::optional<QString> sourceId) override;
    QCoro::Task<> arreterLePartage() override;
    QCoro::Task<bool> selectCamera(QString deviceId) override;
    QCoro::Task<bool> selectMicrophone(QString deviceId) override;
    QCoro::Task<bool> setNoiseSuppression(bool on) override;
    void ajusterLaQualite(int participantCount) override;
    void forcerLaQualite(int substream) override;
    QCoro::Task<> renouvelerLeBillet(CallMediaTicket ticket) override;

private:
    // The loaded media, made at the first call; null when it cannot be.
    MeetingMedia *media();

    Loader m_loader;
    std::unique_ptr<MeetingMedia> m_media;
};

// Camera and microphone access and the device list, from the same module, loaded by the first
// question (a meeting joining, the device settings opening). Without the module nothing is
// granted and no device is listed.
class LoadedMediaAccess final : public MediaPermissionGate, public MediaDeviceEnumerator {
public:
    struct Loaders {
        std::function<std::unique_ptr<MediaPermissionGate>()> permissions;
        std::function<std::unique_ptr<MediaDeviceEnumerator>()> devices;
    };

    explicit LoadedMediaAccess(Loaders loaders);
    ~LoadedMediaAccess() override;

    // The module's permission gate and device enumerator.
    static Loaders fromModule();

    QCoro::Task<bool> ensure(bool camera, bool microphone) override;
    QCoro::Task<MediaDeviceList> enumerate() override;
    QCoro::Task<> selectAudioOutput(QString deviceId) override;

private:
    MediaPermissionGate *permissions();
    MediaDeviceEnumerator *devices();

    Loaders m_loaders;
    std::unique_ptr<MediaPermissionGate> m_permissions;
    std::unique_ptr<MediaDeviceEnumerator> m_devices;
};

// The module's relay test over `api`; null when the module cannot be loaded.
std::unique_ptr<TurnProbe> loadTurnProbe(ApiClient *api);

// The module's capturer of this desktop's screens and windows; null when the module cannot be
// loaded.
std::unique_ptr<ScreenSourceCapturer> loadScreenSourceCapturer();

} // namespace vesk::meeting

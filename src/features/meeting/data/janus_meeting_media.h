#pragma once

#include "media_devices.h"
#include "meeting_media.h"

#include <QLoggingCategory>
#include <chrono>
#include <memory>

namespace vesk::webrtc {
class DisplayCapture;
class MediaCapture;
} // namespace vesk::webrtc

namespace vesk::janus {
class JanusVideoroomCall;
class LongPollHttpTransport;
} // namespace vesk::janus

namespace vesk::meeting {

Q_DECLARE_LOGGING_CATEGORY(lcMeetingMedia)

// The meeting's media in the video-room gateway: one call at a time, from `connect` to `leave`,
// over a transport of its own (nothing of the service's HTTP client is shared with the gateway).
class JanusMeetingMedia : public MeetingMedia {
    Q_OBJECT
public:
    // What the calls capture with, and the transport's retry pace; the system's devices and
    // desktop when left empty.
    struct Engine {
        std::shared_ptr<webrtc::MediaCapture> capture;
        std::shared_ptr<webrtc::DisplayCapture> display;
        std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> pollRetryDelays;
        std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> reconnectDelays;
    };

    explicit JanusMeetingMedia(QString gatewayAddress, Engine engine = {}, QObject *parent = nullptr);
    ~JanusMeetingMedia() override;

    QCoro::Task<bool> connect(CallMediaTicket ticket, bool video, bool audio) override;
    QCoro::Task<> leave() override;
    quint64 connectionNumber() const override { return m_connectionNumber; }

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

    WebRtcDeviceEnumerator &devices() { return m_devices; }
    // The latest trouble of the live call's media; none at the start of each call.
    std::optional<MediaFault> fault() const { return m_fault; }
    // The substream for a meeting of `participantCount` people, the local user included.
    static int substreamFor(int participantCount);
    // Diagnostics and tests.
    janus::JanusVideoroomCall *call() const { return m_call.get(); }
    QString gatewayAddress() const { return m_gatewayAddress; }

private:
    void reportFault(MediaFault fault, const QString &reason);

    const QString m_gatewayAddress;
    Engine m_engine;
    WebRtcDeviceEnumerator m_devices;
    std::unique_ptr<janus::LongPollHttpTransport> m_transport;
    std::unique_ptr<janus::JanusVideoroomCall> m_call;
    QList<QMetaObject::Connection> m_subscriptions;
    std::optional<MediaFault> m_fault;
    quint64 m_connectionNumber = 0;
};

} // namespace vesk::meeting

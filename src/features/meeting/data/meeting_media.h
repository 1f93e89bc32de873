#pragma once

#include "call_media_ticket.h"
#include "media/vesk_webrtc/media_stream.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

namespace vesk::meeting {

// One received stream of a remote publisher; `display` is that participant's user id.
struct RemoteMedia {
    qint64 feed = 0;
    QString display;
    QPointer<webrtc::MediaStream> stream;
    bool isScreen = false;
    friend bool operator==(const RemoteMedia &, const RemoteMedia &) = default;
};

// Trouble with the media of a live call that the meeting screens show: a camera, microphone or
// speaker went away, or the media of a connection failed (DTLS, decoding).
enum class MediaFault { deviceLost, mediaFailed };

// The one door of the meeting to the media of a call. Its signals are broadcasts that outlive
// every call: whoever listens when an event happens gets it, nothing is replayed. No operation
// throws: failures answer false or do nothing.
class MeetingMedia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Joins the call's room and publishes the camera when `video`, the microphone when `audio`.
    virtual QCoro::Task<bool> connect(CallMediaTicket ticket, bool video, bool audio) = 0;
    virtual QCoro::Task<> leave() = 0;
    // The number of the latest connection: each `connect` takes a new one as it starts (0
    // before the first).
    virtual quint64 connectionNumber() const = 0;
    // Leaves the call only while `number` is still the latest connection, so a late hang-up of
    // an earlier meeting leaves the next one alone.
    QCoro::Task<> leaveConnection(quint64 number);

    virtual webrtc::MediaStream *local() const = 0;
    virtual webrtc::MediaStream *localScreen() const = 0;

    virtual void setMicrophone(bool on) = 0;
    virtual void setCamera(bool on) = 0;
    virtual QCoro::Task<bool> publierLaCamera() = 0;
    virtual QCoro::Task<bool> partagerLEcran() = 0;
    virtual QCoro::Task<bool> partager(std::optional<QString> sourceId) = 0;
    virtual QCoro::Task<> arreterLePartage() = 0;
    virtual QCoro::Task<bool> selectCamera(QString deviceId) = 0;
    virtual QCoro::Task<bool> selectMicrophone(QString deviceId) = 0;
    virtual QCoro::Task<bool> setNoiseSuppression(bool on) = 0;
    virtual void ajusterLaQualite(int participantCount) = 0;
    virtual void forcerLaQualite(int substream) = 0;
    virtual QCoro::Task<> renouvelerLeBillet(CallMediaTicket ticket) = 0;

signals:
    void remotes(const vesk::meeting::RemoteMedia &media);
    void departs(qint64 feed);
    // The call stopped the local screen share by itself (publishing the camera again after a
    // reconnection).
    void partageInterrompu();
    void orateurs(const QString &display, bool speaking);
    // A link-quality alarm of the gateway; true: the trouble is with what we send.
    void coupures(bool uplink);
    // The media of the live call is in trouble (once per kind and call).
    void mediaFault(vesk::meeting::MediaFault fault);
};

inline QCoro::Task<> MeetingMedia::leaveConnection(quint64 number)
{
    if (number == connectionNumber())
        co_await leave();
}

} // namespace vesk::meeting

Q_DECLARE_METATYPE(vesk::meeting::RemoteMedia)
Q_DECLARE_METATYPE(vesk::meeting::MediaFault)

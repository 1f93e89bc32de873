#pragma once

#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

namespace vesk::sample {

// One colleague of the sample meeting in a video room of the gateway, through our media engine
// as a member's client publishes: a test picture with their name drawn in (in the engine's
// simulcast layers), a tone as their voice, silent until they speak, and now and then a test
// screen as a second publisher.
class SampleColleague : public QObject {
    Q_OBJECT
public:
    struct Pictures {
        QString camera; // a GStreamer source description of their camera
        QString screen; // and of the screen they share
    };

    SampleColleague(
        const QString &gatewayUrl, qint64 room, const QString &userId, Pictures pictures, QObject *parent = nullptr);
    ~SampleColleague() override;

    const QString &userId() const { return m_userId; }
    // Joins the room and publishes camera and tone (silent); false, with the reason logged, when
    // the gateway refused or media could not start.
    QCoro::Task<bool> join();
    // The tone is heard while they speak.
    void setSpeaking(bool speaking);
    bool sharing() const { return m_sharing; }
    QCoro::Task<> setSharing(bool sharing);
    QCoro::Task<> leave();

private:
    const QString m_userId;
    std::unique_ptr<janus::LongPollHttpTransport> m_transport;
    std::unique_ptr<janus::JanusVideoroomCall> m_call;
    bool m_sharing = false;
};

} // namespace vesk::sample

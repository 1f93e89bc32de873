#include "sample_colleague.h"

#include "core/state/lifetime_guard.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"

#include <QLoggingCategory>

namespace vesk::sample {

Q_LOGGING_CATEGORY(lcSampleColleague, "vesk.sample.colleague")

namespace {

using namespace std::chrono_literals;

// The colleague's camera and voice from sample sources. A tone is not a voice: the microphone's
// echo cancellation, noise suppression and gain control would fight it, so they are off. The
// picture is smaller than a camera's so three colleagues' layers stay cheap to encode.
class SampleSourceCapture : public webrtc::MediaCapture {
public:
    SampleSourceCapture(QString video, QString audio) : m_sources{std::move(video), std::move(audio)} { }

    QCoro::Task<webrtc::MediaStream *> getUserMedia(webrtc::MediaConstraints constraints) override
    {
        if (constraints.audio) {
            constraints.audio->echoCancellation = false;
            constraints.audio->noiseSuppression = false;
            constraints.audio->autoGainControl = false;
        }
        if (constraints.video) {
            constraints.video->idealWidth = 640;
            constraints.video->idealHeight = 360;
            constraints.video->idealFrameRate = 15;
        }
        webrtc::PipelineMediaCapture capture(m_sources);
        webrtc::MediaStream *stream = co_await capture.getUserMedia(constraints);
        co_return stream;
    }

private:
    const webrtc::PipelineMediaCapture::Sources m_sources;
};

// Each colleague's voice has its own pitch, so one can tell them apart by ear.
QString toneOf(const QString &userId)
{
    const int pitch = 330 + int(qHash(userId) % 5) * 55;
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=%1 volume=0.25").arg(pitch);
}

} // namespace

SampleColleague::SampleColleague(
    const QString &gatewayUrl, qint64 room, const QString &userId, Pictures pictures, QObject *parent)
    : QObject(parent),
      m_userId(userId),
      m_transport(std::make_unique<janus::LongPollHttpTransport>(
          std::make_unique<janus::GatewayHttpClient>(gatewayUrl, 15s, 60s)))
{
    janus::JanusJoinConfig config;
    config.room = room;
    // The room knows participants by their user identifier, as the call service's tickets do.
    config.display = userId;
    m_call = std::make_unique<janus::JanusVideoroomCall>(config, m_transport.get(),
        std::make_shared<SampleSourceCapture>(pictures.camera, toneOf(userId)), nullptr,
        std::make_shared<webrtc::PipelineDisplayCapture>(pictures.screen));
    // A colleague only publishes: nobody looks at their screen.
    m_call->setReceivesOthers(false);
}

SampleColleague::~SampleColleague() = default;

QCoro::Task<bool> SampleColleague::join()
{
    const LifetimeGuard guard(this);
    try {
        co_await m_call->join();
        if (!guard.alive())
            co_return false;
        co_await m_call->publishLocalMedia(true, true);
        if (!guard.alive())
            co_return false;
        setSpeaking(false);
        co_return true;
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcSampleColleague).noquote()
                << QStringLiteral("%1 could not join: %2").arg(m_userId, janus::describeFailure(failure));
    }
    co_return false;
}

void SampleColleague::setSpeaking(bool speaking)
{
    webrtc::MediaStream *stream = m_call->localStream();
    if (!stream)
        return;
    // A disabled track hands on silence: the gateway hears them stop.
    for (webrtc::MediaStreamTrack *track : stream->audioTracks())
        track->setEnabled(speaking);
}

QCoro::Task<> SampleColleague::setSharing(bool sharing)
{
    if (sharing == m_sharing)
        co_return;
    const LifetimeGuard guard(this);
    m_sharing = sharing;
    try {
        if (sharing)
            co_await m_call->startScreenShare();
        else
            co_await m_call->stopScreenShare();
    } catch (const std::exception &failure) {
        if (!guard.alive())
            co_return;
        m_sharing = false;
        qCWarning(lcSampleColleague).noquote()
            << QStringLiteral("%1 could not share: %2").arg(m_userId, janus::describeFailure(failure));
    }
}

QCoro::Task<> SampleColleague::leave()
{
    co_await m_call->leave();
}

} // namespace vesk::sample

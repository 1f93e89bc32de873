/*
 * Keeps a track's state apart from the source that feeds it, which may be set later. Stopping,
 * failing and a remote end all meet in markEnded, whose flag lets `ended` out once; views are
 * counted so that the source hears when pictures are wanted.
 */
#include "media_stream_track.h"

#include <QUuid>

namespace vesk::webrtc {

MediaStreamTrack::MediaStreamTrack(Kind kind, const QString &label, QObject *parent)
    : MediaStreamTrack(kind, label, std::make_shared<SampleFanout>(), std::make_shared<VideoFrameStore>(), parent)
{
}

MediaStreamTrack::MediaStreamTrack(Kind kind, const QString &label, std::shared_ptr<SampleFanout> samples,
    std::shared_ptr<VideoFrameStore> frames, QObject *parent)
    : QObject(parent),
      m_kind(kind),
      m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_label(label),
      m_bridge(UiBridge::create(this)),
      m_samples(std::move(samples)),
      m_frames(std::move(frames))
{
    m_frames->setListener(m_bridge, [this] { emit frameChanged(); });
}

MediaStreamTrack::~MediaStreamTrack()
{
    // Detached before the source stops, so nothing posted from a GStreamer thread reaches a track
    // under destruction.
    m_bridge->detach();
    if (m_source)
        m_source->stop();
}

QString MediaStreamTrack::kind() const
{
    return m_kind == Kind::video ? QStringLiteral("video") : QStringLiteral("audio");
}

void MediaStreamTrack::setEnabled(bool enabled)
{
    if (enabled == m_samples->enabled())
        return;
    m_samples->setEnabled(enabled);
    emit enabledChanged();
}

void MediaStreamTrack::stop()
{
    if (m_source)
        m_source->stop();
    markEnded();
}

void MediaStreamTrack::setSource(std::unique_ptr<TrackSource> source)
{
    m_source = std::move(source);
    // Views may have registered before the source came, so it is told now.
    if (m_source && m_renderers > 0)
        m_source->setRendering(true);
}

void MediaStreamTrack::markEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended();
}

void MediaStreamTrack::markFailed(const QString &reason)
{
    if (m_ended)
        return;
    // Stored before the signals, so handlers of `failed` and `ended` can both read the reason.
    m_failure = reason;
    emit failed(reason);
    markEnded();
}

void MediaStreamTrack::markFlowing()
{
    if (m_flowed)
        return;
    m_flowed = true;
    emit flowing();
}

void MediaStreamTrack::addRenderer()
{
    if (++m_renderers == 1 && m_source)
        m_source->setRendering(true);
}

void MediaStreamTrack::removeRenderer()
{
    // Only the steps between 0 and 1 reach the source: two views count 1, 2, 1, 0, and it hears
    // true once and false once. A surplus call at 0 does nothing.
    if (m_renderers > 0 && --m_renderers == 0 && m_source)
        m_source->setRendering(false);
}

} // namespace vesk::webrtc

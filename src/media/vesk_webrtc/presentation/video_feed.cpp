#include "video_feed.h"

#include "video_frame_clock.h"

namespace vesk::webrtc {

namespace {

// Pictures a feed holds for the clock: enough for one that comes early, bounded so a stalled
// window shows recent pictures, not old ones.
constexpr std::size_t waitingPictures = 3;
// A longer pause between pictures (a stall, a paused track) says nothing of the rate.
constexpr qint64 longestIntervalMs = 500;

} // namespace

VideoFeed::VideoFeed(QObject *parent) : QObject(parent) { }

VideoFeed::~VideoFeed()
{
    VideoFrameClock::instance().cancel(this);
    if (m_track)
        m_track->removeRenderer();
}

void VideoFeed::setStream(MediaStream *stream)
{
    if (stream == m_stream)
        return;
    disconnect(m_tracksChanged);
    m_stream = stream;
    if (stream)
        m_tracksChanged = connect(stream, &MediaStream::tracksChanged, this, &VideoFeed::followTrack);
    followTrack();
    emit streamChanged();
}

void VideoFeed::setVideoSink(QVideoSink *sink)
{
    if (sink == m_sink)
        return;
    m_sink = sink;
    emit videoSinkChanged();
    dropWaiting();
    QVideoFrame newest;
    if (m_track) {
        const QList<QVideoFrame> kept = m_track->framesAfter(m_seen);
        newest = kept.isEmpty() ? m_track->currentFrame() : kept.last();
    }
    showFrame(newest);
}

void VideoFeed::setRevision(int revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    emit revisionChanged();
    // The same stream object may carry other tracks now: follow them from scratch.
    detach();
    attach(m_stream ? m_stream->firstVideoTrack() : nullptr);
}

int VideoFeed::presentNextPicture()
{
    if (m_waiting.empty())
        return 0;
    const QVideoFrame frame = m_waiting.front();
    m_waiting.pop_front();
    showFrame(frame);
    return int(m_waiting.size());
}

void VideoFeed::followTrack()
{
    MediaStreamTrack *track = m_stream ? m_stream->firstVideoTrack() : nullptr;
    if (track == m_track)
        return;
    detach();
    attach(track);
}

void VideoFeed::detach()
{
    disconnect(m_frameChanged);
    if (m_track)
        m_track->removeRenderer();
    m_track = nullptr;
    dropWaiting();
    m_intervalUs = 0;
    m_sinceLastPicture.invalidate();
}

void VideoFeed::attach(MediaStreamTrack *track)
{
    m_track = track;
    // What the track already has shows at once; the pictures after it go through the clock.
    QVideoFrame newest;
    if (track) {
        m_seen = 0;
        const QList<QVideoFrame> kept = track->framesAfter(m_seen);
        if (!kept.isEmpty())
            newest = kept.last();
        ++m_attachments;
        track->addRenderer();
        m_frameChanged = connect(track, &MediaStreamTrack::frameChanged, this, &VideoFeed::pictureCame);
    }
    emit hasVideoChanged();
    showFrame(newest);
}

void VideoFeed::pictureCame()
{
    if (!m_track)
        return;
    const quint64 before = m_seen;
    const QList<QVideoFrame> frames = m_track->framesAfter(m_seen);
    // Pictures the store no longer kept are lost too.
    m_dropped += qint64(m_seen - before) - frames.size();
    if (frames.isEmpty())
        return;
    if (m_sinceLastPicture.isValid()) {
        // In microseconds: the clock ticks in step with the pictures, and a millisecond's error
        // would move that step by a millisecond every picture.
        const qint64 since = m_sinceLastPicture.nsecsElapsed() / 1000 / frames.size();
        m_sinceLastPicture.restart();
        if (since > 0 && since <= longestIntervalMs * 1000)
            m_intervalUs = m_intervalUs == 0 ? since : (7 * m_intervalUs + since) / 8;
    } else {
        m_sinceLastPicture.start();
    }
    if (!m_sink)
        return;
    for (const QVideoFrame &frame : frames) {
        m_waiting.push_back(frame);
        if (m_waiting.size() > waitingPictures) {
            m_waiting.pop_front();
            ++m_dropped;
        }
    }
    VideoFrameClock::instance().schedule(this);
}

void VideoFeed::dropWaiting()
{
    m_waiting.clear();
    VideoFrameClock::instance().cancel(this);
}

void VideoFeed::showFrame(const QVideoFrame &frame)
{
    if (!m_sink)
        return;
    m_sink->setVideoFrame(frame);
    const bool hasPicture = frame.isValid();
    if (hasPicture != m_hasPicture) {
        m_hasPicture = hasPicture;
        emit hasPictureChanged();
    }
}

} // namespace vesk::webrtc

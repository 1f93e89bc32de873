#include "video_feed.h"

namespace vesk::webrtc {

VideoFeed::VideoFeed(QObject *parent) : QObject(parent) { }

VideoFeed::~VideoFeed()
{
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
    showFrame();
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
}

void VideoFeed::attach(MediaStreamTrack *track)
{
    m_track = track;
    if (track) {
        ++m_attachments;
        track->addRenderer();
        m_frameChanged = connect(track, &MediaStreamTrack::frameChanged, this, &VideoFeed::showFrame);
    }
    emit hasVideoChanged();
    showFrame();
}

void VideoFeed::showFrame()
{
    if (!m_sink)
        return;
    m_sink->setVideoFrame(m_track ? m_track->currentFrame() : QVideoFrame());
}

} // namespace vesk::webrtc

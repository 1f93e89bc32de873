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

void VideoFeed::followTrack()
{
    MediaStreamTrack *track = m_stream ? m_stream->firstVideoTrack() : nullptr;
    if (track == m_track)
        return;
    disconnect(m_frameChanged);
    if (m_track)
        m_track->removeRenderer();
    m_track = track;
    if (track) {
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

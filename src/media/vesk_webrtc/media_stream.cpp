/*
 * Groups tracks behind weak pointers, so a track deleted elsewhere drops out on its own. The
 * audio, video and first-video lookups all filter the list that tracks() builds, and tracksChanged
 * follows each change of membership.
 */
#include "media_stream.h"

#include <QUuid>

namespace vesk::webrtc {

MediaStream::MediaStream(const QString &label, QObject *parent)
    : QObject(parent), m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)), m_label(label)
{
}

MediaStream::~MediaStream() = default;

QList<MediaStreamTrack *> MediaStream::tracks() const
{
    QList<MediaStreamTrack *> result;
    for (const auto &track : m_tracks)
        if (track)
            result << track.data();
    return result;
}

QList<MediaStreamTrack *> MediaStream::audioTracks() const
{
    QList<MediaStreamTrack *> result;
    for (MediaStreamTrack *track : tracks())
        if (track->isAudio())
            result << track;
    return result;
}

QList<MediaStreamTrack *> MediaStream::videoTracks() const
{
    QList<MediaStreamTrack *> result;
    for (MediaStreamTrack *track : tracks())
        if (track->isVideo())
            result << track;
    return result;
}

MediaStreamTrack *MediaStream::firstVideoTrack() const
{
    const QList<MediaStreamTrack *> video = videoTracks();
    return video.isEmpty() ? nullptr : video.first();
}

void MediaStream::addTrack(MediaStreamTrack *track, bool own)
{
    if (!track || tracks().contains(track))
        return;
    if (own)
        track->setParent(this);
    m_tracks << track;
    // By the time `destroyed` is emitted the QPointer already reads null, so the dead entry is
    // found by isNull and not by address.
    connect(track, &QObject::destroyed, this, [this] {
        m_tracks.removeIf([](const QPointer<MediaStreamTrack> &each) { return each.isNull(); });
        emit tracksChanged();
    });
    emit tracksChanged();
}

void MediaStream::removeTrack(MediaStreamTrack *track)
{
    if (m_tracks.removeIf([track](const QPointer<MediaStreamTrack> &each) { return each == track; }) == 0)
        return;
    // Without this, deleting the track later would emit tracksChanged for a stream it had already
    // left.
    disconnect(track, &QObject::destroyed, this, nullptr);
    // The caller owns the track from here; one added without `own` keeps the parent it has.
    if (track->parent() == this)
        track->setParent(nullptr);
    emit tracksChanged();
}

void MediaStream::dispose()
{
    // tracks() returns a copy, so a handler of `ended` may change the membership during the loop.
    for (MediaStreamTrack *track : tracks())
        track->stop();
    deleteLater();
}

} // namespace vesk::webrtc

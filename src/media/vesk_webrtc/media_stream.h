#pragma once

#include "media_stream_track.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk::webrtc {

// A group of tracks shown and sent together (a camera with its microphone, or what one remote
// publisher sends). Tracks this stream created or was given with ownership die with it.
class MediaStream : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by captures and peer connections")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY tracksChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY tracksChanged)
public:
    explicit MediaStream(const QString &label, QObject *parent = nullptr);
    ~MediaStream() override;

    QString id() const { return m_id; }
    QString label() const { return m_label; }

    QList<MediaStreamTrack *> tracks() const;
    QList<MediaStreamTrack *> audioTracks() const;
    QList<MediaStreamTrack *> videoTracks() const;
    bool hasVideo() const { return !videoTracks().isEmpty(); }
    bool hasAudio() const { return !audioTracks().isEmpty(); }
    MediaStreamTrack *firstVideoTrack() const;

    // Adds a track; with `own`, the stream becomes its parent.
    void addTrack(MediaStreamTrack *track, bool own = true);
    void removeTrack(MediaStreamTrack *track);

    // Stops every track and frees the stream.
    void dispose();

signals:
    void tracksChanged();

private:
    const QString m_id;
    const QString m_label;
    QList<QPointer<MediaStreamTrack>> m_tracks;
};

} // namespace vesk::webrtc

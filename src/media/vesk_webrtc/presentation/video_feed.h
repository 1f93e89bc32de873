#pragma once

#include "media/vesk_webrtc/media_stream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace vesk::webrtc {

// Hands the pictures of a stream's first video track to a video sink, and tells the track that
// it is being shown (a local camera makes pictures only while one shows it). New pictures wait
// here for the process's `VideoFrameClock`, which shows those of every feed together; a few are
// kept (oldest dropped beyond), so one that comes early does not replace one not yet shown. A
// new stream or `revision` shows the track's newest picture at once. A new `revision` attaches
// the stream again: its owner published new tracks into the same object.
class VideoFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::webrtc::MediaStream *stream READ stream WRITE setStream NOTIFY streamChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    // A picture is in the sink (the view covers its area with it).
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
public:
    explicit VideoFeed(QObject *parent = nullptr);
    ~VideoFeed() override;

    MediaStream *stream() const { return m_stream; }
    void setStream(MediaStream *stream);
    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool hasVideo() const { return m_track != nullptr; }
    bool hasPicture() const { return m_hasPicture; }
    int revision() const { return m_revision; }
    void setRevision(int revision);
    // How many times a stream was attached (a track followed), for tests of re-attaching.
    int attachments() const { return m_attachments; }

    // The clock's side: shows the oldest waiting picture; answers how many still wait.
    int presentNextPicture();
    // The usual time between two pictures of the track in microseconds, 0 while unknown.
    qint64 pictureIntervalUs() const { return m_intervalUs; }
    // Pictures dropped unseen because too many waited (the UI or the window fell behind).
    qint64 droppedPictures() const { return m_dropped; }

signals:
    void streamChanged();
    void videoSinkChanged();
    void hasVideoChanged();
    void hasPictureChanged();
    void revisionChanged();

private:
    void followTrack();
    void attach(MediaStreamTrack *track);
    void detach();
    void showFrame(const QVideoFrame &frame);
    void pictureCame();
    void dropWaiting();

    QPointer<MediaStream> m_stream;
    QPointer<QVideoSink> m_sink;
    QPointer<MediaStreamTrack> m_track;
    QMetaObject::Connection m_tracksChanged;
    QMetaObject::Connection m_frameChanged;
    std::deque<QVideoFrame> m_waiting;
    QElapsedTimer m_sinceLastPicture;
    qint64 m_intervalUs = 0;
    qint64 m_dropped = 0;
    quint64 m_seen = 0; // the number of the track's last picture taken
    int m_revision = 0;
    int m_attachments = 0;
    bool m_hasPicture = false;
};

} // namespace vesk::webrtc

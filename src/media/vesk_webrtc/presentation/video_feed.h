#pragma once

#include "media/vesk_webrtc/media_stream.h"

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace vesk::webrtc {

// Hands the newest picture of a stream's first video track to a video sink, and tells the
// track that it is being shown (a local camera makes pictures only while one shows it). A new
// `revision` attaches the stream again: its owner published new tracks into the same object.
class VideoFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::webrtc::MediaStream *stream READ stream WRITE setStream NOTIFY streamChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
public:
    explicit VideoFeed(QObject *parent = nullptr);
    ~VideoFeed() override;

    MediaStream *stream() const { return m_stream; }
    void setStream(MediaStream *stream);
    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool hasVideo() const { return m_track != nullptr; }
    int revision() const { return m_revision; }
    void setRevision(int revision);
    // How many times a stream was attached (a track followed), for tests of re-attaching.
    int attachments() const { return m_attachments; }

signals:
    void streamChanged();
    void videoSinkChanged();
    void hasVideoChanged();
    void revisionChanged();

private:
    void followTrack();
    void attach(MediaStreamTrack *track);
    void detach();
    void showFrame();

    QPointer<MediaStream> m_stream;
    QPointer<QVideoSink> m_sink;
    QPointer<MediaStreamTrack> m_track;
    QMetaObject::Connection m_tracksChanged;
    QMetaObject::Connection m_frameChanged;
    int m_revision = 0;
    int m_attachments = 0;
};

} // namespace vesk::webrtc

#pragma once

#include "sample_fanout.h"
#include "ui_dispatch.h"
#include "video_frame_store.h"

#include <QObject>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace vesk::webrtc {

// What produces a track's media: a capture pipeline for a local track, the decoding branch of a
// peer connection for a received one.
class TrackSource {
public:
    virtual ~TrackSource() = default;
    virtual void stop() = 0;
    // Views want pictures (a local camera converts pictures for views only while one shows it).
    virtual void setRendering(bool) { }
    // For diagnostics and tests: the pipeline that makes the media, if the source has its own.
    virtual GstElement *pipeline() const { return nullptr; }
};

// One audio or video track, local or received. Media flows on GStreamer threads: raw samples to
// the senders and the audio output through `samples()`, pictures for views through the frame
// store. A disabled track carries silence or black pictures; a stopped track carries nothing.
class MediaStreamTrack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by captures and peer connections")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY ended)
public:
    enum class Kind { audio, video };

    MediaStreamTrack(Kind kind, const QString &label, QObject *parent = nullptr);
    // A track over media that already flows (a received track: its branch was built on a
    // GStreamer thread before the track could exist).
    MediaStreamTrack(Kind kind, const QString &label, std::shared_ptr<SampleFanout> samples,
        std::shared_ptr<VideoFrameStore> frames, QObject *parent = nullptr);
    ~MediaStreamTrack() override;

    QString id() const { return m_id; }
    QString kind() const;
    bool isVideo() const { return m_kind == Kind::video; }
    bool isAudio() const { return m_kind == Kind::audio; }
    QString label() const { return m_label; }

    bool enabled() const { return m_samples->enabled(); }
    void setEnabled(bool enabled);

    bool isLive() const { return !m_ended; }
    // Stops the source for good; the track stays an empty, ended track.
    Q_INVOKABLE void stop();

    // Engine side.
    void setSource(std::unique_ptr<TrackSource> source);
    const std::shared_ptr<SampleFanout> &samples() const { return m_samples; }
    const std::shared_ptr<VideoFrameStore> &frames() const { return m_frames; }
    const std::shared_ptr<UiBridge> &bridge() const { return m_bridge; }
    // The source failed or the remote side ended the track (UI thread).
    void markEnded();
    // The source failed (an unplugged device, a capture error): the track ends with the reason.
    void markFailed(const QString &reason);
    std::optional<QString> failure() const { return m_failure; }
    // Whether the source gave its first sample yet (UI thread); see `flowing`.
    bool hasFlowed() const { return m_flowed; }
    // Engine side, UI thread: the source gave its first sample.
    void markFlowing();
    TrackSource *source() const { return m_source.get(); }

    // Views.
    QVideoFrame currentFrame() const { return m_frames->current(); }
    quint64 frameCount() const { return m_frames->frameCount(); }
    // The pictures after the `seen`-th (the last few), oldest first; see VideoFrameStore.
    QList<QVideoFrame> framesAfter(quint64 &seen) const { return m_frames->framesAfter(seen); }
    void addRenderer();
    void removeRenderer();

signals:
    void enabledChanged();
    void frameChanged();
    void ended();
    // Emitted before `ended` when the source failed rather than being stopped.
    void failed(const QString &reason);
    // Emitted once, when the first sample of the source passed.
    void flowing();

private:
    const Kind m_kind;
    const QString m_id;
    const QString m_label;
    std::shared_ptr<UiBridge> m_bridge;
    std::shared_ptr<SampleFanout> m_samples;
    std::shared_ptr<VideoFrameStore> m_frames;
    std::unique_ptr<TrackSource> m_source;
    int m_renderers = 0;
    std::optional<QString> m_failure;
    bool m_ended = false;
    bool m_flowed = false;
};

} // namespace vesk::webrtc

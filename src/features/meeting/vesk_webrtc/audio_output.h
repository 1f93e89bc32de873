#pragma once

#include "gst_handles.h"
#include "ui_dispatch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

namespace vesk::webrtc {

class MediaStreamTrack;

// Plays every received audio track through one mixer and one output sink, and hands what is
// played to the echo canceller of the microphone captures. One per process, made on first use.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    static AudioOutput &instance();
    ~AudioOutput() override;

    // The sink as a GStreamer description ("autoaudiosink" unless told otherwise; tests use
    // "fakesink sync=true"). Takes effect at once.
    void setSinkDescription(const QString &description);
    QString sinkDescription() const { return m_sinkDescription; }

    // The echo probe that microphone captures with echo cancellation name.
    QString echoProbeName() const;

    // Mixes the track in until it ends, is removed or is destroyed.
    void addTrack(MediaStreamTrack *track);
    void removeTrack(MediaStreamTrack *track);
    int trackCount() const { return int(m_inputs.size()); }

private:
    AudioOutput();
    void build();
    void rebuildSink();

    struct Input;
    std::shared_ptr<UiBridge> m_bridge;
    ElementPtr m_pipeline;
    GstElement *m_mixer = nullptr;
    GstElement *m_sinkBin = nullptr;
    GstElement *m_probe = nullptr;
    QString m_sinkDescription = QStringLiteral("autoaudiosink");
    QHash<MediaStreamTrack *, std::shared_ptr<Input>> m_inputs;
};

} // namespace vesk::webrtc

#pragma once

#include "gst_handles.h"
#include "ui_dispatch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace vesk::webrtc {

class MediaStreamTrack;

// Plays every received audio track through one mixer and one output sink, and hands what is
// played to the echo canceller of the microphone captures. One per process, made on first use.
// The bookkeeping is the UI thread's; every change to the pipeline itself (inputs added and
// removed, the sink rebuilt, the pipeline started and stopped) runs on the media worker, in
// order, so none of them can hold up the UI.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    static AudioOutput &instance();
    ~AudioOutput() override;

    // The sink as a GStreamer description ("autoaudiosink" unless told otherwise; tests use
    // "fakesink sync=true"). Takes effect on the media worker.
    void setSinkDescription(const QString &description);
    QString sinkDescription() const { return m_sinkDescription; }
    // Plays on the sink that `makeSink` makes (a floating element; a device's own sink), named
    // `description` for diagnostics. Takes effect for every received track as soon as the media
    // worker gets to it; a sink that cannot be built is reported by `failed`.
    void setSink(const QString &description, std::function<GstElement *()> makeSink);

    // An echo probe for one microphone capture with echo cancellation (each probe serves one
    // capture; two exist at once while a microphone is being replaced). Released when the
    // capture stops.
    QString acquireEchoProbe();
    void releaseEchoProbe(const QString &name);

    // Mixes the track in until it ends, is removed or is destroyed.
    void addTrack(MediaStreamTrack *track);
    void removeTrack(MediaStreamTrack *track);
    int trackCount() const { return int(m_inputs.size()); }

signals:
    // The output failed (its device went away, its sink could not be built); logged once.
    void failed(const QString &reason);

private:
    AudioOutput();
    void build();
    void rebuildSink(GstElement *sink); // media worker
    void reportFailure(const QString &reason);

    struct Input;
    std::shared_ptr<UiBridge> m_bridge;
    ElementPtr m_pipeline;
    GstElement *m_mixer = nullptr;
    GstElement *m_sinkBin = nullptr;
    GstElement *m_split = nullptr;
    GstElement *m_probe = nullptr; // in the path to the sink
    bool m_probeInUse = false;
    QHash<QString, GstElement *> m_extraProbes; // media worker: branches of their own, name -> bin
    int m_nextProbe = 1;
    QString m_sinkDescription = QStringLiteral("autoaudiosink");
    bool m_deviceSink = false;
    QHash<MediaStreamTrack *, std::shared_ptr<Input>> m_inputs;
};

} // namespace vesk::webrtc

#pragma once

#include "features/meeting/vesk_webrtc/media_capture.h"
#include "features/meeting/vesk_webrtc/sample_fanout.h"

#include <QStringList>
#include <atomic>
#include <memory>

namespace vesk::webrtc {
class MediaStreamTrack;
}

namespace vesk::test {

// Cameras and microphones stand-ins: GStreamer's test sources, at a small size so tests stay quick.
std::shared_ptr<webrtc::MediaCapture> testSourceCapture();

// Screen capture stand-in where there is no display: a moving test picture through the same
// capture interface as the desktop's.
std::shared_ptr<webrtc::DisplayCapture> testScreenCapture();

// The loudest sample of an audio track (16-bit, 0..32767) since the last `reset`.
class LevelMeter : public webrtc::SampleConsumer {
public:
    static std::shared_ptr<LevelMeter> attach(webrtc::MediaStreamTrack *track);
    void consume(GstSample *sample) override;
    void reset()
    {
        m_peak.store(0);
        m_samples.store(0);
    }
    int peak() const { return m_peak.load(); }
    int samples() const { return m_samples.load(); }

private:
    std::atomic<int> m_peak{0};
    std::atomic<int> m_samples{0};
};

// Every log line written while it lives (then passed on as usual), to look for what must never
// be logged.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    QStringList lines() const;
};

// Received audio goes nowhere audible (there is no sound device on test machines).
void silenceAudioOutput();

} // namespace vesk::test

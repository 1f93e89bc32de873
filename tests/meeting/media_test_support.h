#pragma once

#include <QMap>
#include <QString>

#include "media/vesk_webrtc/media_capture.h"
#include "media/vesk_webrtc/sample_fanout.h"

#include <QSize>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace vesk::webrtc {
class MediaStreamTrack;
}

namespace vesk::test {

// Cameras and microphones stand-ins: GStreamer's test sources, at a small size so tests stay quick.
// `video` replaces the moving ball with another source description (a two-coloured frame).
std::shared_ptr<webrtc::MediaCapture> testSourceCapture(
    QSize size = QSize(640, 360), int frameRate = 15, const QString &video = QString());
// A frame red on its left half and blue on its right: shows how a view fits and mirrors it.
QString twoColouredSource();

// What the process holds: its threads and open descriptors (from /proc/self), read once the
// media worker has finished what it was given; the HTTP client's TCP connections are not counted.
struct ProcessResources {
    int threads = 0;
    int descriptors = 0;
    bool workerIdle = true; // false: the media worker did not finish within the bound
    QMap<QString, int> descriptorKinds; // "socket", "pipe", "anon_inode:[eventfd]", a path...: how many
};
ProcessResources processResources();
// "12 threads, 40 descriptors (3 socket, ...)" for a failure message.
QString describeResources(const ProcessResources &resources);
// Waits for the process to hold no more than `baseline` (teardown finishes on the media worker and
// in GStreamer's own threads a little later); `now` is what it holds at the end. A stuck worker
// ends the wait.
bool resourcesBackTo(const ProcessResources &baseline, ProcessResources *now);
// The first element made by `factory` inside `pipeline`, or null (not referenced).
GstElement *findElement(GstElement *pipeline, const char *factory);
// Posts an error from `element` as a failing device or decoder would.
void postError(GstElement *element, const QString &text);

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

class LevelMeter;
// The loudest received sample over at least `ms` of audio; -1 when too little audio came.
int peakOver(LevelMeter &meter, int ms);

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

// Runs a test function's body. An exception that escapes it (an awaited task that failed, or
// that did not finish within its bound) fails that test function with the exception's text;
// QtTest would otherwise end the whole run.
void failOnException(const std::function<void()> &body);

} // namespace vesk::test

#pragma once

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk::webrtc {

// Takes the samples of one track on a GStreamer thread. Implementations return quickly.
class SampleConsumer {
public:
    virtual ~SampleConsumer() = default;
    virtual void consume(GstSample *sample) = 0;
};

// The samples of one track, handed to every consumer (a sender, the audio output). A disabled
// track hands on silence or black frames of the same format instead, as a muted track does.
class SampleFanout {
public:
    void add(const std::shared_ptr<SampleConsumer> &consumer);
    void remove(const SampleConsumer *consumer);
    bool isEmpty() const;

    void setEnabled(bool enabled) { m_enabled.store(enabled); }
    bool enabled() const { return m_enabled.load(); }

    // Any thread. Takes no ownership of `sample`.
    void push(GstSample *sample);

    // The caps of the last sample pushed (null before the first); the caller unrefs.
    GstCaps *lastCaps() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SampleConsumer>> m_consumers;
    GstCaps *m_lastCaps = nullptr;
    std::atomic<bool> m_enabled{true};
};

// A sample of the same format whose content is silence (audio) or black (I420, RGBA and
// similar raw video). Returns a new reference.
GstSample *blankedSample(GstSample *sample);

} // namespace vesk::webrtc

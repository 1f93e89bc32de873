#pragma once

#include "ui_dispatch.h"

#include <gst/gst.h>

#include <QVideoFrame>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vesk::webrtc {

// The latest decoded pictures of a video track, for views. GStreamer threads put RGBA samples
// in; the UI thread is told once per batch. It reads the newest picture, or those that came
// after the last it took (the last few only: a slow UI drops older pictures rather than
// queueing them), so a UI thread held up for a moment loses none.
class VideoFrameStore {
public:
    VideoFrameStore() = default;

    // UI thread. Who is told about new frames (a frame already waiting is announced at once).
    void setListener(std::shared_ptr<UiBridge> bridge, std::function<void()> onNewFrame);

    // GStreamer thread.
    void push(GstSample *sample);

    // UI thread.
    QVideoFrame current() const;
    quint64 frameCount() const { return m_frames.load(); }
    // The pictures after the `seen`-th, oldest first (at most the last few kept); `seen`
    // becomes the number of the newest.
    QList<QVideoFrame> framesAfter(quint64 &seen) const;

private:
    void notify(const std::shared_ptr<UiBridge> &bridge);

    mutable std::mutex m_mutex;
    std::shared_ptr<UiBridge> m_bridge;
    std::function<void()> m_onNewFrame; // runs on the UI thread through the bridge
    std::deque<QVideoFrame> m_recent; // newest last; it is picture number m_frames
    std::atomic<bool> m_notifyPending{false};
    std::atomic<quint64> m_frames{0};
};

// Copies one RGBA sample into a video frame (rows one by one: strides differ at odd sizes).
QVideoFrame videoFrameFromSample(GstSample *sample);

} // namespace vesk::webrtc

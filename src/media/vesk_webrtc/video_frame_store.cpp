/*
 * Turns GStreamer samples into Qt frames, keeps the latest few and tells a listener on the UI
 * thread about them. Conversion happens on the pushing thread before the lock is taken, so readers
 * wait only for short list operations. Notifications are merged, so one may stand for several
 * frames; framesAfter lets a reader catch up by number.
 */
#include "video_frame_store.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace vesk::webrtc {

namespace {

// Pictures kept for a UI thread that was held up: more than a frame's worth at usual rates.
constexpr std::size_t keptFrames = 3;

} // namespace

void VideoFrameStore::setListener(std::shared_ptr<UiBridge> bridge, std::function<void()> onNewFrame)
{
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        m_bridge = bridge;
        m_onNewFrame = std::move(onNewFrame);
        // Frames that came before the listener would otherwise go unannounced until the next push.
        waiting = !m_recent.empty();
    }
    if (waiting && bridge)
        notify(bridge);
}

void VideoFrameStore::push(GstSample *sample)
{
    QVideoFrame frame = videoFrameFromSample(sample);
    if (!frame.isValid())
        return;
    std::shared_ptr<UiBridge> bridge;
    {
        std::lock_guard lock(m_mutex);
        m_recent.push_back(frame);
        if (m_recent.size() > keptFrames)
            m_recent.pop_front();
        // Counted under the same lock as the list, because framesAfter works out frame numbers
        // from both.
        m_frames.fetch_add(1);
        bridge = m_bridge;
    }
    if (bridge)
        notify(bridge);
}

void VideoFrameStore::notify(const std::shared_ptr<UiBridge> &bridge)
{
    // While a notification is queued, further pushes add none. The flag is cleared before the
    // listener runs, so a frame that arrives during it is announced again.
    if (m_notifyPending.exchange(true))
        return;
    // The bridge runs this only while its owner (the track, which keeps this store) lives.
    bridge->post([this] {
        m_notifyPending.store(false);
        std::function<void()> listener;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that the listener runs unlocked and can call current or framesAfter, which
            // take this mutex.
            listener = m_onNewFrame;
        }
        if (listener)
            listener();
    });
}

QVideoFrame VideoFrameStore::current() const
{
    std::lock_guard lock(m_mutex);
    return m_recent.empty() ? QVideoFrame() : m_recent.back();
}

QList<QVideoFrame> VideoFrameStore::framesAfter(quint64 &seen) const
{
    std::lock_guard lock(m_mutex);
    const quint64 newest = m_frames.load();
    // After 10 pushes with 3 kept, the oldest is number 8: a reader at 5 gets 8 to 10 and misses 6
    // and 7, a reader at 9 gets only 10. With nothing pushed this is 1, above newest, so the loop
    // does not run.
    const quint64 oldestKept = newest - m_recent.size() + 1;
    QList<QVideoFrame> frames;
    for (quint64 number = std::max(seen + 1, oldestKept); number <= newest; ++number)
        frames << m_recent[number - oldestKept];
    seen = newest;
    return frames;
}

QVideoFrame videoFrameFromSample(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    // Other formats give an invalid frame, which push drops, so samples must arrive already
    // converted to RGBA.
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_RGBA)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_FRAME_WIDTH(&source);
    const int height = GST_VIDEO_FRAME_HEIGHT(&source);
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_RGBA8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, 0));
        const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, 0);
        uchar *to = frame.bits(0);
        const int toStride = frame.bytesPerLine(0);
        const size_t row = size_t(width) * 4;
        // Copied row by row because the two strides may differ; only the width times 4 bytes of
        // pixels are taken, not the padding.
        for (int y = 0; y < height; ++y)
            std::memcpy(to + size_t(y) * toStride, from + size_t(y) * fromStride, row);
        frame.unmap();
    } else {
        frame = {};
    }
    gst_video_frame_unmap(&source);
    return frame;
}

} // namespace vesk::webrtc

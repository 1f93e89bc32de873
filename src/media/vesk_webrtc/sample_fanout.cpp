/*
 * Hands each incoming sample to the registered consumers and, while the track is disabled, builds
 * one blank replacement that they all share. The consumer list and the remembered caps sit behind
 * one mutex, while the enabled flag is atomic and read outside it. Each push works on a snapshot
 * of the list, so consumers run without the lock held and may call back into add or remove. A
 * consumer removed during a push can therefore still receive that one sample.
 */
#include "sample_fanout.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>

namespace vesk::webrtc {

void SampleFanout::add(const std::shared_ptr<SampleConsumer> &consumer)
{
    std::lock_guard lock(m_mutex);
    m_consumers.push_back(consumer);
}

void SampleFanout::remove(const SampleConsumer *consumer)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_consumers, [consumer](const auto &each) { return each.get() == consumer; });
}

bool SampleFanout::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_consumers.empty();
}

GstCaps *SampleFanout::lastCaps() const
{
    std::lock_guard lock(m_mutex);
    return m_lastCaps ? gst_caps_ref(m_lastCaps) : nullptr;
}

void SampleFanout::push(GstSample *sample)
{
    std::vector<std::shared_ptr<SampleConsumer>> consumers;
    {
        std::lock_guard lock(m_mutex);
        GstCaps *caps = gst_sample_get_caps(sample);
        // Compared by content, so equal caps in a new object leave the stored ones alone. This
        // comes before the check for consumers, so the format is known even to one that joins
        // later.
        if (caps && (!m_lastCaps || !gst_caps_is_equal(caps, m_lastCaps)))
            gst_caps_replace(&m_lastCaps, caps);
        consumers = m_consumers;
    }
    if (consumers.empty())
        return;
    // Both branches give a reference that is dropped after the loop, so a consumer that keeps the
    // sample must take its own.
    GstSample *handed = m_enabled.load() ? gst_sample_ref(sample) : blankedSample(sample);
    for (const auto &consumer : consumers)
        consumer->consume(handed);
    gst_sample_unref(handed);
}

namespace {

void blankVideo(const GstVideoInfo &info, GstBuffer *buffer)
{
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, const_cast<GstVideoInfo *>(&info), buffer, GST_MAP_WRITE))
        return;
    const GstVideoFormatInfo *format = info.finfo;
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(format)) {
        for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
            // Luma black is 16, chroma neutral is 128 (limited range).
            const int value = plane == 0 ? 16 : 128;
            // Stride times rows also covers the padding of each row. A 640x480 I420 frame has 480
            // luma rows but 240 in each chroma plane, hence the height of component 1 there.
            const gsize size = gsize(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane))
                * GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane == 0 ? 0 : 1);
            std::memset(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane), value, size);
        }
    } else {
        const gsize size = gsize(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)) * GST_VIDEO_FRAME_HEIGHT(&frame);
        auto *data = static_cast<guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        std::memset(data, 0, size);
        // Zero alpha would mean transparent, not black. In RGBA the offset is 3 and the pixel
        // stride 4, so pixel 2 has its alpha at byte 11.
        if (GST_VIDEO_FORMAT_INFO_HAS_ALPHA(format)) {
            const int alphaOffset = GST_VIDEO_FORMAT_INFO_POFFSET(format, GST_VIDEO_COMP_A);
            const int pixelStride = GST_VIDEO_FORMAT_INFO_PSTRIDE(format, GST_VIDEO_COMP_A);
            for (int y = 0; y < GST_VIDEO_FRAME_HEIGHT(&frame); ++y) {
                guint8 *row = data + gsize(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
                for (int x = 0; x < GST_VIDEO_FRAME_WIDTH(&frame); ++x)
                    row[x * pixelStride + alphaOffset] = 0xff;
            }
        }
    }
    gst_video_frame_unmap(&frame);
}

} // namespace

GstSample *blankedSample(GstSample *sample)
{
    GstBuffer *original = gst_sample_get_buffer(sample);
    GstCaps *caps = gst_sample_get_caps(sample);
    if (!original || !caps)
        return gst_sample_ref(sample);
    // A new buffer, because the original may be shared with other holders that still read it.
    GstBuffer *blank = gst_buffer_new_allocate(nullptr, gst_buffer_get_size(original), nullptr);
    gst_buffer_copy_into(
        blank, original, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0, -1);
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    if (gst_structure_has_name(structure, "video/x-raw")) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, caps) && gst_buffer_get_size(blank) >= info.size)
            blankVideo(info, blank);
    } else {
        gst_buffer_memset(blank, 0, 0, gst_buffer_get_size(blank));
    }
    // The new sample takes its own reference to the buffer, so the local one is released next.
    GstSample *result = gst_sample_new(blank, caps, gst_sample_get_segment(sample), nullptr);
    gst_buffer_unref(blank);
    return result;
}

} // namespace vesk::webrtc

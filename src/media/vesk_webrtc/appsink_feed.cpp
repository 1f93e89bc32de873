/*
 * Carries raw samples from one pipeline to another: an appsink hands each sample to a callback,
 * which can pass it to pushRetimed for a live appsrc of the receiving pipeline.
 */
#include "appsink_feed.h"

#include "gst_runtime.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

namespace vesk::webrtc {

namespace {

using SampleCallback = std::function<void(GstSample *)>;

GstFlowReturn onNewSample(GstAppSink *sink, gpointer data)
{
    // The pulled sample is ours and is released after the callback, which must take its own
    // reference to keep it. Null means end of stream or a stopped sink.
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    (*static_cast<SampleCallback *>(data))(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void freeCallback(gpointer data)
{
    delete static_cast<SampleCallback *>(data);
}

} // namespace

void feedAppSink(GstElement *appsink, std::function<void(GstSample *)> onSample)
{
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onNewSample;
    // The sink copies the callbacks struct, so a local one will do.
    gst_app_sink_set_callbacks(
        GST_APP_SINK(appsink), &callbacks, new SampleCallback(std::move(onSample)), freeCallback);
}

void pushRetimed(GstElement *appsrc, GstSample *sample)
{
    GstBuffer *original = gst_sample_get_buffer(sample);
    if (!original)
        return;
    GstCaps *caps = gst_sample_get_caps(sample);
    if (caps) {
        GstCaps *current = gst_app_src_get_caps(GST_APP_SRC(appsrc));
        // Caps are set only when they differ, sparing downstream a needless renegotiation.
        if (!current || !gst_caps_is_equal(current, caps))
            gst_app_src_set_caps(GST_APP_SRC(appsrc), caps);
        if (current)
            gst_caps_unref(current);
    }
    // The copy has its own timestamps, so clearing them leaves the original untouched; the push
    // takes ownership of it.
    GstBuffer *buffer = gst_buffer_copy(original);
    GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
}

GstElement *makeLiveAppSrc(const char *name)
{
    GstElement *appsrc = makeElement("appsrc", name);
    g_object_set(appsrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-buffers", guint64(4),
        "leaky-type", 2 /* downstream: drop the oldest */, nullptr);
    return appsrc;
}

} // namespace vesk::webrtc

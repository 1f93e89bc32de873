#pragma once

#include <gst/gst.h>

#include <functional>

namespace vesk::webrtc {

// Calls `onSample` on the streaming thread for every sample `appsink` receives. The callback
// is kept with the element and freed with it.
void feedAppSink(GstElement *appsink, std::function<void(GstSample *)> onSample);

// Pushes `sample` into `appsrc` with fresh timestamps of the receiving pipeline (the appsrc
// stamps buffers that carry none). The memory is shared, not copied.
void pushRetimed(GstElement *appsrc, GstSample *sample);

// An appsrc for live raw media handed over from another pipeline; it keeps at most a few
// buffers and drops the oldest when its pipeline stalls.
GstElement *makeLiveAppSrc(const char *name = nullptr);

} // namespace vesk::webrtc

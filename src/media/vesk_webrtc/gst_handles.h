#pragma once

#include <gst/gst.h>
#include <memory>

namespace vesk::webrtc {

// Owning pointers for the GStreamer and GLib objects this layer keeps, so every reference taken
// is given back on every path.
struct GstObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
struct GstCapsUnref {
    void operator()(GstCaps *caps) const
    {
        if (caps)
            gst_caps_unref(caps);
    }
};
struct GstStructureFree {
    void operator()(GstStructure *structure) const
    {
        if (structure)
            gst_structure_free(structure);
    }
};
struct GstSampleUnref {
    void operator()(GstSample *sample) const
    {
        if (sample)
            gst_sample_unref(sample);
    }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using ElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using PadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using CapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using StructurePtr = std::unique_ptr<GstStructure, GstStructureFree>;
using SamplePtr = std::unique_ptr<GstSample, GstSampleUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A shared reference to a sample, for handing one decoded buffer to several readers.
using SharedSample = std::shared_ptr<GstSample>;
inline SharedSample shareSample(GstSample *owned)
{
    return SharedSample(owned, [](GstSample *sample) {
        if (sample)
            gst_sample_unref(sample);
    });
}

} // namespace vesk::webrtc

#pragma once

#include "gst_handles.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QStringList>

namespace vesk::webrtc {

Q_DECLARE_LOGGING_CATEGORY(lcWebRtc)

// GStreamer is started on first use, never on the start path: its plugin registry scan costs
// noticeable time.
void ensureGStreamer();
// Whether GStreamer has started.
bool gstreamerStarted();
// UI thread: starts GStreamer on the media worker the first time, so the registry scan never
// holds the UI thread; at once when it has started.
QCoro::Task<> prepareGStreamer();

// Elements that meetings need and this machine lacks (empty when all are present).
QStringList missingMediaElements();

// Makes an element of `factory` or throws WebRtcError naming the missing element.
GstElement *makeElement(const char *factory, const char *name = nullptr);
// Whether this machine has the element `factory` (loads GStreamer first).
bool hasFactory(const char *factory);

// Builds a bin from a launch description (for example "videotestsrc is-live=true") or throws.
GstElement *parseBin(const QString &description, bool ghostUnlinkedPads);

// libnice maps ports through UPnP by default and multicasts discovery on every interface.
// Watches `pipeline` and turns that off on every ICE agent that appears in it.
void disableUpnpOnIceAgents(GstElement *pipeline);

// Reads a GError or the message text of an error or warning bus message.
QString busMessageText(GstMessage *message);

} // namespace vesk::webrtc

#include "ui_dispatch.h"

#include <functional>

namespace vesk::webrtc {

// Errors and warnings of `pipeline`, handed to the UI thread: `onError` gets the text of each
// error; warnings are logged.
void watchPipelineErrors(
    GstElement *pipeline, const std::shared_ptr<UiBridge> &bridge, std::function<void(const QString &)> onError);
void unwatchPipelineErrors(GstElement *pipeline);

} // namespace vesk::webrtc

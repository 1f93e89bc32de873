#pragma once

#include "features/meeting/vesk_webrtc/media_capture.h"

#include <memory>

namespace vesk::test {

// Cameras and microphones stand-ins: GStreamer's test sources, at a small size so tests stay quick.
std::shared_ptr<webrtc::MediaCapture> testSourceCapture();

// Received audio goes nowhere audible (there is no sound device on test machines).
void silenceAudioOutput();

} // namespace vesk::test

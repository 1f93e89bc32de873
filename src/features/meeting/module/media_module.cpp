// The meeting media module: the media engine over GStreamer and the gateway client, loaded by
// LoadedMeetingMedia when a meeting starts. Its entries make the meeting's media, the camera and
// microphone access check, the device list, the relay test and the screen source capturer.
#include "features/meeting/data/desktop_screen_sources.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/data/turn_preflight.h"

extern "C" Q_DECL_EXPORT vesk::meeting::MeetingMedia *vesk_make_meeting_media(const QString &gatewayAddress)
{
    return new vesk::meeting::JanusMeetingMedia(gatewayAddress);
}

extern "C" Q_DECL_EXPORT vesk::meeting::MediaPermissionGate *vesk_make_permission_gate()
{
    return new vesk::meeting::SystemPermissionGate();
}

extern "C" Q_DECL_EXPORT vesk::meeting::MediaDeviceEnumerator *vesk_make_device_enumerator()
{
    return new vesk::meeting::WebRtcDeviceEnumerator();
}

extern "C" Q_DECL_EXPORT vesk::meeting::TurnProbe *vesk_make_turn_probe(vesk::ApiClient *api)
{
    return new vesk::meeting::TurnPreflight(api);
}

extern "C" Q_DECL_EXPORT vesk::meeting::ScreenSourceCapturer *vesk_make_screen_source_capturer()
{
    return new vesk::meeting::DesktopScreenSources();
}

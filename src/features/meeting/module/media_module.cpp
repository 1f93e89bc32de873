// The meeting media module: the media engine over GStreamer and the gateway client, loaded by
// LoadedMeetingMedia when a meeting starts. Its entries make the meeting's media, the camera and
// microphone access check, the device list, the relay test and the screen source capturer.
#include "features/meeting/data/desktop_screen_sources.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/data/turn_preflight.h"

// The engine's QML types (the video item) are registered by this module as it loads: the program
// links none of the media code, and the module's plugin is optional once its types are known. A
// reference the linker cannot drop keeps the registration, whose static initialiser does the work.
void qml_register_types_Vesk_WebRtc();

extern "C" Q_DECL_EXPORT QFunctionPointer vesk_media_qml_registration()
{
    return &qml_register_types_Vesk_WebRtc;
}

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

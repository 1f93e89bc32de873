// The meeting media module: the media engine over GStreamer and the gateway client, loaded by
// LoadedMeetingMedia when a meeting starts. Its entries make the meeting's media, the camera and
// microphone access check, the device list, the relay test and the screen source capturer.
#include "features/meeting/data/desktop_screen_sources.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/data/turn_preflight.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"
#include "media/vesk_webrtc/presentation/scene_video_item.h"
#include "media/vesk_webrtc/presentation/software_video_item.h"
#include "media/vesk_webrtc/presentation/video_feed.h"

#include <QQmlModuleRegistration>
#include <QtQml/qqml.h>

// The engine's QML types (the video item) come with this module: the program links none of the
// media code, and the engine's QML plugin is optional once its module is registered. A process
// that links the engine itself (tests and benches that load the module beside their own copy,
// exporting their symbols so that both share one engine) has registered it already, and a module
// may be registered only once per process: its registration is found through a weak reference.
[[gnu::weak]] void qml_register_types_Vesk_WebRtc();

namespace {

void registerEngineTypes()
{
    qmlRegisterTypesAndRevisions<vesk::webrtc::MediaStream>("Vesk.WebRtc", 1);
    qmlRegisterTypesAndRevisions<vesk::webrtc::MediaStreamTrack>("Vesk.WebRtc", 1);
    qmlRegisterTypesAndRevisions<vesk::webrtc::SoftwareVideoItem>("Vesk.WebRtc", 1);
    qmlRegisterTypesAndRevisions<vesk::webrtc::SceneVideoItem>("Vesk.WebRtc", 1);
    qmlRegisterAnonymousType<QQuickItem, 254>("Vesk.WebRtc", 1);
    qmlRegisterTypesAndRevisions<vesk::webrtc::VideoFeed>("Vesk.WebRtc", 1);
    qmlRegisterModule("Vesk.WebRtc", 1, 0);
}

} // namespace

// Called once by the program as it loads the module; the types themselves are registered when a
// document first imports them.
extern "C" Q_DECL_EXPORT void vesk_offer_media_qml_types()
{
    if (qml_register_types_Vesk_WebRtc != nullptr)
        return;
    static const QQmlModuleRegistration registration("Vesk.WebRtc", registerEngineTypes);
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

// The meeting media module: the media engine over GStreamer and the gateway client, loaded by
// LoadedMeetingMedia when a meeting starts. Its one entry makes the meeting's media.
#include "features/meeting/data/janus_meeting_media.h"

extern "C" Q_DECL_EXPORT vesk::meeting::MeetingMedia *vesk_make_meeting_media(const QString &gatewayAddress)
{
    return new vesk::meeting::JanusMeetingMedia(gatewayAddress);
}

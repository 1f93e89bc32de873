/*
 * Splits a mixed device list by kind in one pass, keeping repeats.
 */
#include "media_device.h"

namespace vesk::janus {

MediaDeviceList MediaDeviceList::partition(const QList<MediaDevice> &devices)
{
    MediaDeviceList list;
    for (const MediaDevice &device : devices) {
        // There is no default label: a kind added to the enum needs its own case, or its devices
        // land in no list.
        switch (device.kind) {
        case MediaDeviceKind::audioInput: list.audioInputs << device; break;
        case MediaDeviceKind::audioOutput: list.audioOutputs << device; break;
        case MediaDeviceKind::videoInput: list.videoInputs << device; break;
        }
    }
    return list;
}

} // namespace vesk::janus

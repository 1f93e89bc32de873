#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace vesk::janus {

enum class MediaDeviceKind { audioInput, audioOutput, videoInput };

// One capture or output device; `deviceId` is passed back to select it.
struct MediaDevice {
    QString deviceId;
    QString label;
    MediaDeviceKind kind = MediaDeviceKind::audioInput;
    // What a capture or the output uses while nothing was chosen: the system's default device.
    bool isDefault = false;
    friend bool operator==(const MediaDevice &, const MediaDevice &) = default;
};

// Devices split by kind, each kind in the order given.
struct MediaDeviceList {
    QList<MediaDevice> audioInputs;
    QList<MediaDevice> audioOutputs;
    QList<MediaDevice> videoInputs;

    static MediaDeviceList partition(const QList<MediaDevice> &devices);
    friend bool operator==(const MediaDeviceList &, const MediaDeviceList &) = default;
};

} // namespace vesk::janus

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

typedef struct _GstElement GstElement;

namespace vesk::webrtc {

class MediaStream;

// What a microphone capture is asked for.
struct AudioConstraints {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    std::optional<QString> deviceId;
    friend bool operator==(const AudioConstraints &, const AudioConstraints &) = default;
};

// What a camera capture is asked for; sizes and rate are wishes, not limits.
struct VideoConstraints {
    int idealWidth = 1280;
    int idealHeight = 720;
    int idealFrameRate = 30;
    std::optional<QString> deviceId; // absent: the user-facing (default) camera
    friend bool operator==(const VideoConstraints &, const VideoConstraints &) = default;
};

struct MediaConstraints {
    std::optional<AudioConstraints> audio;
    std::optional<VideoConstraints> video;
    friend bool operator==(const MediaConstraints &, const MediaConstraints &) = default;
};

// Opens cameras and microphones. Throws WebRtcError when a wanted device cannot be opened.
class MediaCapture {
public:
    virtual ~MediaCapture() = default;
    virtual QCoro::Task<MediaStream *> getUserMedia(MediaConstraints constraints) = 0;
};

// Opens a device by the id its listing gave it.
class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;
    // A new source element (floating reference) for the device, or null when no device of that
    // kind has the id.
    virtual GstElement *createSource(const QString &deviceId, bool video) const = 0;
    // The device a capture without a device id opens: the first camera listed, the default
    // microphone; none when there is none.
    virtual std::optional<QString> defaultDevice(bool video) const = 0;
};

// Captures cameras and microphones. A device id in the constraints is opened through
// `devices` (the process's device monitor when null); without one, the camera is the first one `devices` lists and
// the microphone its default one. A machine without a camera or a microphone has none: the capture fails, nothing
// stands in a picture or a silence of its own. A source description in `Sources` replaces the default device (tests
// give "videotestsrc is-live=true" and "audiotestsrc is-live=true").
class PipelineMediaCapture : public MediaCapture {
public:
    struct Sources {
        QString video; // empty: the first camera of the device list
        QString audio; // empty: the default microphone of the device list
    };

    PipelineMediaCapture() = default;
    explicit PipelineMediaCapture(Sources sources, std::shared_ptr<const CaptureDevices> devices = nullptr)
        : m_sources(std::move(sources)), m_devices(std::move(devices))
    {
    }

    QCoro::Task<MediaStream *> getUserMedia(MediaConstraints constraints) override;
    // How long a started camera may take to give its first picture before its capture fails.
    void setFirstPictureLimit(std::chrono::milliseconds limit) { m_firstPictureLimit = limit; }
    // Whether the camera (or microphone) that a capture would use opens, checked by opening and
    // closing it at once.
    bool canOpen(bool video, const std::optional<QString> &deviceId = std::nullopt) const;
    // The same check with the device opened on the media worker, never on the UI thread.
    QCoro::Task<bool> checkOpens(bool video) const;

private:
    GstElement *source(const std::optional<QString> &wantedId, bool video) const;

    Sources m_sources;
    std::shared_ptr<const CaptureDevices> m_devices;
    std::chrono::milliseconds m_firstPictureLimit{10000};
};

// What a screen or window capture is asked for.
struct DisplayConstraints {
    std::optional<QString> sourceId; // absent: the whole screen, or the user's pick
    int frameRate = 30;
    bool showCursor = true;
    int maxWidth = 1920;
    int maxHeight = 1080;
    friend bool operator==(const DisplayConstraints &, const DisplayConstraints &) = default;
};

// Captures a screen or a window as one video track, scaled down within the maximum size with
// its proportions kept. Throws WebRtcError when nothing can be captured.
class DisplayCapture {
public:
    virtual ~DisplayCapture() = default;
    virtual QCoro::Task<MediaStream *> getDisplayMedia(DisplayConstraints constraints) = 0;
};

// A display capture from a GStreamer source description (a test source where there is no
// display).
class PipelineDisplayCapture : public DisplayCapture {
public:
    explicit PipelineDisplayCapture(QString sourceDescription) : m_source(std::move(sourceDescription)) { }
    QCoro::Task<MediaStream *> getDisplayMedia(DisplayConstraints constraints) override;

private:
    QString m_source;
};

} // namespace vesk::webrtc

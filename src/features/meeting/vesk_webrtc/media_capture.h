#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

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

// Captures from GStreamer source descriptions: the system's default devices unless told
// otherwise ("videotestsrc is-live=true" and "audiotestsrc is-live=true" stand in where a
// machine has none).
class PipelineMediaCapture : public MediaCapture {
public:
    struct Sources {
        QString video = QStringLiteral("autovideosrc");
        QString audio = QStringLiteral("autoaudiosrc");
    };

    PipelineMediaCapture() = default;
    explicit PipelineMediaCapture(Sources sources) : m_sources(std::move(sources)) { }

    QCoro::Task<MediaStream *> getUserMedia(MediaConstraints constraints) override;

private:
    Sources m_sources;
};

} // namespace vesk::webrtc

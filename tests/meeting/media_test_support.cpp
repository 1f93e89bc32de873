#include "media_test_support.h"

#include "features/meeting/vesk_webrtc/audio_output.h"
#include "features/meeting/vesk_webrtc/media_stream.h"

namespace vesk::test {

namespace {

// Test sources at a smaller size than a camera: encoding three layers stays cheap on small
// machines. The constraints' size is kept as asked otherwise.
class TestSourceCapture : public webrtc::MediaCapture {
public:
    QCoro::Task<webrtc::MediaStream *> getUserMedia(webrtc::MediaConstraints constraints) override
    {
        if (constraints.video) {
            constraints.video->idealWidth = 640;
            constraints.video->idealHeight = 360;
            constraints.video->idealFrameRate = 15;
        }
        webrtc::PipelineMediaCapture capture({QStringLiteral("videotestsrc is-live=true pattern=ball"),
            QStringLiteral("audiotestsrc is-live=true wave=sine")});
        co_return co_await capture.getUserMedia(constraints);
    }
};

} // namespace

std::shared_ptr<webrtc::MediaCapture> testSourceCapture()
{
    return std::make_shared<TestSourceCapture>();
}

void silenceAudioOutput()
{
    webrtc::AudioOutput::instance().setSinkDescription(QStringLiteral("fakesink sync=true"));
}

} // namespace vesk::test

#include "media_test_support.h"

#include "features/meeting/vesk_webrtc/audio_output.h"
#include "features/meeting/vesk_webrtc/media_stream.h"
#include "features/meeting/vesk_webrtc/media_stream_track.h"

#include <QMutex>

#include <gst/audio/audio.h>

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

std::shared_ptr<webrtc::DisplayCapture> testScreenCapture()
{
    return std::make_shared<webrtc::PipelineDisplayCapture>(
        QStringLiteral("videotestsrc is-live=true pattern=smpte ! capsfilter caps=video/x-raw,width=640,height=360"));
}

std::shared_ptr<LevelMeter> LevelMeter::attach(webrtc::MediaStreamTrack *track)
{
    auto meter = std::make_shared<LevelMeter>();
    track->samples()->add(meter);
    return meter;
}

void LevelMeter::consume(GstSample *sample)
{
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const auto *values = reinterpret_cast<const qint16 *>(map.data);
    int peak = 0;
    for (gsize index = 0; index < map.size / 2; ++index)
        peak = std::max(peak, std::abs(int(values[index])));
    gst_buffer_unmap(buffer, &map);
    int previous = m_peak.load();
    while (peak > previous && !m_peak.compare_exchange_weak(previous, peak)) { }
    m_samples.fetch_add(int(map.size / 2));
}

namespace {

QMutex recordedMutex;
QStringList recordedLines;
QtMessageHandler previousHandler = nullptr;

void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&recordedMutex);
        recordedLines << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogRecorder::LogRecorder()
{
    {
        QMutexLocker lock(&recordedMutex);
        recordedLines.clear();
    }
    previousHandler = qInstallMessageHandler(recordLine);
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogRecorder::lines() const
{
    QMutexLocker lock(&recordedMutex);
    return recordedLines;
}

void silenceAudioOutput()
{
    webrtc::AudioOutput::instance().setSinkDescription(QStringLiteral("fakesink sync=true"));
}

} // namespace vesk::test

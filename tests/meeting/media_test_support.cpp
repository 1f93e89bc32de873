/*
 * Gives media tests what they need to run without camera, microphone or speaker, and to tell
 * whether a call leaves anything behind. Generated sources stand in for capture, LevelMeter
 * measures the audio that arrives, and LogRecorder keeps the log lines. For leaks, a test takes a
 * ProcessResources baseline before its work and passes it to resourcesBackTo afterwards. The
 * recorder shares file-level state behind a mutex, while the meter uses atomics, so both can be
 * fed from other threads.
 */
#include "media_test_support.h"

#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"

#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_webrtc/media_worker.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTest>

#include <gst/audio/audio.h>

namespace vesk::test {

namespace {

// Test sources at a smaller size than a camera: encoding three layers stays cheap on small
// machines. The constraints' size is kept as asked otherwise.
class TestSourceCapture : public webrtc::MediaCapture {
public:
    TestSourceCapture(QSize size, int frameRate, QString video)
        : m_size(size),
          m_frameRate(frameRate),
          m_video(video.isEmpty() ? QStringLiteral("videotestsrc is-live=true pattern=ball") : std::move(video))
    {
    }

    QCoro::Task<webrtc::MediaStream *> getUserMedia(webrtc::MediaConstraints constraints) override
    {
        if (constraints.video) {
            constraints.video->idealWidth = m_size.width();
            constraints.video->idealHeight = m_size.height();
            constraints.video->idealFrameRate = m_frameRate;
        }
        webrtc::PipelineMediaCapture capture({m_video, QStringLiteral("audiotestsrc is-live=true wave=sine")});
        // Awaited here rather than passed on as a task, because capture is a local and must live
        // until the stream is ready.
        co_return co_await capture.getUserMedia(constraints);
    }

private:
    const QSize m_size;
    const int m_frameRate;
    const QString m_video;
};

} // namespace

std::shared_ptr<webrtc::MediaCapture> testSourceCapture(QSize size, int frameRate, const QString &video)
{
    return std::make_shared<TestSourceCapture>(size, frameRate, video);
}

QString twoColouredSource()
{
    // The negative right value adds 160 pixels of blue border, so the 160x180 red picture becomes
    // 320x180, red on the left and blue on the right.
    return QStringLiteral("videotestsrc is-live=true pattern=red ! video/x-raw,width=160,height=180 ! "
                          "videobox right=-160 fill=blue");
}

namespace {

// The inodes of the process's TCP sockets. They are the HTTP client's connections: the gateway's
// long polls in flight and the idle connections Qt keeps for the next request, which Qt bounds.
// Media leaks show as UDP sockets, pipes, event descriptors and threads, so TCP sockets are left
// out of the count rather than closed: closing the client's connections would cut a long poll in
// flight and lose the gateway's events in it.
QSet<QString> tcpSocketInodes()
{
    QSet<QString> inodes;
    for (const char *table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // The inode is the tenth column; shorter lines are skipped.
            if (fields.size() > 9)
                inodes.insert(QString::fromLatin1(fields.at(9)));
        }
    }
    return inodes;
}

} // namespace

ProcessResources processResources()
{
    using namespace std::chrono_literals;
    ProcessResources resources;
    // Bounded: a worker stuck in a state change must fail the test, not hang it.
    resources.workerIdle = webrtc::MediaWorker::drain(5s);
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Threads:"))
                resources.threads = line.mid(8).trimmed().toInt();
    }
    const QSet<QString> tcp = tcpSocketInodes();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // System is needed to list sockets and pipes, whose links point at no real file.
    const QStringList open = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &descriptor : open) {
        // "socket:[123]" and the like are counted by kind; files by path.
        const QString target = QFile::symLinkTarget(descriptors.filePath(descriptor));
        const QString name = target.section(QLatin1Char('/'), -1); // "socket:[123]", "pipe:[45]", a file
        // Cuts "socket:[123]" down to 123, the form held in the inode set.
        if (name.startsWith(QLatin1String("socket:[")) && tcp.contains(name.mid(8).chopped(1)))
            continue;
        ++resources.descriptors;
        // The part before the bracket is the key, so all pipes share one entry while a plain file
        // keeps its full path.
        ++resources.descriptorKinds[target.section(QLatin1Char('['), 0, 0)];
    }
    return resources;
}

QString describeResources(const ProcessResources &resources)
{
    QStringList kinds;
    for (auto it = resources.descriptorKinds.cbegin(); it != resources.descriptorKinds.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    return QStringLiteral("%1 threads, %2 descriptors (%3)%4")
        .arg(resources.threads)
        .arg(resources.descriptors)
        .arg(kinds.join(QStringLiteral(", ")))
        .arg(resources.workerIdle ? QString() : QStringLiteral(", the media worker stuck"));
}

// Waits up to about 30 seconds for threads and descriptors to fall to the baseline or below. The
// last measurement stays in now, which must not be null, for the caller to describe.
bool resourcesBackTo(const ProcessResources &baseline, ProcessResources *now)
{
    const auto within = [&] {
        return now->workerIdle && now->threads <= baseline.threads && now->descriptors <= baseline.descriptors;
    };
    // The outcome is read from `now` below.
    (void)QTest::qWaitFor(
        [&] {
            *now = processResources();
            // A stuck worker ends the wait at once, since each further drain could block for its
            // full 5 seconds; within() then gives false.
            return !now->workerIdle || within();
        },
        30000);
    return within();
}

int peakOver(LevelMeter &meter, int ms)
{
    meter.reset();
    // For 100 ms this asks for 9600 samples.
    const int wanted = 48 * 2 * ms; // 48 kHz, two channels
    // -1 marks samples that did not come within 10 seconds, distinct from 0, the peak of silence.
    if (!QTest::qWaitFor([&] { return meter.samples() >= wanted; }, 10000))
        return -1;
    return meter.peak();
}

// Searches nested bins too and returns a borrowed pointer or null: the value's reference is
// dropped by the reset, so the result is good only while the pipeline keeps the element.
GstElement *findElement(GstElement *pipeline, const char *factory)
{
    GstIterator *iterator = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    GstElement *found = nullptr;
    while (!found && gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *made = gst_element_get_factory(element);
        if (made && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(made)), factory) == 0)
            found = element;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    return found;
}

void postError(GstElement *element, const QString &text)
{
    GError *error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, text.toUtf8().constData());
    // Posting takes over the message, which has its own copy of the error, so ours is freed below.
    gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, "made by the test"));
    g_error_free(error);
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
    // Widened to int first, so -32768 gives 32768, which 16 bits could not hold.
    for (gsize index = 0; index < map.size / 2; ++index)
        peak = std::max(peak, std::abs(int(values[index])));
    gst_buffer_unmap(buffer, &map);
    int previous = m_peak.load();
    // A failed exchange reloads previous, so the loop ends once the peak is stored or one at least
    // as high is already there.
    while (peak > previous && !m_peak.compare_exchange_weak(previous, peak)) { }
    // Counted after the peak, so that when peakOver sees enough samples their peak is already in.
    m_samples.fetch_add(int(map.size / 2));
}

namespace {

QMutex recordedMutex;
QStringList recordedLines;
QtMessageHandler previousHandler = nullptr;

void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // Released before the previous handler runs, so a slow handler does not hold up recording
        // on other threads.
        QMutexLocker lock(&recordedMutex);
        recordedLines << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// One recorder at a time: the lines and the previous handler are shared by the whole file.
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
    // sync=true makes the sink take audio at clock pace, as a device would.
    webrtc::AudioOutput::instance().setSinkDescription(QStringLiteral("fakesink sync=true"));
}

// Turns an escaped exception into a test failure. qFail only records it, so the caller goes on
// after this returns.
void failOnException(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &failure) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected exception: %1").arg(janus::describeFailure(failure))),
            __FILE__, __LINE__);
    } catch (...) {
        QTest::qFail("unexpected exception of an unknown type", __FILE__, __LINE__);
    }
}

} // namespace vesk::test

// Devices through the real device monitor, with GStreamer's test elements standing in for
// cameras, microphones and speakers (plugged and unplugged by a test device provider): listing,
// stable ids across hot-plug, capture by id, the audio output choice and the permission gate, as
// the application reaches them through the media module.

#include "await.h"
#include "features/meeting/data/loaded_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/gst_runtime.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/webrtc_error.h"
#include "media_test_support.h"
#include "test_devices.h"
#include "test_main.h"

#include <QLibrary>
#include <QSignalSpy>
#include <QThread>
#include <gst/gst.h>
#include <mutex>

using namespace vesk;
using namespace vesk::meeting;
using test::TestDeviceKind;
using namespace Qt::StringLiterals;

namespace {

// Counts the samples a track hands on.
class SampleCount : public webrtc::SampleConsumer {
public:
    void consume(GstSample *) override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

QStringList idsOf(const QList<MediaDevice> &devices)
{
    QStringList ids;
    for (const MediaDevice &device : devices)
        ids << device.deviceId;
    return ids;
}

// Which threads open capture devices: a GStreamer tracer notes, for every test source that goes
// from NULL to READY (where a source opens its device), whether that ran on the UI thread.
struct OpeningTracer {
    GstTracer parent;
};
struct OpeningTracerClass {
    GstTracerClass parent_class;
};

G_DEFINE_TYPE(OpeningTracer, opening_tracer, GST_TYPE_TRACER)

std::mutex openingsLock;
QList<bool> openingsOnUiThread;
QThread *uiThread = nullptr;

void opening_tracer_class_init(OpeningTracerClass *) { }

void onChangeState(GObject *, GstClockTime, GstElement *element, GstStateChange transition)
{
    if (transition != GST_STATE_CHANGE_NULL_TO_READY)
        return;
    GstElementFactory *factory = gst_element_get_factory(element);
    const gchar *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
    if (g_strcmp0(name, "audiotestsrc") != 0 && g_strcmp0(name, "videotestsrc") != 0)
        return;
    const std::lock_guard<std::mutex> hold(openingsLock);
    openingsOnUiThread << (QThread::currentThread() == uiThread);
}

void opening_tracer_init(OpeningTracer *tracer)
{
    gst_tracing_register_hook(GST_TRACER(tracer), "element-change-state-pre", G_CALLBACK(onChangeState));
}

QList<bool> takeOpenings()
{
    const std::lock_guard<std::mutex> hold(openingsLock);
    return std::exchange(openingsOnUiThread, {});
}

// A device list of one camera and one microphone, both test sources, that notes what it opens.
class ListedDevices : public webrtc::CaptureDevices {
public:
    GstElement *createSource(const QString &deviceId, bool video) const override
    {
        opened << deviceId;
        return webrtc::parseBin(
            video ? QStringLiteral("videotestsrc is-live=true") : QStringLiteral("audiotestsrc is-live=true"), true);
    }
    std::optional<QString> defaultDevice(bool video) const override
    {
        if (video)
            return camera;
        return microphone;
    }
    std::optional<QString> camera = QStringLiteral("videoinput:listed");
    std::optional<QString> microphone = QStringLiteral("audioinput:listed");
    mutable QStringList opened;
};

} // namespace

class MediaDevicesTest : public QObject {
    Q_OBJECT

    std::shared_ptr<webrtc::DeviceMonitor> m_monitor;

private slots:
    void initTestCase()
    {
        test::silenceAudioOutput();
        test::plugTestDevice(TestDeviceKind::camera, QStringLiteral("t/cam-1"), QStringLiteral("Desk camera"),
            QStringLiteral("videotestsrc is-live=true pattern=ball"));
        test::plugTestDevice(TestDeviceKind::microphone, QStringLiteral("t/mic-1"),
            QStringLiteral("Headset microphone"), QStringLiteral("audiotestsrc is-live=true"));
        test::plugTestDevice(TestDeviceKind::speaker, QStringLiteral("t/spk-1"), QString(), QStringLiteral("fakesink"));
        test::plugTestDevice(TestDeviceKind::speaker, QStringLiteral("t/spk-2"), QStringLiteral("Desk speakers"),
            QStringLiteral("fakesink"));
        m_monitor = std::make_shared<webrtc::DeviceMonitor>();
    }

    void listsDevicesByKindWithTheirLabels()
    {
        WebRtcDeviceEnumerator enumerator(m_monitor);
        const MediaDeviceList list = test::await(enumerator.enumerate());
        // Each kind's device used while none is chosen is marked: the only camera and microphone,
        // and, without the sound server's word, the first speaker.
        QVERIFY(list.videoInputs.contains(MediaDevice{
            QStringLiteral("videoinput:t/cam-1"), QStringLiteral("Desk camera"), MediaDeviceKind::videoInput, true}));
        QVERIFY(list.audioInputs.contains(MediaDevice{QStringLiteral("audioinput:t/mic-1"),
            QStringLiteral("Headset microphone"), MediaDeviceKind::audioInput, true}));
        // A speaker without a name is listed with an empty label.
        QVERIFY(list.audioOutputs.contains(
            MediaDevice{QStringLiteral("audiooutput:t/spk-1"), QString(), MediaDeviceKind::audioOutput, true}));
        QVERIFY(list.audioOutputs.contains(MediaDevice{QStringLiteral("audiooutput:t/spk-2"),
            QStringLiteral("Desk speakers"), MediaDeviceKind::audioOutput, false}));
        QVERIFY(idsOf(list.audioOutputs).indexOf(QStringLiteral("audiooutput:t/spk-1"))
            < idsOf(list.audioOutputs).indexOf(QStringLiteral("audiooutput:t/spk-2")));
        QCOMPARE(WebRtcDeviceEnumerator::kindOf(QStringLiteral("audiooutput")), MediaDeviceKind::audioOutput);
        QCOMPARE(WebRtcDeviceEnumerator::kindOf(QStringLiteral("screen")), std::nullopt);
    }

    void hotPlugKeepsIds()
    {
        WebRtcDeviceEnumerator enumerator(m_monitor);
        QSignalSpy changed(m_monitor.get(), &webrtc::DeviceMonitor::devicesChanged);
        test::plugTestDevice(TestDeviceKind::camera, QStringLiteral("t/cam-2"), QStringLiteral("USB camera"),
            QStringLiteral("videotestsrc is-live=true"));
        QVERIFY(changed.wait(3000));
        QVERIFY(idsOf(test::await(enumerator.enumerate()).videoInputs).contains(QStringLiteral("videoinput:t/cam-2")));

        changed.clear();
        test::unplugTestDevice(QStringLiteral("t/cam-2"));
        QVERIFY(changed.wait(3000));
        QVERIFY(!idsOf(test::await(enumerator.enumerate()).videoInputs).contains(QStringLiteral("videoinput:t/cam-2")));

        // Plugged in again, it has the id it had: a selection made before still finds it.
        changed.clear();
        test::plugTestDevice(TestDeviceKind::camera, QStringLiteral("t/cam-2"), QStringLiteral("USB camera"),
            QStringLiteral("videotestsrc is-live=true"));
        QVERIFY(changed.wait(3000));
        QVERIFY(idsOf(test::await(enumerator.enumerate()).videoInputs).contains(QStringLiteral("videoinput:t/cam-2")));
        QVERIFY(idsOf(test::await(enumerator.enumerate()).videoInputs).contains(QStringLiteral("videoinput:t/cam-1")));
    }

    // On a PipeWire desktop a microphone and a speaker are seen by PipeWire's provider and again
    // through PipeWire's PulseAudio service: each is listed once, as the sound server's. The
    // speaker's monitor is what the call plays, never a microphone to choose.
    void aSoundServerDeviceSeenTwiceIsListedOnce()
    {
        using Extras = test::TestDeviceExtras;
        const auto node = [](const QString &name) { return QList<QPair<QString, QString>>{{u"node.name"_s, name}}; };
        test::plugTestDevice(TestDeviceKind::microphone, u"t/pw-mic"_s, u"Room microphone"_s,
            u"audiotestsrc is-live=true"_s, Extras{{}, node(u"room-mic"_s)});
        test::plugTestDevice(TestDeviceKind::microphone, u"t/pa-mic"_s, u"Room microphone"_s,
            u"audiotestsrc is-live=true"_s, Extras{u"room-mic"_s, node(u"room-mic"_s)});
        test::plugTestDevice(TestDeviceKind::microphone, u"t/pa-monitor"_s, u"Monitor of Room speakers"_s,
            u"audiotestsrc is-live=true"_s,
            Extras{
                u"room-speakers.monitor"_s, {{u"node.name"_s, u"room-speakers"_s}, {u"device.class"_s, u"monitor"_s}}});
        test::plugTestDevice(TestDeviceKind::speaker, u"t/pw-speakers"_s, u"Room speakers"_s, u"fakesink"_s,
            Extras{{}, node(u"room-speakers"_s)});
        test::plugTestDevice(TestDeviceKind::speaker, u"t/pa-speakers"_s, u"Room speakers"_s, u"fakesink"_s,
            Extras{u"room-speakers"_s, node(u"room-speakers"_s)});
        const auto listed = [this] {
            QStringList ids;
            for (const webrtc::DeviceInfo &device : m_monitor->devices())
                ids << device.deviceId;
            return ids;
        };
        QTRY_VERIFY2(listed().contains(u"audiooutput:room-speakers"_s) && listed().contains(u"audioinput:room-mic"_s),
            qPrintable(listed().join(u", "_s)));
        QVERIFY(!listed().contains(u"audioinput:t/pw-mic"_s));
        QVERIFY(!listed().contains(u"audiooutput:t/pw-speakers"_s));
        QVERIFY(!listed().contains(u"audioinput:room-speakers.monitor"_s));
        // A device of another provider without a sound-server twin, and the camera, stay listed.
        QVERIFY(listed().contains(u"audioinput:t/mic-1"_s));
        QVERIFY(listed().contains(u"videoinput:t/cam-1"_s));
        WebRtcDeviceEnumerator enumerator(m_monitor);
        const MediaDeviceList list = test::await(enumerator.enumerate());
        QCOMPARE(idsOf(list.audioInputs).count(u"audioinput:room-mic"_s), 1);
        QVERIFY(!idsOf(list.audioInputs).contains(u"audioinput:room-speakers.monitor"_s));

        // Once the sound server no longer lists it, PipeWire's own view of the microphone shows.
        test::unplugTestDevice(u"t/pa-mic"_s);
        QTRY_VERIFY(listed().contains(u"audioinput:t/pw-mic"_s));
        QVERIFY(!listed().contains(u"audioinput:room-mic"_s));

        for (const QString &path : {u"t/pw-mic"_s, u"t/pa-monitor"_s, u"t/pw-speakers"_s, u"t/pa-speakers"_s})
            test::unplugTestDevice(path);
        QTRY_VERIFY(!listed().contains(u"audioinput:t/pw-mic"_s) && !listed().contains(u"audiooutput:room-speakers"_s));
    }

    // Without a device id the microphone is the device list's, as the camera is; without one
    // listed the capture fails: no silence stands in for it.
    void theDefaultMicrophoneComesFromTheDeviceList()
    {
        auto devices = std::make_shared<ListedDevices>();
        webrtc::PipelineMediaCapture capture({}, devices);
        webrtc::MediaConstraints constraints;
        constraints.audio = webrtc::AudioConstraints{false, false, false, std::nullopt};
        std::unique_ptr<webrtc::MediaStream> stream(test::await(capture.getUserMedia(constraints)));
        QCOMPARE(devices->opened, QStringList{QStringLiteral("audioinput:listed")});
        QCOMPARE(stream->audioTracks().size(), 1);
        stream->dispose();
        stream.release();
        devices->microphone.reset();
        QVERIFY_THROWS_EXCEPTION(webrtc::WebRtcError, test::await(capture.getUserMedia(constraints)));
        webrtc::PipelineMediaCapture checked({}, devices);
        QVERIFY(!test::await(checked.checkOpens(false)));
    }

    // Opening devices, for a capture or for the access check, never runs on the UI thread.
    void devicesOpenOffTheUiThread()
    {
        uiThread = QThread::currentThread();
        GstTracer *tracer = GST_TRACER(g_object_new(opening_tracer_get_type(), nullptr));
        auto devices = std::make_shared<ListedDevices>();
        webrtc::PipelineMediaCapture capture({}, devices);
        webrtc::MediaConstraints constraints;
        constraints.audio = webrtc::AudioConstraints{false, false, false, std::nullopt};
        constraints.video = webrtc::VideoConstraints{320, 180, 15, std::nullopt};
        takeOpenings();
        std::unique_ptr<webrtc::MediaStream> stream(test::await(capture.getUserMedia(constraints)));
        QVERIFY(test::await(capture.checkOpens(true)));
        QVERIFY(test::await(capture.checkOpens(false)));
        const QList<bool> openings = takeOpenings();
        QCOMPARE(openings.size(), 4);
        QVERIFY2(!openings.contains(true), "a device was opened on the UI thread");
        stream->dispose();
        stream.release();
        // The tracer stays: GStreamer keeps no way to take a hook back.
        Q_UNUSED(tracer);
    }

    void capturesTheDeviceOfAnId()
    {
        webrtc::PipelineMediaCapture capture(
            {QStringLiteral("videotestsrc is-live=true"), QStringLiteral("audiotestsrc is-live=true")}, m_monitor);
        webrtc::MediaConstraints constraints;
        constraints.video = webrtc::VideoConstraints{320, 180, 15, QStringLiteral("videoinput:t/cam-1")};
        constraints.audio = webrtc::AudioConstraints{false, false, false, QStringLiteral("audioinput:t/mic-1")};
        std::unique_ptr<webrtc::MediaStream> stream(test::await(capture.getUserMedia(constraints)));
        auto video = std::make_shared<SampleCount>();
        auto audio = std::make_shared<SampleCount>();
        stream->videoTracks().first()->samples()->add(video);
        stream->audioTracks().first()->samples()->add(audio);
        QVERIFY(QTest::qWaitFor([&] { return video->count >= 3 && audio->count >= 3; }, 5000));
        stream->dispose();
        stream.release();

        // An id that no device has is an error of the capture (the call reports it).
        constraints.video->deviceId = QStringLiteral("videoinput:t/unplugged");
        QVERIFY_THROWS_EXCEPTION(webrtc::WebRtcError, test::await(capture.getUserMedia(constraints)));
    }

    void theChosenSpeakerPlaysEveryReceivedTrack()
    {
        WebRtcDeviceEnumerator enumerator(m_monitor);
        std::unique_ptr<webrtc::MediaStream> stream(test::await(test::testSourceCapture()->getUserMedia(
            webrtc::MediaConstraints{webrtc::AudioConstraints{false, false, false, std::nullopt}, std::nullopt})));
        webrtc::AudioOutput &output = webrtc::AudioOutput::instance();
        output.addTrack(stream->audioTracks().first());
        test::await(enumerator.selectAudioOutput(QStringLiteral("audiooutput:t/spk-1")));
        QVERIFY(QTest::qWaitFor([] { return test::playedBuffers(QStringLiteral("t/spk-1")) >= 5; }, 5000));

        // The switch happens on the media worker: once the second speaker plays, the first gets
        // nothing more.
        test::await(enumerator.selectAudioOutput(QStringLiteral("audiooutput:t/spk-2")));
        QVERIFY(QTest::qWaitFor([] { return test::playedBuffers(QStringLiteral("t/spk-2")) >= 1; }, 5000));
        const int firstSpeaker = test::playedBuffers(QStringLiteral("t/spk-1"));
        QVERIFY(QTest::qWaitFor([] { return test::playedBuffers(QStringLiteral("t/spk-2")) >= 6; }, 5000));
        QCOMPARE(test::playedBuffers(QStringLiteral("t/spk-1")), firstSpeaker);

        // An unknown speaker is refused and the current one stays.
        QVERIFY_THROWS_EXCEPTION(
            webrtc::WebRtcError, test::await(enumerator.selectAudioOutput(QStringLiteral("audiooutput:t/none"))));
        const int secondSpeaker = test::playedBuffers(QStringLiteral("t/spk-2"));
        QVERIFY(QTest::qWaitFor([&] { return test::playedBuffers(QStringLiteral("t/spk-2")) > secondSpeaker; }, 5000));
        output.removeTrack(stream->audioTracks().first());
        stream->dispose();
        stream.release();
        test::silenceAudioOutput();
    }

    void permissionGate_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("cameraSource");
        QTest::addColumn<bool>("granted");
        const QString working = QStringLiteral("videotestsrc is-live=true");
        const QString missing = QStringLiteral("v4l2src device=/dev/vesk-no-such-camera");
        QTest::newRow("nothing asked") << false << false << missing << true;
        QTest::newRow("microphone only, camera missing") << false << true << missing << true;
        QTest::newRow("camera that opens") << true << true << working << true;
        QTest::newRow("camera that does not open") << true << true << missing << false;
    }

    void permissionGate()
    {
        QFETCH(bool, camera);
        QFETCH(bool, microphone);
        QFETCH(QString, cameraSource);
        QFETCH(bool, granted);
        SystemPermissionGate gate(std::make_shared<webrtc::PipelineMediaCapture>(
            webrtc::PipelineMediaCapture::Sources{cameraSource, QStringLiteral("audiotestsrc is-live=true")}));
        QCOMPARE(test::await(gate.ensure(camera, microphone)), granted);
    }

    // The application holds the gate and the device list before any meeting: the module loads
    // on the first real question, once, and its absence grants nothing and lists nothing.
    void theModulesAccessLoadsOnFirstQuestionOnly()
    {
        int loads = 0;
        const auto working = [&loads] {
            return LoadedMediaAccess::Loaders{
                [&loads] {
                    ++loads;
                    return std::unique_ptr<MediaPermissionGate>(
                        new SystemPermissionGate(std::make_shared<webrtc::PipelineMediaCapture>(
                            webrtc::PipelineMediaCapture::Sources{QStringLiteral("videotestsrc is-live=true"),
                                QStringLiteral("audiotestsrc is-live=true")})));
                },
                [&loads] {
                    ++loads;
                    return std::unique_ptr<MediaDeviceEnumerator>(new WebRtcDeviceEnumerator());
                },
            };
        };
        LoadedMediaAccess access(working());
        QVERIFY(test::await(access.ensure(false, false)));
        QCOMPARE(loads, 0);
        QVERIFY(test::await(access.ensure(true, true)));
        QVERIFY(test::await(access.ensure(false, true)));
        QCOMPARE(loads, 1);
        const MediaDeviceList devices = test::await(access.enumerate());
        QVERIFY(!devices.audioInputs.isEmpty());
        test::await(access.enumerate());
        QCOMPARE(loads, 2);

        int attempts = 0;
        LoadedMediaAccess missing({[&attempts] {
                                       ++attempts;
                                       return std::unique_ptr<MediaPermissionGate>();
                                   },
            [&attempts] {
                ++attempts;
                return std::unique_ptr<MediaDeviceEnumerator>();
            }});
        QVERIFY(!test::await(missing.ensure(false, true)));
        QVERIFY(!test::await(missing.ensure(true, false)));
        QVERIFY(test::await(missing.enumerate()).audioInputs.isEmpty());
        test::await(missing.selectAudioOutput(QStringLiteral("any")));
        QCOMPARE(attempts, 2);
    }

    void theModuleExportsWhatTheApplicationLoads()
    {
        QLibrary module(QStringLiteral(VESK_MEDIA_MODULE));
        for (const char *entry :
            {"vesk_make_meeting_media", "vesk_make_permission_gate", "vesk_make_device_enumerator"})
            QVERIFY2(module.resolve(entry), entry);
    }
};

VESK_TEST_MAIN(MediaDevicesTest)
#include "tst_media_devices.moc"

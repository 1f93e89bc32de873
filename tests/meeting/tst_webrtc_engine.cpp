// Our WebRTC engine over webrtcbin, without a network: captures, muted tracks, the simulcast
// sender, ICE server addresses, SDP reading, closing, the audio output and the video item.

#include "await.h"
#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/peer_connection.h"
#include "media/vesk_webrtc/presentation/video_feed.h"
#include "media/vesk_webrtc/presentation/video_frame_clock.h"
#include "media/vesk_webrtc/rtp_sender.h"
#include "media/vesk_webrtc/sample_fanout.h"
#include "media/vesk_webrtc/sdp_text.h"
#include "media/vesk_webrtc/video_frame_store.h"
#include "media/vesk_webrtc/webrtc_error.h"
#include "media_test_support.h"
#include "screenshot.h"
#include "test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoSink>
#include <gst/video/video.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

class CountingConsumer : public webrtc::SampleConsumer {
public:
    void consume(GstSample *sample) override
    {
        ++count;
        std::lock_guard lock(mutex);
        if (last)
            gst_sample_unref(last);
        last = gst_sample_ref(sample);
    }
    ~CountingConsumer() override
    {
        if (last)
            gst_sample_unref(last);
    }
    std::atomic<int> count{0};
    std::mutex mutex;
    GstSample *last = nullptr;
};

std::unique_ptr<webrtc::MediaStream> capture(bool audio, bool video, const QString &pattern = QStringLiteral("ball"))
{
    webrtc::MediaConstraints constraints;
    if (audio)
        constraints.audio = webrtc::AudioConstraints{};
    if (video)
        constraints.video = webrtc::VideoConstraints{320, 180, 15, std::nullopt};
    webrtc::PipelineMediaCapture source({QStringLiteral("videotestsrc is-live=true pattern=%1").arg(pattern),
        QStringLiteral("audiotestsrc is-live=true wave=sine")});
    return std::unique_ptr<webrtc::MediaStream>(test::await(source.getUserMedia(constraints)));
}

// The size each layer scales the camera to, largest first.
QList<QSize> layerSizes(webrtc::PeerConnection &connection)
{
    QList<QSize> sizes;
    GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(connection.webrtcbin()));
    GstIterator *iterator = gst_bin_iterate_elements(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        GstElement *element = GST_ELEMENT(g_value_get_object(&item));
        if (g_str_has_prefix(GST_ELEMENT_NAME(element), "capsfilter")) {
            GstCaps *caps = nullptr;
            g_object_get(element, "caps", &caps, nullptr);
            int width = 0;
            int height = 0;
            if (caps && !gst_caps_is_any(caps) && !gst_caps_is_empty(caps)) {
                const GstStructure *structure = gst_caps_get_structure(caps, 0);
                if (gst_structure_get_int(structure, "width", &width)
                    && gst_structure_get_int(structure, "height", &height))
                    sizes << QSize(width, height);
            }
            if (caps)
                gst_caps_unref(caps);
        }
        g_value_reset(&item);
    }
    gst_iterator_free(iterator);
    gst_object_unref(pipeline);
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() > b.width(); });
    return sizes;
}

// A 2x2 RGBA picture whose every byte is `shade`.
GstSample *shadedPicture(int shade)
{
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=RGBA,width=2,height=2,framerate=0/1");
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, 16, nullptr);
    gst_buffer_memset(buffer, 0, guint8(shade), 16);
    GstSample *sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_buffer_unref(buffer);
    gst_caps_unref(caps);
    return sample;
}

int shadeOf(QVideoFrame frame)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return -1;
    const int shade = frame.bits(0)[0];
    frame.unmap();
    return shade;
}

} // namespace

class WebRtcEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::silenceAudioOutput(); }

    void captureDeliversSamplesAndPicturesOnlyWhenShown()
    {
        const auto stream = capture(true, true);
        QCOMPARE(stream->audioTracks().size(), 1);
        QCOMPARE(stream->videoTracks().size(), 1);
        auto audio = std::make_shared<CountingConsumer>();
        auto video = std::make_shared<CountingConsumer>();
        stream->audioTracks().first()->samples()->add(audio);
        webrtc::MediaStreamTrack *camera = stream->firstVideoTrack();
        camera->samples()->add(video);
        QVERIFY(QTest::qWaitFor([&] { return audio->count > 5 && video->count > 3; }, 5000));
        // Nobody shows the camera: no pictures are made for views.
        QCOMPARE(camera->frameCount(), 0u);
        camera->addRenderer();
        QVERIFY(QTest::qWaitFor([&] { return camera->frameCount() > 3; }, 30000));
        QCOMPARE(camera->currentFrame().size(), QSize(320, 180));
        QCOMPARE(camera->currentFrame().pixelFormat(), QVideoFrameFormat::Format_RGBA8888);
        camera->removeRenderer();
    }

    void disabledTracksCarrySilenceAndBlack()
    {
        const auto stream = capture(true, true, QStringLiteral("white"));
        auto audio = std::make_shared<CountingConsumer>();
        auto video = std::make_shared<CountingConsumer>();
        webrtc::MediaStreamTrack *microphone = stream->audioTracks().first();
        webrtc::MediaStreamTrack *camera = stream->firstVideoTrack();
        microphone->samples()->add(audio);
        camera->samples()->add(video);
        microphone->setEnabled(false);
        camera->setEnabled(false);
        audio->count = 0;
        video->count = 0;
        QVERIFY(QTest::qWaitFor([&] { return audio->count > 3 && video->count > 2; }, 5000));
        std::lock_guard audioLock(audio->mutex);
        GstMapInfo map;
        GstBuffer *sound = gst_sample_get_buffer(audio->last);
        QVERIFY(gst_buffer_map(sound, &map, GST_MAP_READ));
        QVERIFY(std::all_of(map.data, map.data + map.size, [](guint8 byte) { return byte == 0; }));
        gst_buffer_unmap(sound, &map);
        std::lock_guard videoLock(video->mutex);
        GstBuffer *picture = gst_sample_get_buffer(video->last);
        QVERIFY(gst_buffer_map(picture, &map, GST_MAP_READ));
        QCOMPARE(int(map.data[0]), 16); // black luma of I420
        gst_buffer_unmap(picture, &map);
    }

    void simulcastSenderSendsThreeLayers()
    {
        const auto stream = capture(false, true);
        webrtc::PeerConnection connection({});
        webrtc::TransceiverInit init;
        init.streams << stream.get();
        init.sendEncodings = {{QStringLiteral("h"), 1'500'000, 1.0, true, 1},
            {QStringLiteral("m"), 500'000, 2.0, true, 1}, {QStringLiteral("l"), 150'000, 4.0, true, 1}};
        webrtc::RtpSender *sender = connection.addTransceiver(stream->firstVideoTrack(), init);
        QCOMPARE(sender->encodings().size(), 3);
        QVERIFY(sender->layerRequests());
        // The layers take their sizes from the camera's: 1, 1/2 and 1/4 (kept even).
        QVERIFY(QTest::qWaitFor([&] { return layerSizes(connection).size() == 3; }, 5000));
        QCOMPARE(layerSizes(connection), QList<QSize>({QSize(320, 180), QSize(160, 90), QSize(80, 44)}));

        const webrtc::SessionDescription offer = test::await(connection.createOffer());
        QVERIFY(offer.sdp.contains(QLatin1String("a=simulcast:send h;m;l")));
        QVERIFY(offer.sdp.contains(QLatin1String("urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id")));
        test::await(connection.setLocalDescription(offer));
        // The header extensions carry the mid from the local description on (webrtcbin does not).
        QVERIFY(!sender->mid().isEmpty());
        QCOMPARE(sender->mid(), webrtc::sdp::midAt(offer.sdp, 0));
    }

    void iceServerAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("uri");
        QTest::newRow("turn, user and credential escaped")
            << QStringLiteral("turn:192.0.2.10:3478?transport=tcp")
            << QStringLiteral("turn://1700000000%3Au1:p%40ss%2Fw%3Ard@192.0.2.10:3478?transport=tcp");
        QTest::newRow("turns") << QStringLiteral("turns:turn.example.org:443")
                               << QStringLiteral("turns://1700000000%3Au1:p%40ss%2Fw%3Ard@turn.example.org:443");
        QTest::newRow("stun") << QStringLiteral(" stun:192.0.2.10:3478 ") << QStringLiteral("stun://192.0.2.10:3478");
        QTest::newRow("unknown scheme") << QStringLiteral("http://192.0.2.10") << QString();
        QTest::newRow("no address") << QStringLiteral("turn:") << QString();
    }

    void iceServerAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, uri);
        const auto server = webrtc::iceServerUri(url, QStringLiteral("1700000000:u1"), QStringLiteral("p@ss/w:rd"));
        QCOMPARE(server ? server->uri : QString(), uri);
    }

    void connectionTakesTurnServers()
    {
        webrtc::RtcConfiguration configuration;
        configuration.iceServers << webrtc::IceServer{
            {QStringLiteral("turn:192.0.2.10:3478"), QStringLiteral("turn:192.0.2.10:3478?transport=tcp"),
                QStringLiteral("stun:192.0.2.10:3478")},
            QStringLiteral("1700000000:u1"), QStringLiteral("secret")};
        QTest::failOnWarning(QRegularExpression(QStringLiteral("refused")));
        webrtc::PeerConnection connection(configuration);
        gchar *stun = nullptr;
        g_object_get(connection.webrtcbin(), "stun-server", &stun, nullptr);
        QCOMPARE(QString::fromUtf8(stun), QStringLiteral("stun://192.0.2.10:3478"));
        g_free(stun);
    }

    void readingDescriptions()
    {
        const QString sdp
            = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                             "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\na=msid:janus janusaudio0\r\n"
                             "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video1\r\na=msid:- janusvideo1\r\n");
        QCOMPARE(webrtc::sdp::mediaSections(sdp).size(), 2);
        QCOMPARE(webrtc::sdp::midAt(sdp, 0), QStringLiteral("audio0"));
        QCOMPARE(webrtc::sdp::midAt(sdp, 1), QStringLiteral("video1"));
        QCOMPARE(webrtc::sdp::midAt(sdp, 2), QString());
        QCOMPARE(webrtc::sdp::streamIdOf(sdp, QStringLiteral("audio0")), QStringLiteral("janus"));
        QCOMPARE(webrtc::sdp::streamIdOf(sdp, QStringLiteral("video1")), QString());
    }

    void closeFailsWaitingOperations()
    {
        auto connection = std::make_unique<webrtc::PeerConnection>(webrtc::RtcConfiguration{});
        auto waiting = connection->createOffer(); // runs up to its wait for webrtcbin
        connection->close();
        QVERIFY(test::awaitFailure<webrtc::WebRtcError>(std::move(waiting), 3000));
        QVERIFY(test::awaitFailure<webrtc::WebRtcError>(connection->createAnswer()));
        // Destroyed while an operation waits: the operation fails, nothing crashes.
        auto other = std::make_unique<webrtc::PeerConnection>(webrtc::RtcConfiguration{});
        auto orphan = other->createOffer();
        other.reset();
        QVERIFY(test::awaitFailure<webrtc::WebRtcError>(std::move(orphan), 3000));
    }

    void audioOutputMixesReceivedTracksUntilTheyEnd()
    {
        webrtc::AudioOutput &output = webrtc::AudioOutput::instance();
        const int before = output.trackCount();
        const auto microphone = capture(true, false);
        // A received track stands in: the microphone's samples through a track of its own.
        auto *received = new webrtc::MediaStreamTrack(webrtc::MediaStreamTrack::Kind::audio, QStringLiteral("remote"));
        auto relay = std::make_shared<CountingConsumer>();
        microphone->audioTracks().first()->samples()->add(relay);
        output.addTrack(received);
        output.addTrack(received);
        QCOMPARE(output.trackCount(), before + 1);
        received->stop();
        QCOMPARE(output.trackCount(), before);
        auto *second = new webrtc::MediaStreamTrack(webrtc::MediaStreamTrack::Kind::audio, QStringLiteral("remote"));
        output.addTrack(second);
        QCOMPARE(output.trackCount(), before + 1);
        delete second;
        QCOMPARE(output.trackCount(), before);
        delete received;
        // Two echo cancellers at once (a microphone being replaced) each get a probe.
        const auto first = capture(true, false);
        const auto replacement = capture(true, false);
        QVERIFY(replacement->audioTracks().first()->isLive());
    }

    void videoViewShowsTheStream()
    {
        const auto stream = capture(false, true, QStringLiteral("red"));
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        test::failOnQmlWarnings(view.engine());
        view.setInitialProperties({{QStringLiteral("stream"), QVariant::fromValue(stream.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/WebRtc/VideoView.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(160, 90);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.rootObject()->property("hasVideo").toBool());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage image = view.grabWindow();
                const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
                return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
            },
            5000));
        QVERIFY(view.rootObject()->property("hasPicture").toBool());
        // Without a stream the view is empty, and the camera makes no pictures for it.
        view.rootObject()->setProperty("stream", QVariant::fromValue<webrtc::MediaStream *>(nullptr));
        QVERIFY(!view.rootObject()->property("hasVideo").toBool());
        QVERIFY(!view.rootObject()->property("hasPicture").toBool());
        // A second camera shown in the view measures the time in its own frames: once two came,
        // frames of the first that were on their way have landed; ten more span two thirds of a
        // second, in which the first camera must make none.
        const auto witness = capture(false, true, QStringLiteral("blue"));
        view.rootObject()->setProperty("stream", QVariant::fromValue(witness.get()));
        QTRY_VERIFY_WITH_TIMEOUT(witness->firstVideoTrack()->frameCount() >= 2, 30000);
        const quint64 frames = stream->firstVideoTrack()->frameCount();
        const quint64 witnessed = witness->firstVideoTrack()->frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(witness->firstVideoTrack()->frameCount() >= witnessed + 10, 30000);
        QCOMPARE(stream->firstVideoTrack()->frameCount(), frames);
        view.rootObject()->setProperty("stream", QVariant::fromValue<webrtc::MediaStream *>(nullptr));
    }

    // A UI thread held up reads every picture that came since the last it took, up to the last
    // three, oldest first; then nothing until the next.
    void frameStoreKeepsTheLastPictures_data()
    {
        QTest::addColumn<int>("pushed");
        QTest::addColumn<quint64>("seen");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("one new") << 1 << quint64(0) << QList<int>{1};
        QTest::newRow("more than kept") << 5 << quint64(0) << QList<int>{3, 4, 5};
        QTest::newRow("two since the last taken") << 5 << quint64(3) << QList<int>{4, 5};
        QTest::newRow("nothing new") << 5 << quint64(5) << QList<int>{};
        QTest::newRow("nothing yet") << 0 << quint64(0) << QList<int>{};
    }

    void frameStoreKeepsTheLastPictures()
    {
        QFETCH(int, pushed);
        QFETCH(quint64, seen);
        QFETCH(QList<int>, expected);
        webrtc::VideoFrameStore store;
        for (int shade = 1; shade <= pushed; ++shade) {
            GstSample *sample = shadedPicture(shade);
            store.push(sample);
            gst_sample_unref(sample);
        }
        QList<int> shades;
        for (const QVideoFrame &frame : store.framesAfter(seen))
            shades << shadeOf(frame);
        QCOMPARE(shades, expected);
        QCOMPARE(seen, quint64(pushed));
        QVERIFY(store.framesAfter(seen).isEmpty());
        QCOMPARE(shadeOf(store.current()), pushed > 0 ? pushed : -1);
    }

    // The clock ticks at the moment of the pictures' interval farthest from every arrival: the
    // middle of the widest gap between them, which may run over the interval's end.
    void quietestPhaseIsMidwayInTheWidestGap_data()
    {
        QTest::addColumn<QList<qint64>>("phases");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("none") << QList<qint64>{} << qint64(100) << qint64(-1);
        QTest::newRow("one") << QList<qint64>{10} << qint64(100) << qint64(60);
        QTest::newRow("widest inside") << QList<qint64>{5, 60} << qint64(66) << qint64(32);
        QTest::newRow("widest over the end") << QList<qint64>{0, 10, 20} << qint64(66) << qint64(43);
        QTest::newRow("middle past the end") << QList<qint64>{70, 60} << qint64(100) << qint64(15);
        QTest::newRow("same moment twice") << QList<qint64>{40, 40, 50} << qint64(100) << qint64(95);
    }

    void quietestPhaseIsMidwayInTheWidestGap()
    {
        QFETCH(QList<qint64>, phases);
        QFETCH(qint64, period);
        QFETCH(qint64, expected);
        QCOMPARE(webrtc::quietestPhase(phases, period), expected);
    }

    // Two cameras out of step: every picture each track announces reaches its view's sink, in
    // the order decoded, none twice; the clock hands the pictures of both over together, so
    // it ticks far fewer times than there are pictures.
    void videoFeedsShowEveryPictureTogether()
    {
        struct Shown {
            std::unique_ptr<webrtc::MediaStream> stream;
            webrtc::VideoFeed feed;
            QVideoSink sink;
            QList<QVideoFrame> announced;
            QList<QVideoFrame> reached;
        };
        std::array<Shown, 2> shown;
        shown[0].stream = capture(false, true, QStringLiteral("red"));
        shown[1].stream = capture(false, true, QStringLiteral("blue"));
        QList<QMetaObject::Connection> announcing;
        for (Shown &each : shown) {
            webrtc::MediaStreamTrack *track = each.stream->firstVideoTrack();
            announcing << QObject::connect(track, &webrtc::MediaStreamTrack::frameChanged, &each.sink,
                [&each, track, seen = track->frameCount()]() mutable { each.announced << track->framesAfter(seen); });
            QObject::connect(&each.sink, &QVideoSink::videoFrameChanged, &each.sink,
                [&each](const QVideoFrame &frame) { each.reached << frame; });
            each.feed.setVideoSink(&each.sink);
            each.feed.setStream(each.stream.get());
        }
        const int ticksBefore = webrtc::VideoFrameClock::instance().presentingTicks();
        QVERIFY(
            QTest::qWaitFor([&] { return shown[0].announced.size() >= 40 && shown[1].announced.size() >= 40; }, 60000));
        for (const QMetaObject::Connection &connection : std::as_const(announcing))
            QObject::disconnect(connection);
        for (Shown &each : shown)
            each.feed.setStream(nullptr);
        int pictures = 0;
        for (const Shown &each : shown) {
            // What was there at attaching, then every announced picture in order, then nothing
            // (detaching clears the sink; pictures announced after the last tick were waiting).
            QList<QVideoFrame> reached = each.reached;
            QVERIFY(reached.size() >= 2);
            QVERIFY(!reached.takeLast().isValid());
            const qsizetype first = reached.indexOf(each.announced.first());
            QVERIFY(first >= 0 && first <= 1);
            const QList<QVideoFrame> shownInOrder = reached.mid(first);
            QCOMPARE(shownInOrder, each.announced.mid(0, shownInOrder.size()));
            QVERIFY(shownInOrder.size() >= each.announced.size() - 3);
            QCOMPARE(each.feed.droppedPictures(), qint64(0));
            pictures += int(shownInOrder.size());
        }
        const int ticks = webrtc::VideoFrameClock::instance().presentingTicks() - ticksBefore;
        QVERIFY2(4 * ticks < 3 * pictures, qPrintable(u"%1 ticks for %2 pictures"_s.arg(ticks).arg(pictures)));
    }

    // A frame red on its left half and blue on its right shows how the view fits and flips it:
    // in a square view, "contain" leaves bands above and below, "cover" fills it and crops the
    // sides; mirrored, blue comes first. A new revision attaches the stream again; fit and mirror
    // alone do not.
    void videoViewFitsAndMirrors()
    {
        const auto stream = capture(
            false, true, QStringLiteral("red ! video/x-raw,width=160,height=180 ! videobox right=-160 fill=blue"));
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        test::failOnQmlWarnings(view.engine());
        view.setInitialProperties({{QStringLiteral("stream"), QVariant::fromValue(stream.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/WebRtc/VideoView.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(180, 180);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto blue = [](const QColor &c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
        const auto shows = [&](auto left, auto right, auto top) {
            return QTest::qWaitFor(
                [&] {
                    const QImage image = view.grabWindow();
                    return left(image.pixelColor(20, 90)) && right(image.pixelColor(160, 90))
                        && top(image.pixelColor(90, 10));
                },
                5000);
        };
        const auto neither = [&](const QColor &c) { return !red(c) && !blue(c); };
        const auto either = [&](const QColor &c) { return red(c) || blue(c); };
        QVERIFY(shows(red, blue, neither));
        root->setProperty("contain", false);
        QVERIFY(shows(red, blue, either));
        root->setProperty("mirror", true);
        QVERIFY(shows(blue, red, either));
        root->setProperty("contain", true);
        QVERIFY(shows(blue, red, neither));

        auto *feed = root->findChild<webrtc::VideoFeed *>();
        QVERIFY(feed);
        const int attached = feed->attachments();
        root->setProperty("mirror", false);
        root->setProperty("contain", false);
        QCOMPARE(feed->attachments(), attached);
        root->setProperty("revision", 1);
        QCOMPARE(feed->attachments(), attached + 1);
        QVERIFY(shows(red, blue, either));
        root->setProperty("revision", 1);
        QCOMPARE(feed->attachments(), attached + 1);
        root->setProperty("stream", QVariant::fromValue<webrtc::MediaStream *>(nullptr));
    }

    // With a radius the picture follows its frame's rounded corners, mirrored or not: the
    // window's white (the backdrop around the view) shows in each corner, while the middle of
    // every edge and the centre are the picture's red. Without a radius the corners are red again.
    void videoViewRoundsItsCorners_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::newRow("as it is") << false;
        QTest::newRow("mirrored") << true;
    }

    void videoViewRoundsItsCorners()
    {
        QFETCH(bool, mirror);
        // The picture covers the square view.
        const auto stream = capture(false, true, QStringLiteral("red"));
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(Qt::white);
        test::failOnQmlWarnings(view.engine());
        view.setInitialProperties({{QStringLiteral("stream"), QVariant::fromValue(stream.get())},
            {QStringLiteral("radius"), 40}, {QStringLiteral("mirror"), mirror}, {QStringLiteral("contain"), false},
            {QStringLiteral("backdrop"), QColor(Qt::white)}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/WebRtc/VideoView.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(180, 180);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        // Under a display with OpenGL the hardware path must be the one drawing.
        if (qEnvironmentVariableIsSet("VESK_VIDEO_HARDWARE"))
            QVERIFY(root->property("hardware").toBool());
        const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto white = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
        const QList<QPoint> corners{{2, 2}, {177, 2}, {2, 177}, {177, 177}};
        const QList<QPoint> inside{{90, 1}, {1, 90}, {178, 90}, {90, 178}, {90, 90}};
        const auto rounded = [&](bool round) {
            return QTest::qWaitFor(
                [&] {
                    const QImage image = view.grabWindow();
                    for (const QPoint &corner : corners) {
                        if (round ? !white(image.pixelColor(corner)) : !red(image.pixelColor(corner)))
                            return false;
                    }
                    return std::all_of(inside.cbegin(), inside.cend(),
                        [&](const QPoint &point) { return red(image.pixelColor(point)); });
                },
                5000);
        };
        QVERIFY(rounded(true));
        const QString path = view.rootObject()->property("hardware").toBool() ? u"hardware"_s : u"software"_s;
        QVERIFY(!test::saveScreenshot(&view, u"video-corners-"_s + path + (mirror ? u"-mirrored"_s : u""_s)).isEmpty());
        root->setProperty("radius", 0);
        QVERIFY(rounded(false));
        root->setProperty("stream", QVariant::fromValue<webrtc::MediaStream *>(nullptr));
    }
};

VESK_TEST_MAIN(WebRtcEngineTest)
#include "tst_webrtc_engine.moc"

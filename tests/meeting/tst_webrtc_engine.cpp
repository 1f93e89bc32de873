#include "features/meeting/vesk_webrtc/media_stream.h"
#include "features/meeting/vesk_webrtc/peer_connection.h"
#include "features/meeting/vesk_webrtc/rtp_sender.h"
#include "features/meeting/vesk_webrtc/sample_fanout.h"
#include "media_test_support.h"
#include "test_main.h"

#include <atomic>
#include <gst/rtp/rtp.h>

using namespace vesk;

namespace {

class CountingConsumer : public webrtc::SampleConsumer {
public:
    void consume(GstSample *) override { ++count; }
    std::atomic<int> count{0};
};

} // namespace

class WebRtcEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::silenceAudioOutput(); }

    void captureDeliversSamplesAndPictures()
    {
        webrtc::MediaConstraints constraints;
        constraints.audio = webrtc::AudioConstraints{};
        constraints.video = webrtc::VideoConstraints{};
        std::unique_ptr<webrtc::MediaStream> stream(test::run(test::testSourceCapture()->getUserMedia(constraints)));
        QCOMPARE(stream->audioTracks().size(), 1);
        QCOMPARE(stream->videoTracks().size(), 1);
        auto audio = std::make_shared<CountingConsumer>();
        auto video = std::make_shared<CountingConsumer>();
        stream->audioTracks().first()->samples()->add(audio);
        webrtc::MediaStreamTrack *camera = stream->firstVideoTrack();
        camera->samples()->add(video);
        camera->addRenderer();
        QVERIFY(test::waitFor([&] { return audio->count > 5 && video->count > 3 && camera->frameCount() > 3; }, 5000));
        QVERIFY(camera->currentFrame().isValid());
        QCOMPARE(camera->currentFrame().size(), QSize(640, 360));
    }

    void simulcastBranchEncodes()
    {
        webrtc::MediaConstraints constraints;
        constraints.video = webrtc::VideoConstraints{};
        std::unique_ptr<webrtc::MediaStream> stream(test::run(test::testSourceCapture()->getUserMedia(constraints)));
        webrtc::PeerConnection connection({});
        webrtc::TransceiverInit init;
        init.streams << stream.get();
        init.sendEncodings = {{QStringLiteral("h"), 1500000, 1.0, true, 1}, {QStringLiteral("m"), 500000, 2.0, true, 1},
            {QStringLiteral("l"), 150000, 4.0, true, 1}};
        GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(connection.webrtcbin()));
        static std::atomic<int> encoded{0};
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(+[](GstBin *, GstBin *, GstElement *element, gpointer) {
            const QByteArray name(GST_ELEMENT_NAME(element));
            if (!name.startsWith("rtpvp8pay") && !name.startsWith("rtpfunnel") && !name.startsWith("rtpbin") && !name.startsWith("rtpsession")) return;
            qInfo() << "watching" << name;
            GstPad *pad = gst_element_get_static_pad(element, "src");
            if (!pad) return;
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER|GST_PAD_PROBE_TYPE_BUFFER_LIST), [](GstPad *p, GstPadProbeInfo *info, gpointer) {
                GstBuffer *b = (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) ? gst_buffer_list_get(GST_PAD_PROBE_INFO_BUFFER_LIST(info), 0) : GST_PAD_PROBE_INFO_BUFFER(info);
                GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
                if (gst_rtp_buffer_map(b, GST_MAP_READ, &rtp)) { gpointer d; guint sz; bool h1 = gst_rtp_buffer_get_extension_onebyte_header(&rtp,1,0,&d,&sz); QByteArray mid = h1 ? QByteArray((char*)d, sz) : QByteArray(); bool h2 = gst_rtp_buffer_get_extension_onebyte_header(&rtp,2,0,&d,&sz); if (++encoded < 12) qInfo() << "from" << GST_ELEMENT_NAME(GST_PAD_PARENT(p)) << h1 << mid << h2 << (h2 ? QByteArray((char*)d, sz) : QByteArray()) << gst_rtp_buffer_get_ssrc(&rtp); gst_rtp_buffer_unmap(&rtp);} 
                return GST_PAD_PROBE_OK; }, nullptr, nullptr);
            gst_object_unref(pad);
        }), nullptr);
        auto *sender = connection.addTransceiver(stream->firstVideoTrack(), init);
        qInfo() << "fanout empty" << stream->firstVideoTrack()->samples()->isEmpty() << sender->track();
        auto counter = std::make_shared<CountingConsumer>();
        stream->firstVideoTrack()->samples()->add(counter);
        test::waitFor([&] { return counter->count > 3; }, 2000);
        qInfo() << "raw" << counter->count.load();

        const auto offer = test::run(connection.createOffer());
        test::run(connection.setLocalDescription(offer));
        test::waitFor([] { return encoded > 10; }, 3000);
        qInfo() << "encoded" << encoded.load();
        gst_object_unref(pipeline);
    }
};

VESK_TEST_MAIN(WebRtcEngineTest)
#include "tst_webrtc_engine.moc"

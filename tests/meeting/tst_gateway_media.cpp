#include "features/meeting/vesk_janus/janus_videoroom_call.h"
#include "features/meeting/vesk_janus/transport/long_poll_http_transport.h"
#include "features/meeting/vesk_janus/transport/network_janus_http_client.h"
#include "features/meeting/vesk_webrtc/media_stream.h"
#include "gateway_lab.h"
#include "media_test_support.h"
#include "test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <gst/rtp/rtp.h>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;

class GatewayMediaTest : public QObject {
    Q_OBJECT

    test::GatewayLab m_lab;

    std::unique_ptr<LongPollHttpTransport> newTransport()
    {
        return std::make_unique<LongPollHttpTransport>(
            std::make_unique<NetworkJanusHttpClient>(m_lab.gatewayUrl(), 15s, 60s));
    }

    JanusJoinConfig config(int room, const QString &display)
    {
        JanusJoinConfig join;
        join.room = test::GatewayLab::room(room);
        join.display = display;
        return join;
    }

private slots:
    void initTestCase()
    {
        QString reason;
        switch (m_lab.start(&reason)) {
        case test::GatewayLab::Outcome::started: break;
        case test::GatewayLab::Outcome::noNamespaces: QSKIP(qPrintable(QStringLiteral("no media lab here: ") + reason));
        case test::GatewayLab::Outcome::failed: QFAIL(qPrintable(reason));
        }
        test::silenceAudioOutput();
    }

    void cleanupTestCase() { m_lab.stop(); }

    void publisherReachesWebrtcUp()
    {
        auto transport = newTransport();
        JanusVideoroomCall call(config(0, QStringLiteral("u1")), transport.get(), test::testSourceCapture());
        test::run(call.join());
        QVERIFY(call.sessionId());
        QList<QJsonObject> events;
        connect(transport->events(*call.sessionId()), &JanusEventStream::event, this,
            [&events](const QJsonObject &event) { events << event; });
        test::run(call.publishLocalMedia(true));
        {
            GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(call.publisherConnection()->webrtcbin()));
            GstIterator *it = gst_bin_iterate_recurse(GST_BIN(pipeline));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                GstElement *element = GST_ELEMENT(g_value_get_object(&item));
                const QByteArray name(GST_ELEMENT_NAME(element));
                if (name.startsWith("rtpfunnel") || name.startsWith("rtpsession")) {
                    GstIterator *pads = gst_element_iterate_src_pads(element);
                    GValue pv = G_VALUE_INIT;
                    while (gst_iterator_next(pads, &pv) == GST_ITERATOR_OK) {
                        GstPad *pad = GST_PAD(g_value_get_object(&pv));
                        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER|GST_PAD_PROBE_TYPE_BUFFER_LIST), [](GstPad *p, GstPadProbeInfo *info, gpointer) {
                            static std::atomic<int> n{0};
                            GstBuffer *b = (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) ? gst_buffer_list_get(GST_PAD_PROBE_INFO_BUFFER_LIST(info), 0) : GST_PAD_PROBE_INFO_BUFFER(info);
                            GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
                            if (gst_rtp_buffer_map(b, GST_MAP_READ, &rtp)) { gpointer d; guint sz; bool h1 = gst_rtp_buffer_get_extension_onebyte_header(&rtp,1,0,&d,&sz); QByteArray mid = h1 ? QByteArray((char*)d, sz) : QByteArray(); bool h2 = gst_rtp_buffer_get_extension_onebyte_header(&rtp,2,0,&d,&sz); if (++n < 30 && gst_rtp_buffer_get_payload_type(&rtp) == 96) qInfo() << "from" << GST_OBJECT_NAME(p) << GST_ELEMENT_NAME(GST_PAD_PARENT(p)) << h1 << mid << h2 << (h2 ? QByteArray((char*)d, sz) : QByteArray()) << gst_rtp_buffer_get_ssrc(&rtp) << gst_rtp_buffer_get_extension(&rtp); gst_rtp_buffer_unmap(&rtp);}
                            return GST_PAD_PROBE_OK; }, nullptr, nullptr);
                        g_value_reset(&pv);
                    }
                    gst_iterator_free(pads);
                }
                g_value_reset(&item);
            }
            gst_iterator_free(it);
        }
        const auto seen = [&events](const QString &janus, const QString &type = {}) {
            for (const QJsonObject &event : events)
                if (event.value(QLatin1String("janus")).toString() == janus
                    && (type.isEmpty() || event.value(QLatin1String("type")).toString() == type))
                    return true;
            return false;
        };
        QVERIFY2(test::waitFor([&] { return seen(QStringLiteral("webrtcup")); }, 10000), "no webrtcup");
        qInfo().noquote() << call.publisherConnection()->remoteDescription().value_or(webrtc::SessionDescription{}).sdp;
        for (const auto &e : events) qInfo() << e;
        QVERIFY(test::waitFor([&] { return seen(QStringLiteral("media"), QStringLiteral("audio")); }, 10000));
        QVERIFY(test::waitFor([&] { return seen(QStringLiteral("media"), QStringLiteral("video")); }, 10000));
        test::run(call.leave());
    }
};

VESK_TEST_MAIN(GatewayMediaTest)
#include "tst_gateway_media.moc"

// Time from joining a video room to the gateway's "webrtcup", and from a second participant's
// join to its first decoded picture of the first one, for our media client and for a bare
// webrtcbin publisher (one VP8 layer, no engine of ours), against the real gateway in network
// namespaces of their own. Rounds alternate; medians are printed. Needs root.
//
//   bench_meeting_join [rounds]

#include "bench_wait.h"
#include "gateway_lab.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/gst_runtime.h"
#include "media/vesk_webrtc/media_stream.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstdio>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;

namespace {

// Times two ways of publishing into a video room and prints a line per round, then the medians.
// Each round runs our client in one room and the plain pipeline in another, and both end with the
// same viewer coroutine, so the first-picture figures differ only by publisher. Everything is a
// coroutine on the Qt event loop, and gateway events reach it through flags that are polled. Times
// are milliseconds; a value stays at -1 when its wait timed out or its step was never reached.
struct Sample {
    double webrtcUp = -1;
    double firstFrame = -1;
};

// Waits look at their flags at this interval, so a measured moment can be noticed about 2 ms after
// it happened, equally for both publishers.
constexpr auto pollStep = 2ms;

// The sender is compared because the events of a session can concern more than one of its handles;
// only the connection of the given handle counts.
bool isWebrtcUp(const QJsonObject &event, qint64 handle)
{
    return event.value(QLatin1String("janus")).toString() == QLatin1String("webrtcup")
        && event.value(QLatin1String("sender")).toInteger() == handle;
}

// Our subscriber: from its join to the first decoded picture of `feedDisplay`.
QCoro::Task<double> firstFrame(const test::GatewayLab &lab, qint64 room, const QString &feedDisplay)
{
    auto transport = test::newGatewayTransport(lab.gatewayUrl().toString());
    JanusJoinConfig config;
    config.room = room;
    config.display = QStringLiteral("viewer");
    JanusVideoroomCall viewer(config, transport.get());
    // Becomes null if the stream is destroyed, so the polling condition below can test it without
    // touching a dead object.
    QPointer<webrtc::MediaStream> video;
    QObject::connect(&viewer, &JanusVideoroomCall::remoteStream, &viewer, [&](const JanusRemoteStream &stream) {
        if (stream.isVideo && stream.display == feedDisplay)
            video = stream.stream;
    });
    // This clock starts when the viewer joins, not when the publisher did, so the result leaves
    // out the publisher's own setup.
    QElapsedTimer clock;
    clock.start();
    co_await viewer.join();
    const bool decoded = co_await test::waitUntil(
        [&] { return video && video->firstVideoTrack() && video->firstVideoTrack()->frameCount() > 0; }, 15s, pollStep);
    // Read before leave() so that tearing down the call is not counted. For example, 843200000 ns
    // gives 843.2 ms; a wait that ran out of its 15 s gives -1.
    const double elapsed = decoded ? clock.nsecsElapsed() / 1e6 : -1;
    co_await viewer.leave();
    co_return elapsed;
}

// Our client: join, publish camera and microphone in three layers.
QCoro::Task<Sample> ourRound(const test::GatewayLab &lab, qint64 room)
{
    Sample sample;
    auto transport = test::newGatewayTransport(lab.gatewayUrl().toString());
    JanusJoinConfig config;
    config.room = room;
    config.display = QStringLiteral("ours");
    auto capture = std::make_shared<webrtc::PipelineMediaCapture>(webrtc::PipelineMediaCapture::Sources{
        QStringLiteral("videotestsrc is-live=true pattern=ball"), QStringLiteral("audiotestsrc is-live=true")});
    JanusVideoroomCall call(config, transport.get(), capture);
    bool up = false;
    // Started ahead of join(), so the webrtcup time covers the signalling of the join as well as
    // publishing.
    QElapsedTimer clock;
    clock.start();
    co_await call.join();
    // The session id exists only after join(), so the listener cannot be attached sooner. It has
    // to be in place before publishLocalMedia(), which starts the negotiation that leads to
    // webrtcup; otherwise the event could pass unseen.
    QObject::connect(transport->events(*call.sessionId()), &JanusEventStream::event, &call,
        [&](const QJsonObject &event) { up = up || isWebrtcUp(event, *call.publisherHandle()); });
    co_await call.publishLocalMedia(true);
    if (co_await test::waitUntil([&] { return up; }, 15s, pollStep))
        sample.webrtcUp = clock.nsecsElapsed() / 1e6;
    // Runs while our call is still publishing; leave() has to wait until the viewer is done.
    sample.firstFrame = co_await firstFrame(lab, room, config.display);
    co_await call.leave();
    co_return sample;
}

// A bare webrtcbin publisher: one pipeline as GStreamer's own examples make it, the same
// signalling, no engine of ours.
class BarePublisher {
public:
    // Clears the shared flag first, so callbacks still queued on the application return without
    // using this object. The pipeline must reach the NULL state before its last reference is
    // dropped; it is null if the run never got as far as building it.
    ~BarePublisher()
    {
        *m_alive = false;
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
    }

    QCoro::Task<Sample> run(const test::GatewayLab &lab, qint64 room)
    {
        Sample sample;
        m_transport = test::newGatewayTransport(lab.gatewayUrl().toString());
        QElapsedTimer clock;
        clock.start();
        m_session = co_await m_transport->createSession();
        bool up = false;
        QJsonObject answer;
        // Connected before the handle is attached or anything is sent, so no event of the
        // negotiation is missed. The handler reads m_handle when an event arrives, which is why it
        // can be registered while that is still 0. The answer is also collected here, from
        // whichever event carries a jsep object.
        QObject::connect(
            m_transport->events(m_session), &JanusEventStream::event, m_transport.get(), [&](const QJsonObject &event) {
                up = up || isWebrtcUp(event, m_handle);
                if (event.value(QLatin1String("jsep")).isObject())
                    answer = event.value(QLatin1String("jsep")).toObject();
            });
        m_handle
            = co_await m_transport->attachPlugin(m_session, QStringLiteral("janus.plugin.videoroom"), std::nullopt);
        const QJsonObject join{{QStringLiteral("request"), QStringLiteral("join")},
            {QStringLiteral("ptype"), QStringLiteral("publisher")}, {QStringLiteral("room"), room},
            {QStringLiteral("display"), QStringLiteral("bare")}};
        co_await m_transport->send(m_session, m_handle, join, std::nullopt);

        GError *error = nullptr;
        // The payload numbers in the caps have to match those given to the payloaders, 96 for
        // video and 111 for audio. With keyframe-max-dist=3000 at 30 frames a second, regular key
        // frames may be 100 s apart, far beyond the viewer's 15 s wait, so its first picture
        // cannot count on the regular interval.
        m_pipeline = gst_parse_launch(
            "webrtcbin name=w bundle-policy=max-bundle "
            "videotestsrc is-live=true pattern=ball ! video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert "
            "! "
            "vp8enc deadline=1 cpu-used=8 target-bitrate=1500000 end-usage=cbr keyframe-max-dist=3000 ! "
            "rtpvp8pay pt=96 picture-id-mode=15-bit ! "
            "application/x-rtp,media=video,encoding-name=VP8,payload=96 ! w. "
            "audiotestsrc is-live=true ! audioconvert ! audioresample ! opusenc ! rtpopuspay pt=111 ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! w.",
            &error);
        if (error) {
            std::fprintf(stderr, "bare pipeline: %s\n", error->message);
            g_clear_error(&error);
            co_return sample;
        }
        webrtc::disableUpnpOnIceAgents(m_pipeline);
        GstElement *webrtc = gst_bin_get_by_name(GST_BIN(m_pipeline), "w");
        // Both signals are connected before the pipeline plays, since negotiation can be requested
        // as soon as it starts.
        g_signal_connect(webrtc, "on-negotiation-needed", G_CALLBACK(onNegotiationNeeded), this);
        g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), this);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        co_await test::waitUntil([this] { return m_needsOffer; }, 10s, pollStep);

        GstPromise *promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
        // Blocks this thread until webrtcbin, which works on a thread of its own, has replied. No
        // event loop runs here, so callbacks queued meanwhile are delivered only at the next
        // co_await.
        gst_promise_wait(promise);
        GstWebRTCSessionDescription *offer = nullptr;
        // The structure belongs to the promise, but the offer fetched from it is our own copy. It
        // therefore outlives the unref below and is freed separately once its text has been taken.
        gst_structure_get(
            gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        gst_promise_unref(promise);
        promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, "set-local-description", offer, promise);
        gst_promise_wait(promise);
        gst_promise_unref(promise);
        // This text was made before candidate gathering began, so it holds no candidates; they
        // travel separately through trickle().
        gchar *text = gst_sdp_message_as_text(offer->sdp);
        const QJsonObject jsep{
            {QStringLiteral("type"), QStringLiteral("offer")}, {QStringLiteral("sdp"), QString::fromUtf8(text)}};
        g_free(text);
        gst_webrtc_session_description_free(offer);
        const QJsonObject configure{{QStringLiteral("request"), QStringLiteral("configure")},
            {QStringLiteral("audio"), true}, {QStringLiteral("video"), true}};
        // Set before the loop: with the flag still false, trickle() would append each candidate to
        // the very list being walked instead of sending it.
        m_offerSent = true;
        for (const QJsonObject &candidate : std::as_const(m_pendingCandidates))
            trickle(candidate);
        co_await m_transport->send(m_session, m_handle, configure, std::nullopt, jsep);
        // The answer comes through the event handler above, not from the result of send().
        co_await test::waitUntil([&] { return !answer.isEmpty(); }, 10s, pollStep);
        GstSDPMessage *sdp = nullptr;
        gst_sdp_message_new_from_text(answer.value(QLatin1String("sdp")).toString().toUtf8().constData(), &sdp);
        // Takes ownership of sdp, so freeing the description below frees the message too.
        GstWebRTCSessionDescription *remote = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, "set-remote-description", remote, promise);
        gst_promise_wait(promise);
        gst_promise_unref(promise);
        gst_webrtc_session_description_free(remote);
        gst_object_unref(webrtc);
        if (co_await test::waitUntil([&] { return up; }, 15s, pollStep))
            sample.webrtcUp = clock.nsecsElapsed() / 1e6;
        sample.firstFrame = co_await firstFrame(lab, room, QStringLiteral("bare"));
        // Ends the publisher's session only after the viewer has been timed, as the viewer needs
        // its stream.
        co_await m_transport->destroySession(m_session);
        co_return sample;
    }

private:
    // Called on a GStreamer thread, so it only queues work for the application's thread. That
    // keeps m_needsOffer on one thread and free of locks. The lambda holds its own share of
    // m_alive and can check it even after this object is gone.
    static void onNegotiationNeeded(GstElement *, gpointer data)
    {
        auto *self = static_cast<BarePublisher *>(data);
        QMetaObject::invokeMethod(
            qApp,
            [self, alive = self->m_alive] {
                if (*alive)
                    self->m_needsOffer = true;
            },
            Qt::QueuedConnection);
    }

    static void onIceCandidate(GstElement *, guint index, gchar *text, gpointer data)
    {
        auto *self = static_cast<BarePublisher *>(data);
        // The text is copied into a QString because the signal's string need not outlive the call,
        // while the queued lambda runs later.
        const QJsonObject candidate{
            {QStringLiteral("candidate"), QString::fromUtf8(text)}, {QStringLiteral("sdpMLineIndex"), int(index)}};
        QMetaObject::invokeMethod(
            qApp,
            [self, candidate, alive = self->m_alive] {
                if (*alive)
                    self->trickle(candidate);
            },
            Qt::QueuedConnection);
    }

    // Runs on the application's thread. Candidates that come before the offer is about to go out
    // are kept in order and sent by run().
    void trickle(const QJsonObject &candidate)
    {
        if (!m_offerSent) {
            m_pendingCandidates << candidate;
            return;
        }
        m_transport->trickle(m_session, m_handle, candidate, std::nullopt);
    }

    std::unique_ptr<LongPollHttpTransport> m_transport;
    GstElement *m_pipeline = nullptr;
    qint64 m_session = 0;
    qint64 m_handle = 0;
    bool m_needsOffer = false;
    bool m_offerSent = false;
    QList<QJsonObject> m_pendingCandidates;
    // Shared with the queued callbacks, so the flag outlives the publisher for as long as one of
    // them is pending.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

QCoro::Task<int> runAll(int rounds)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 2;
    // Discards the sound, so no audio device is needed, while sync=true still paces it by the
    // clock.
    webrtc::AudioOutput::instance().setSinkDescription(QStringLiteral("fakesink sync=true"));
    QList<double> oursUp, oursFrame, bareUp, bareFrame;
    for (int round = 0; round < rounds; ++round) {
        // Each measurement gets a room of its own: round 0 uses indexes 0 and 1, round 1 uses 2
        // and 3. No publisher from an earlier measurement can be in the room.
        const Sample ours = co_await ourRound(lab, test::GatewayLab::room(2 * round));
        // Declared inside the loop so that its pipeline is stopped before the next round measures
        // our client.
        BarePublisher bare;
        const Sample plain = co_await bare.run(lab, test::GatewayLab::room(2 * round + 1));
        std::printf(
            "round %d: ours webrtcup %.0f ms, first frame %.0f ms | bare webrtcup %.0f ms, first frame %.0f ms\n",
            round + 1, ours.webrtcUp, ours.firstFrame, plain.webrtcUp, plain.firstFrame);
        oursUp << ours.webrtcUp;
        oursFrame << ours.firstFrame;
        bareUp << plain.webrtcUp;
        bareFrame << plain.firstFrame;
    }
    std::printf("median join -> webrtcup:     ours %.0f ms, bare webrtcbin %.0f ms\n", test::median(oursUp),
        test::median(bareUp));
    std::printf("median join -> first frame:  ours %.0f ms, bare webrtcbin publisher %.0f ms (subscriber: ours)\n",
        test::median(oursFrame), test::median(bareFrame));
    lab.stop();
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QGuiApplication is constructed, which is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vesk.*.debug=false\nvesk.*.info=false"));
    // Text that is not a number converts to 0 and is raised to 1, as is a negative count; with no
    // argument there are 5 rounds.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    int exitCode = 1;
    // Deferred until app.exec() is running, because the coroutine needs the event loop to resume
    // and quit() needs a running loop to end.
    QTimer::singleShot(0, [&] {
        // Values are passed as parameters, not captured, because parameters are kept in the
        // coroutine's frame while the captures would die with this temporary lambda at the first
        // suspension. The exitCode reference stays valid, as main() does not return before exec()
        // does.
        [](int rounds, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await runAll(rounds);
            QCoreApplication::quit();
        }(rounds, exitCode);
    });
    app.exec();
    return exitCode;
}

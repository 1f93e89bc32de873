// The longest stall of the UI thread during the first join of a process: GStreamer's first
// start, the camera and microphone check, the device list, capture start and the gateway join,
// as the meeting holder drives them, against the real gateway in network namespaces of its own.
// A stall counts the time the thread ran or was blocked between two turns of its event loop,
// not the time it waited for a core. Run it once per figure: only a process's first join starts
// GStreamer. Needs root.
//
//   bench_meeting_first_join            the join as the client makes it
//   bench_meeting_first_join --inline   GStreamer and the device list started on the UI thread
//                                       first, for comparison

#include "bench_wait.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "gateway_lab.h"
#include "loop_gaps.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/gst_runtime.h"
#include "media/vesk_webrtc/media_capture.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_worker.h"
#include "media_test_support.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<webrtc::PipelineMediaCapture> testSources()
{
    return std::make_shared<webrtc::PipelineMediaCapture>(webrtc::PipelineMediaCapture::Sources{
        QStringLiteral("videotestsrc is-live=true"), QStringLiteral("audiotestsrc is-live=true")});
}

QCoro::Task<int> run(bool inlineStart)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 1;
    meeting::JanusMeetingMedia media(lab.gatewayUrl().toString(),
        meeting::JanusMeetingMedia::Engine{testSources(), test::testScreenCapture(), std::nullopt, std::nullopt});
    meeting::SystemPermissionGate gate(testSources());
    meeting::WebRtcDeviceEnumerator devices;
    meeting::CallMediaTicket ticket;
    ticket.janusRoomId = test::GatewayLab::room(0);
    ticket.participantUserId = QStringLiteral("first");
    ticket.ttlSeconds = 600;

    test::LoopGaps gaps;
    if (!gaps.readable()) {
        std::fprintf(stderr, "cannot read this thread's scheduling figures\n");
        co_return 1;
    }
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&gaps] { gaps.turn(); });
    QElapsedTimer clock;
    clock.start();
    gaps.turn();
    beat.start();
    if (inlineStart) {
        webrtc::ensureGStreamer();
        webrtc::DeviceMonitor::shared();
    }
    const bool granted = co_await gate.ensure(true, true);
    test::silenceAudioOutput();
    const meeting::MediaDeviceList listed = co_await devices.enumerate();
    const bool connected = co_await media.connect(ticket, true, true);
    // Some pictures out, so capture and encoding are running.
    QElapsedTimer sending;
    sending.start();
    while (sending.elapsed() < 2000)
        co_await QCoro::sleepFor(10ms);
    beat.stop();
    std::printf("first join%s: granted %s, %lld devices listed, connected %s in %lld ms\n",
        inlineStart ? " (GStreamer started on the UI thread)" : "", granted ? "yes" : "no",
        static_cast<long long>(listed.audioInputs.size() + listed.audioOutputs.size() + listed.videoInputs.size()),
        connected ? "yes" : "no", static_cast<long long>(clock.elapsed()));
    std::printf("UI thread: %s\n", qPrintable(gaps.describe()));
    co_await media.leave();
    webrtc::MediaWorker::drain(5000ms);
    lab.stop();
    co_return connected ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool inlineStart = app.arguments().contains(QStringLiteral("--inline"));
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](bool inlineStart, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await run(inlineStart);
            QCoreApplication::quit();
        }(inlineStart, exitCode);
    });
    app.exec();
    return exitCode;
}

// Time from "Join now" on the pre-join page to the first remote picture painted by the meeting
// page (the first frame presented whose scene took a picture from the tile's view), through the
// whole client (container, router, pages, the served holder and the meeting media), against the
// stand-in's call service and the real gateway in network namespaces with a publisher in the
// room; rounds alternate with the media layer's own join to its first decoded picture of the
// same publisher (as bench_meeting_join times it). Medians and their ratio are printed; the goal
// is at most 1.3. Needs root.
//
//   bench_meeting_join_screen [rounds]

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "bench_wait.h"
#include "call_data_rig.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"
#include "media/vesk_webrtc/presentation/video_feed.h"
#include "media_test_support.h"
#include "signed_in_shell.h"
#include "test_main.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

const QString meetingChannel = QStringLiteral("c-meet");

constexpr auto pollStep = 2ms;

QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    return root ? test::findItem(root, name) : nullptr;
}

// The media layer alone: a viewer joins the room and waits for the publisher's first picture.
QCoro::Task<double> layerRound(const test::GatewayLab &lab, qint64 room, const QString &publisher)
{
    auto transport = test::newGatewayTransport(lab.gatewayUrl().toString());
    janus::JanusJoinConfig config;
    config.room = room;
    config.display = QStringLiteral("viewer");
    janus::JanusVideoroomCall viewer(config, transport.get());
    QPointer<webrtc::MediaStream> video;
    QObject::connect(
        &viewer, &janus::JanusVideoroomCall::remoteStream, &viewer, [&](const janus::JanusRemoteStream &stream) {
            if (stream.isVideo && stream.display == publisher)
                video = stream.stream;
        });
    QElapsedTimer clock;
    clock.start();
    co_await viewer.join();
    const bool decoded = co_await test::waitUntil(
        [&] { return video && video->firstVideoTrack() && video->firstVideoTrack()->frameCount() > 0; }, 20s, pollStep);
    const double elapsed = decoded ? clock.nsecsElapsed() / 1e6 : -1;
    co_await viewer.leave();
    co_return elapsed;
}

// The client: the pre-join page's Join now, then the meeting page until it painted a picture of
// the remote feed.
// Where the client's time goes: to the meeting page's first frame, and to the media joined.
struct ScreenSplits {
    double pageFrame = -1;
    double connected = -1;
    double attached = -1; // the tile's view follows the feed's track
    double decoded = -1; // the track has decoded a picture
    int frames = 0; // frames the window presented until the picture was painted
    // The UI thread's own time (running, page faults included), which waiting for a core on a
    // busy machine does not lengthen: to the meeting page's first frame and to the picture.
    double pageFrameCpu = -1;
    double paintedCpu = -1;
};

// This thread's CPU time, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The tile's view's picture sink and the track it shows, when there is one.
struct TileFeed {
    QVideoSink *sink = nullptr;
    webrtc::MediaStreamTrack *track = nullptr;
};

TileFeed tileFeed(QQuickItem *tile)
{
    QObject *view = tile ? tile->property("view").value<QObject *>() : nullptr;
    auto *feed = view ? view->findChild<webrtc::VideoFeed *>() : nullptr;
    if (!feed || !feed->hasVideo())
        return {};
    return {feed->videoSink(), feed->stream() ? feed->stream()->firstVideoTrack() : nullptr};
}

QCoro::Task<double> screenRound(RootApplication &root, QQuickWindow *window, ScreenSplits *splits = nullptr)
{
    root.router().go(QStringLiteral("/meeting/%1/prejoin").arg(meetingChannel));
    if (!co_await test::waitUntil(
            [&] { return itemNamed(window->contentItem(), QStringLiteral("PrejoinPage")); }, 20s, pollStep)) {
        std::fprintf(stderr, "the pre-join page did not show\n");
        co_return -1.0;
    }
    QQuickItem *prejoin = itemNamed(window->contentItem(), QStringLiteral("PrejoinPage"));
    bool painted = false;
    bool pictureSynced = false;
    double cpuAtStart = 0;
    QElapsedTimer clock;
    ScreenSplits seen;
    // Found once, then read: walking the whole scene at every poll and frame would load the UI
    // thread that is being measured.
    QPointer<QQuickItem> page;
    QPointer<QQuickItem> tile;
    // A picture is painted by the first frame whose scene took it from the view's sink.
    const QMetaObject::Connection syncs = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            const TileFeed feed = tileFeed(tile);
            pictureSynced = pictureSynced || (feed.sink && feed.sink->videoFrame().isValid());
        },
        Qt::DirectConnection);
    const QMetaObject::Connection frames = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!painted)
                ++seen.frames;
            if (!painted && pictureSynced)
                seen.paintedCpu = threadCpuMs() - cpuAtStart;
            painted = painted || pictureSynced;
            if (seen.pageFrame < 0 && page) {
                seen.pageFrame = clock.nsecsElapsed() / 1e6;
                seen.pageFrameCpu = threadCpuMs() - cpuAtStart;
            }
        },
        Qt::DirectConnection);
    cpuAtStart = threadCpuMs();
    clock.start();
    QMetaObject::invokeMethod(prejoin, "joinNow");
    const bool shown = co_await test::waitUntil(
        [&] {
            if (!page)
                page = itemNamed(window->contentItem(), QStringLiteral("InMeetingPage"));
            if (page && !tile)
                tile = itemNamed(page, QStringLiteral("meeting-tile-video"));
            const TileFeed feed = tileFeed(tile);
            if (seen.attached < 0 && feed.sink)
                seen.attached = clock.nsecsElapsed() / 1e6;
            if (seen.decoded < 0 && feed.track && feed.track->frameCount() > 0)
                seen.decoded = clock.nsecsElapsed() / 1e6;
            auto *cubit
                = page ? qobject_cast<meeting::MeetingCubit *>(page->property("cubit").value<QObject *>()) : nullptr;
            if (seen.connected < 0 && cubit && cubit->state().connection == meeting::MeetingConnection::connected)
                seen.connected = clock.nsecsElapsed() / 1e6;
            return painted;
        },
        30s, pollStep);
    const double elapsed = shown ? clock.nsecsElapsed() / 1e6 : -1;
    if (splits)
        *splits = seen;
    if (!shown) {
        QQuickItem *feed = itemNamed(window->contentItem(), QStringLiteral("meeting-tile-video"));
        std::fprintf(stderr, "no picture painted: meeting page %s, feed %s, view %s\n",
            itemNamed(window->contentItem(), QStringLiteral("InMeetingPage")) ? "shown" : "absent",
            feed ? "listed" : "absent", feed && feed->property("view").value<QObject *>() ? "loaded" : "absent");
    }
    QObject::disconnect(frames);
    QObject::disconnect(syncs);
    // Leaving the page closes its holder, which leaves the call.
    root.router().go(QStringLiteral("/chat"));
    co_await QCoro::sleepFor(1500ms);
    co_return elapsed;
}

QCoro::Task<int> runAll(int rounds)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 1;
    qputenv("VESK_MEDIA_GATEWAY_URL", lab.gatewayUrl().toString().toUtf8());
    test::CallDataRig rig;

    // Bo publishes test pictures in the meeting's call.
    const std::optional<meeting::CallMediaTicket> ticket
        = co_await test::startedCallTicket(rig.api("u-bo"), meetingChannel);
    if (!ticket) {
        std::fprintf(stderr, "the stand-in gave Bo no ticket\n");
        co_return 1;
    }
    test::silenceAudioOutput();
    meeting::JanusMeetingMedia publisher(lab.gatewayUrl().toString(),
        meeting::JanusMeetingMedia::Engine{
            std::make_shared<webrtc::PipelineMediaCapture>(webrtc::PipelineMediaCapture::Sources{
                QStringLiteral("videotestsrc is-live=true pattern=ball"), QStringLiteral("audiotestsrc is-live=true")}),
            test::testScreenCapture(), std::nullopt, std::nullopt});
    if (!co_await publisher.connect(*ticket, true, true)) {
        std::fprintf(stderr, "Bo could not publish\n");
        co_return 1;
    }

    QTemporaryDir folder;
    SignedInShell shell = openSignedInShell(rig.service, rig.identity, folder.path(), QStringLiteral("u-ada"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        co_return 1;
    }
    window->resize(1280, 800);
    window->show();

    // One of each first: the first join of a process starts GStreamer and the module.
    co_await screenRound(*shell.root, window);
    co_await layerRound(lab, ticket->janusRoomId, ticket->participantUserId);
    QList<double> screen;
    QList<double> layer;
    QList<double> pageFrames;
    QList<double> connections;
    QList<double> attachments;
    QList<double> decodings;
    QList<double> pageCpu;
    QList<double> paintedCpu;
    for (int round = 0; round < rounds; ++round) {
        ScreenSplits splits;
        screen << co_await screenRound(*shell.root, window, &splits);
        layer << co_await layerRound(lab, ticket->janusRoomId, ticket->participantUserId);
        pageFrames << splits.pageFrame;
        connections << splits.connected;
        attachments << splits.attached;
        decodings << splits.decoded;
        pageCpu << splits.pageFrameCpu;
        paintedCpu << splits.paintedCpu;
        std::printf(
            "round %d: Join now -> painted %.0f ms (meeting page frame %.0f, media joined %.0f, view attached "
            "%.0f, decoded %.0f, %d frames; UI thread busy %.0f ms to the page frame, %.0f ms to the picture), media "
            "layer join -> decoded %.0f ms\n",
            round + 1, screen.last(), splits.pageFrame, splits.connected, splits.attached, splits.decoded,
            splits.frames, splits.pageFrameCpu, splits.paintedCpu, layer.last());
    }
    std::printf("median splits: meeting page frame %.0f ms, media joined %.0f ms, view attached %.0f ms, decoded "
                "%.0f ms\n",
        test::median(pageFrames), test::median(connections), test::median(attachments), test::median(decodings));
    std::printf("median UI thread busy: %.0f ms to the meeting page frame, %.0f ms to the picture\n",
        test::median(pageCpu), test::median(paintedCpu));
    const double screenMedian = test::median(screen);
    const double layerMedian = test::median(layer);
    std::printf("median: Join now -> first remote picture painted %.0f ms; media layer's own join -> first decoded "
                "picture %.0f ms; ratio %.2f (goal at most 1.3)\n",
        screenMedian, layerMedian, layerMedian > 0 ? screenMedian / layerMedian : -1.0);
    co_await publisher.leave();
    AppScope::instance().install(nullptr);
    shell.root.reset();
    shell.container.reset();
    lab.stop();
    co_return screenMedian > 0 && layerMedian > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    test::prepareTestProcess();
    QGuiApplication app(argc, argv);
    test::prepareApplication();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](int rounds, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await runAll(rounds);
            QCoreApplication::quit();
        }(rounds, exitCode);
    });
    app.exec();
    return exitCode;
}

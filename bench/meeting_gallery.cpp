// Nine remote camera feeds in the meeting gallery: pictures painted per feed per second and the
// client's CPU over a measured span, against the same feeds decoded by the client's media layer
// alone, without views, in the same run. The publishers run in child processes (this program
// with --publish), so their encoding is not counted; the gateway runs in network namespaces of
// its own. Goal: each feed painted at the rate it is decoded, CPU at most twice the floor.
// Needs root and a display (Xvfb):
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_meeting_gallery [seconds]

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "bench_wait.h"
#include "call_data_rig.h"
#include "core/platform/termination_signal.h"
#include "design/theme/fluent_theme.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"
#include "media/vesk_webrtc/presentation/video_feed.h"
#include "media/vesk_webrtc/presentation/video_frame_clock.h"
#include "media_test_support.h"
#include "signed_in_shell.h"
#include "test_main.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

const QString meetingChannel = QStringLiteral("c-meet");
constexpr int feedCount = 9;
constexpr QSize publishedSize(640, 360);
constexpr int publishedRate = 15;

constexpr auto pollStep = 20ms;

// CPU time of this process (all its threads), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// --- The publishers (child process) ------------------------------------------------------------

QCoro::Task<> publishAll(QString gateway, qint64 room, QStringList users,
    std::vector<std::unique_ptr<janus::LongPollHttpTransport>> &transports,
    std::vector<std::unique_ptr<janus::JanusVideoroomCall>> &calls)
{
    test::silenceAudioOutput();
    int published = 0;
    for (const QString &user : users) {
        // A busy machine may time a join out: each publisher has three tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            transports.push_back(test::newGatewayTransport(gateway));
            janus::JanusJoinConfig config;
            config.room = room;
            config.display = user;
            calls.push_back(std::make_unique<janus::JanusVideoroomCall>(
                config, transports.back().get(), test::testSourceCapture(publishedSize, publishedRate)));
            janus::JanusVideoroomCall *call = calls.back().get();
            call->setReceivesOthers(false);
            std::optional<QString> failed;
            try {
                co_await call->join();
                co_await call->publishLocalMedia(true, true);
            } catch (const std::exception &failure) {
                failed = QString::fromUtf8(failure.what());
            }
            if (!failed) {
                ++published;
                break;
            }
            std::fprintf(stderr, "publisher %s: %s\n", qPrintable(user), qPrintable(*failed));
            co_await call->leave();
        }
    }
    std::printf("published %d\n", published);
    std::fflush(stdout);
}

int publish(const QStringList &arguments)
{
    // --publish <gateway> <room> <user>...
    std::vector<std::unique_ptr<janus::LongPollHttpTransport>> transports;
    std::vector<std::unique_ptr<janus::JanusVideoroomCall>> calls;
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, qApp, &QCoreApplication::quit);
    QTimer::singleShot(
        0, [&] { publishAll(arguments.at(0), arguments.at(1).toLongLong(), arguments.mid(2), transports, calls); });
    return qApp->exec();
}

// --- The client --------------------------------------------------------------------------------

struct FeedFigures {
    QString user;
    qint64 decoded = 0; // pictures decoded during the span
    qint64 painted = 0; // pictures shown in a frame the window presented
    qint64 dropped = 0; // pictures the view dropped unseen (too many waited for the window)
};

struct SpanFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 presented = 0; // frames the window presented during the span
    qint64 clockTicks = 0; // ticks of the views' frame clock that handed pictures over
    QList<FeedFigures> feeds;
};

// One shown feed: counts the pictures a presented frame took from its view's sink. A picture is
// taken when the window synchronises its scene after the picture reached the sink (the UI
// thread waits meanwhile), and painted when that frame is presented: a picture replaced before
// any synchronisation counts for nothing.
struct WatchedView {
    QString user;
    QPointer<webrtc::MediaStreamTrack> track;
    QPointer<webrtc::VideoFeed> feed;
    std::shared_ptr<std::atomic<bool>> fresh = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> taken = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<qint64>> painted = std::make_shared<std::atomic<qint64>>(0);
};

void collectTiles(QQuickItem *item, QList<QQuickItem *> &tiles)
{
    if (item->objectName() == QLatin1String("meeting-tile-video"))
        tiles << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTiles(child, tiles);
}

// The media layer alone: a viewer subscribes to every feed and decodes it; nothing shows it.
QCoro::Task<SpanFigures> floorSpan(QString gateway, qint64 room, QStringList users, std::chrono::seconds span)
{
    SpanFigures figures;
    auto transport = test::newGatewayTransport(gateway);
    janus::JanusJoinConfig config;
    config.room = room;
    config.display = QStringLiteral("u-viewer");
    janus::JanusVideoroomCall viewer(config, transport.get());
    QHash<QString, QPointer<webrtc::MediaStream>> videos;
    QObject::connect(
        &viewer, &janus::JanusVideoroomCall::remoteStream, &viewer, [&](const janus::JanusRemoteStream &stream) {
            if (stream.isVideo && !stream.isScreen)
                videos.insert(stream.display, stream.stream);
        });
    co_await viewer.join();
    // The layer the client asks for in a meeting of this many people (the member and the feeds).
    co_await viewer.setPreferredSubstream(meeting::JanusMeetingMedia::substreamFor(feedCount + 1));
    const auto decodingAll = [&] {
        int decoding = 0;
        for (const auto &stream : std::as_const(videos))
            decoding += stream && stream->firstVideoTrack() && stream->firstVideoTrack()->frameCount() > 0 ? 1 : 0;
        return decoding == feedCount;
    };
    if (!co_await test::waitUntil(decodingAll, 60s, pollStep)) {
        QStringList missing;
        for (const QString &user : std::as_const(users))
            if (!videos.contains(user))
                missing << user;
        std::fprintf(stderr, "the media layer alone decodes %d of %d feeds (missing: %s); measuring those\n",
            int(videos.size()), feedCount, qPrintable(missing.join(QLatin1Char(' '))));
    }
    if (videos.isEmpty()) {
        co_await viewer.leave();
        co_return figures;
    }
    co_await QCoro::sleepFor(3s); // past the first key frames and layer switches
    QHash<QString, qint64> before;
    for (auto it = videos.cbegin(); it != videos.cend(); ++it) {
        const webrtc::MediaStreamTrack *track = it.value() ? it.value()->firstVideoTrack() : nullptr;
        before.insert(it.key(), track ? qint64(track->frameCount()) : 0);
    }
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    co_await QCoro::sleepFor(span);
    figures.cpuSeconds = processCpuSeconds() - cpuBefore;
    figures.seconds = double(clock.nsecsElapsed()) / 1e9;
    for (auto it = videos.cbegin(); it != videos.cend(); ++it) {
        const webrtc::MediaStreamTrack *track = it.value() ? it.value()->firstVideoTrack() : nullptr;
        figures.feeds << FeedFigures{it.key(), track ? qint64(track->frameCount()) - before.value(it.key()) : 0, 0};
    }
    co_await viewer.leave();
    co_return figures;
}

// The whole client: the meeting page's gallery shows every feed in a tile.
QCoro::Task<SpanFigures> gallerySpan(RootApplication &root, QQuickWindow *window, std::chrono::seconds span)
{
    SpanFigures figures;
    root.router().go(QStringLiteral("/meeting/%1/prejoin").arg(meetingChannel));
    QQuickItem *prejoin = nullptr;
    if (!co_await test::waitUntil(
            [&] { return (prejoin = test::findItem(window->contentItem(), QStringLiteral("PrejoinPage"))); }, 20s,
            pollStep)) {
        std::fprintf(stderr, "the pre-join page did not show\n");
        co_return figures;
    }
    QMetaObject::invokeMethod(prejoin, "joinNow");
    QList<WatchedView> views;
    const auto showingAll = [&] {
        QList<QQuickItem *> tiles;
        collectTiles(window->contentItem(), tiles);
        int showing = 0;
        for (QQuickItem *tile : std::as_const(tiles)) {
            QObject *view = tile->property("view").value<QObject *>();
            showing += tile->isVisible() && view && view->property("hasVideo").toBool() ? 1 : 0;
        }
        return showing >= feedCount;
    };
    if (!co_await test::waitUntil(showingAll, 60s, pollStep))
        std::fprintf(stderr, "the gallery does not show %d feeds; measuring those it shows\n", feedCount);
    co_await QCoro::sleepFor(3s);
    QList<QQuickItem *> tiles;
    collectTiles(window->contentItem(), tiles);
    QList<QMetaObject::Connection> connections;
    for (QQuickItem *tile : std::as_const(tiles)) {
        QObject *view = tile->property("view").value<QObject *>();
        auto *feed = view ? view->findChild<webrtc::VideoFeed *>() : nullptr;
        QVideoSink *sink = feed ? feed->videoSink() : nullptr;
        webrtc::MediaStream *stream = feed ? feed->stream() : nullptr;
        if (!tile->isVisible() || !sink || !stream || !stream->firstVideoTrack())
            continue;
        WatchedView watched;
        watched.track = stream->firstVideoTrack();
        watched.feed = feed;
        // The tile that holds the view knows whose it is.
        for (QQuickItem *holder = tile; holder && watched.user.isEmpty(); holder = holder->parentItem())
            watched.user = holder->property("userId").toString();
        connections << QObject::connect(
            sink, &QVideoSink::videoFrameChanged, sink, [fresh = watched.fresh] { fresh->store(true); });
        views << watched;
    }
    // A frame takes the pictures that reached the views before it synchronised; presenting it
    // paints them.
    auto presented = std::make_shared<std::atomic<qint64>>(0);
    connections << QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [views] {
            for (const WatchedView &view : views) {
                if (view.fresh->exchange(false))
                    view.taken->store(true);
            }
        },
        Qt::DirectConnection);
    connections << QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [views, presented] {
            presented->fetch_add(1);
            for (const WatchedView &view : views) {
                if (view.taken->exchange(false))
                    view.painted->fetch_add(1);
            }
        },
        Qt::DirectConnection);
    QList<qint64> decodedBefore;
    QList<qint64> droppedBefore;
    for (const WatchedView &view : std::as_const(views)) {
        decodedBefore << (view.track ? qint64(view.track->frameCount()) : 0);
        droppedBefore << (view.feed ? view.feed->droppedPictures() : 0);
    }
    const int ticksBefore = webrtc::VideoFrameClock::instance().presentingTicks();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    co_await QCoro::sleepFor(span);
    figures.cpuSeconds = processCpuSeconds() - cpuBefore;
    figures.seconds = double(clock.nsecsElapsed()) / 1e9;
    figures.clockTicks = webrtc::VideoFrameClock::instance().presentingTicks() - ticksBefore;
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        QObject::disconnect(connection);
    figures.presented = presented->load();
    for (qsizetype index = 0; index < views.size(); ++index) {
        const WatchedView &view = views.at(index);
        figures.feeds << FeedFigures{view.user.isEmpty() ? QStringLiteral("tile %1").arg(index + 1) : view.user,
            view.track ? qint64(view.track->frameCount()) - decodedBefore.at(index) : 0, view.painted->load(),
            view.feed ? view.feed->droppedPictures() - droppedBefore.at(index) : 0};
    }
    // VESK_GALLERY_SCREENSHOTS=<folder>: the gallery as measured, light and dark, to look at.
    const QString screenshots = qEnvironmentVariable("VESK_GALLERY_SCREENSHOTS");
    if (!screenshots.isEmpty()) {
        for (const bool dark : {false, true}) {
            FluentTheme::instance().setSystemDark(dark);
            co_await QCoro::sleepFor(1s); // new pictures after the change
            window->grabWindow().save(QStringLiteral("%1/gallery-%2.png")
                                          .arg(screenshots, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        FluentTheme::instance().setSystemDark(false);
    }
    // Leaving the page closes its holder, which leaves the call.
    root.router().go(QStringLiteral("/chat"));
    co_await QCoro::sleepFor(1500ms);
    co_return figures;
}

void printSpan(const char *title, const SpanFigures &figures, bool painted)
{
    std::printf("%s: %d feeds, %.1f s, CPU %.2f s (%.0f%% of one core)\n", title, int(figures.feeds.size()),
        figures.seconds, figures.cpuSeconds, 100 * figures.cpuSeconds / std::max(0.001, figures.seconds));
    if (painted)
        std::printf("  the window presented %.1f frames/s; the views' clock handed pictures over %.1f times/s\n",
            double(figures.presented) / figures.seconds, double(figures.clockTicks) / figures.seconds);
    for (const FeedFigures &feed : figures.feeds) {
        if (painted)
            std::printf("  %-12s decoded %5.1f/s painted %5.1f/s (dropped unseen %lld)\n", qPrintable(feed.user),
                double(feed.decoded) / figures.seconds, double(feed.painted) / figures.seconds,
                static_cast<long long>(feed.dropped));
        else
            std::printf("  %-12s decoded %5.1f/s\n", qPrintable(feed.user), double(feed.decoded) / figures.seconds);
    }
}

QCoro::Task<int> runAll(std::chrono::seconds span)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 1;
    const QString gateway = lab.gatewayUrl().toString();
    qputenv("VESK_MEDIA_GATEWAY_URL", gateway.toUtf8());
    test::CallDataRig rig;

    // Bo starts the meeting's call; nine publishers (of other processes), Bo among them, join its room.
    const std::optional<meeting::CallMediaTicket> ticket
        = co_await test::startedCallTicket(rig.api("u-bo"), meetingChannel);
    if (!ticket) {
        std::fprintf(stderr, "the stand-in gave no ticket\n");
        co_return 1;
    }
    // Bo is in the call's roster, so the gallery gives him a tile: he publishes the first feed,
    // else a tile without a picture would push the ninth feed to the gallery's second page.
    QStringList users{QStringLiteral("u-bo")};
    for (int index = 1; index < feedCount; ++index)
        users << QStringLiteral("u-feed%1").arg(index);
    // Three publishers per process: each holds a long poll, and Qt keeps six connections to one
    // host per process.
    std::vector<std::unique_ptr<QProcess>> publishers;
    for (qsizetype first = 0; first < users.size(); first += 3) {
        publishers.push_back(std::make_unique<QProcess>());
        publishers.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        publishers.back()->start(QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--publish"), gateway, QString::number(ticket->janusRoomId)}
                + users.mid(first, 3));
    }
    const auto stopPublishers = [&publishers] {
        for (const auto &process : publishers) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished();
        }
    };
    int published = 0;
    for (const auto &process : publishers) {
        QProcess *each = process.get();
        const bool answered = co_await test::waitUntil(
            [each] {
                each->waitForReadyRead(0);
                return each->canReadLine() || each->state() == QProcess::NotRunning;
            },
            120s, pollStep);
        const QByteArray line = answered ? each->readLine().trimmed() : QByteArray();
        if (line.startsWith("published "))
            published += line.mid(10).toInt();
    }
    if (published != feedCount) {
        std::fprintf(stderr, "only %d of %d publishers started\n", published, feedCount);
        stopPublishers();
        co_return 1;
    }

    test::silenceAudioOutput();
    const SpanFigures floor = co_await floorSpan(gateway, ticket->janusRoomId, users, span);

    QTemporaryDir folder;
    SignedInShell shell = openSignedInShell(rig.service, rig.identity, folder.path(), QStringLiteral("u-ada"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    SpanFigures gallery;
    if (window) {
        window->resize(1280, 800);
        window->show();
        gallery = co_await gallerySpan(*shell.root, window, span);
    } else {
        std::fprintf(stderr, "the window did not load\n");
    }

    std::printf("%d feeds of %dx%d at %d/s, three layers each; Qt Quick on %s (%s), a %s build\n", feedCount,
        publishedSize.width(), publishedSize.height(), publishedRate, qPrintable(QGuiApplication::platformName()),
        window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software"
                                                                                               : "hardware path",
        VESK_BUILD_TYPE);
    printSpan("floor, the media layer decoding without views", floor, false);
    printSpan("gallery, the whole client", gallery, true);
    const double floorCpu = floor.seconds > 0 ? floor.cpuSeconds / floor.seconds : 0;
    const double galleryCpu = gallery.seconds > 0 ? gallery.cpuSeconds / gallery.seconds : 0;
    double worstShare = -1;
    for (const FeedFigures &feed : std::as_const(gallery.feeds))
        if (feed.decoded > 0)
            worstShare = worstShare < 0 ? double(feed.painted) / double(feed.decoded)
                                        : std::min(worstShare, double(feed.painted) / double(feed.decoded));
    std::printf("CPU ratio gallery/floor %.2f (goal at most 2); the slowest feed painted %.0f%% of its decoded "
                "pictures (goal 100%%)\n",
        floorCpu > 0 ? galleryCpu / floorCpu : -1.0, 100 * worstShare);

    stopPublishers();
    AppScope::instance().install(nullptr);
    shell.root.reset();
    shell.container.reset();
    lab.stop();
    co_return floor.feeds.size() == feedCount &&gallery.feeds.size() == feedCount ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    if (arguments.value(0) == QLatin1String("--publish")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("vesk.*.debug=false\nvesk.*.info=false"));
        return arguments.size() > 3 ? publish(arguments.mid(1)) : 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_meeting_gallery runs on a display: xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    test::prepareTestProcess();
    QGuiApplication app(argc, argv);
    test::prepareApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("vesk.*.debug=false\nvesk.*.info=false"));
    const std::chrono::seconds span(arguments.isEmpty() ? 30 : std::max(5, arguments.first().toInt()));
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](std::chrono::seconds span, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await runAll(span);
            QCoreApplication::quit();
        }(span, exitCode);
    });
    app.exec();
    return exitCode;
}

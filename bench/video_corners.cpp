// What rounding the video's corners costs the painting: nine views of live test cameras (the
// gallery of nine), drawn by the window for a few seconds with square corners, then with the
// tiles' radius of 14, in alternating rounds. Each round gives the window's frames per second
// and the process's processor time per second of wall time. Offscreen it measures the software
// painter; under a display with OpenGL (xvfb-run, QT_QPA_PLATFORM=xcb) the hardware path.
//
//   bench_video_corners [rounds] [seconds]    (3 rounds of 5 s each by default)

#include "await.h"
#include "media/vesk_webrtc/media_capture.h"
#include "media/vesk_webrtc/media_stream.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace vesk;

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double framesPerSecond = 0;
    double processorShare = 0;
};

// Lets the window draw for `seconds` with every view at `radius`.
Figures measure(QQuickWindow &view, const std::vector<QQuickItem *> &views, int radius, int seconds)
{
    for (QQuickItem *item : views)
        item->setProperty("radius", radius);
    // Settle first: the views' first pictures at the new radius.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    int frames = 0;
    const auto counting = QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const double processor = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    return {frames / elapsed, (processorSeconds() - processor) / elapsed};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    std::vector<std::unique_ptr<webrtc::MediaStream>> cameras;
    for (int i = 0; i < 9; ++i) {
        webrtc::MediaConstraints constraints;
        constraints.video = webrtc::VideoConstraints{640, 360, 30, std::nullopt};
        webrtc::PipelineMediaCapture source({QStringLiteral("videotestsrc is-live=true pattern=ball"), QString()});
        cameras.emplace_back(test::await(source.getUserMedia(constraints)));
    }

    QQmlEngine engine;
    QQuickWindow view;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vesk/WebRtc/VideoView.qml")));
    if (component.status() != QQmlComponent::Ready) {
        std::fprintf(stderr, "VideoView: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    std::vector<QQuickItem *> views;
    for (const auto &camera : cameras) {
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("stream"), QVariant::fromValue(camera.get())}, {QStringLiteral("contain"), false}}));
        const int at = int(views.size());
        item->setSize({400, 225});
        item->setPosition({8.0 + (at % 3) * 408, 8.0 + (at / 3) * 233});
        item->setParentItem(view.contentItem());
        views.push_back(item);
    }
    view.resize(1232, 707);
    view.show();
    const bool hardware = views.front()->property("hardware").toBool();
    std::printf(
        "nine views of 400x225, %s path, %d rounds of %d s\n", hardware ? "hardware" : "software", rounds, seconds);
    for (int round = 1; round <= rounds; ++round) {
        for (const int radius : {0, 14}) {
            const Figures figures = measure(view, views, radius, seconds);
            std::printf("round %d, radius %2d: %5.1f frames/s, processor %5.1f %%\n", round, radius,
                figures.framesPerSecond, figures.processorShare * 100);
            std::fflush(stdout);
        }
    }
    for (QQuickItem *item : views)
        delete item;
    return 0;
}

// The longest stall of the UI thread while the member leaves a call that receives nine others,
// against the real gateway in network namespaces of its own: from the leave until the call object
// is gone. A stall counts the time the thread ran or was blocked between two turns of its event
// loop, not the time it waited for a core (the nine other participants keep hundreds of threads
// busy in this process). The client aims at under 50 ms. Needs root.
//
//   bench_meeting_leave [rounds]    (3 by default, one figure per round)

#include "bench_wait.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "loop_gaps.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media_test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

struct Publisher {
    std::unique_ptr<janus::LongPollHttpTransport> transport;
    std::unique_ptr<janus::JanusVideoroomCall> call;
};

// Qt keeps at most six connections per host, and each long poll holds one: every other publisher
// reaches the gateway under its IPv4-mapped IPv6 spelling, another host to Qt.
QString spelling(const QUrl &gateway, bool other)
{
    QUrl url = gateway;
    if (other)
        url.setHost(QStringLiteral("::ffff:") + url.host());
    return url.toString();
}

// A publisher of small test pictures and a tone that receives nobody.
QCoro::Task<Publisher> publisherIn(QUrl gateway, qint64 room, int index)
{
    Publisher publisher;
    publisher.transport = test::newGatewayTransport(spelling(gateway, index % 2 == 0));
    janus::JanusJoinConfig join;
    join.room = room;
    join.display = QStringLiteral("p%1").arg(index);
    publisher.call = std::make_unique<janus::JanusVideoroomCall>(
        join, publisher.transport.get(), test::testSourceCapture(QSize(160, 96), 10));
    publisher.call->setReceivesOthers(false);
    co_await publisher.call->join();
    co_await publisher.call->publishLocalMedia(true);
    co_return publisher;
}

// Waits in the event loop (a wait that sleeps between its looks would be a gap) until `done`.
void spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop turn;
        QTimer::singleShot(10, &turn, &QEventLoop::quit);
        turn.exec();
    }
}

QCoro::Task<bool> round(const QUrl &gateway, qint64 room)
{
    std::vector<Publisher> others;
    QSet<qint64> feeds;
    for (int index = 0; index < 9; ++index) {
        others.push_back(co_await publisherIn(gateway, room, index));
        feeds.insert(*others.back().call->ownFeedId());
    }
    meeting::JanusMeetingMedia media(gateway.toString(),
        meeting::JanusMeetingMedia::Engine{
            test::testSourceCapture(QSize(320, 180), 10), test::testScreenCapture(), std::nullopt, std::nullopt});
    QHash<qint64, QPointer<webrtc::MediaStream>> received;
    QObject::connect(&media, &meeting::MeetingMedia::remotes, &media, [&received](const meeting::RemoteMedia &remote) {
        if (remote.stream && remote.stream->firstVideoTrack())
            received.insert(remote.feed, remote.stream);
    });
    meeting::CallMediaTicket ticket;
    ticket.janusRoomId = room;
    ticket.participantUserId = QStringLiteral("me");
    ticket.ttlSeconds = 600;
    if (!co_await media.connect(ticket, true, true)) {
        std::fprintf(stderr, "the join failed\n");
        co_return false;
    }
    const auto allShowing = [&] {
        int showing = 0;
        for (qint64 feed : std::as_const(feeds)) {
            const QPointer<webrtc::MediaStream> stream = received.value(feed);
            showing += stream && stream->firstVideoTrack()->frameCount() >= 2 ? 1 : 0;
        }
        return showing == feeds.size();
    };
    spinUntil(allShowing, 60000);
    if (!allShowing()) {
        std::fprintf(stderr, "not every participant was received\n");
        co_return false;
    }

    // A timer that fires as often as it can records the longest gap between two turns of the UI
    // thread's event loop, from the leave until the call is gone.
    test::LoopGaps gaps;
    if (!gaps.readable()) {
        std::fprintf(stderr, "cannot read this thread's scheduling figures\n");
        co_return false;
    }
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&gaps] { gaps.turn(); });
    QPointer<janus::JanusVideoroomCall> call = media.call();
    QElapsedTimer clock;
    clock.start();
    gaps.turn();
    beat.start();
    co_await media.leave();
    spinUntil([&] { return call.isNull(); }, 15000);
    beat.stop();
    std::printf("leave of a nine-subscriber call: %s in %lld ms; UI thread: %s\n", call.isNull() ? "gone" : "NOT gone",
        static_cast<long long>(clock.elapsed()), qPrintable(gaps.describe()));
    for (Publisher &publisher : others)
        co_await publisher.call->leave();
    co_return call.isNull();
}

QCoro::Task<int> run(int rounds)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 1;
    test::silenceAudioOutput();
    bool ok = true;
    for (int index = 0; index < rounds && ok; ++index)
        ok = co_await round(lab.gatewayUrl(), test::GatewayLab::room(index % test::GatewayLab::roomCount));
    lab.stop();
    co_return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](int rounds, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await run(rounds);
            QCoreApplication::quit();
        }(rounds, exitCode);
    });
    app.exec();
    return exitCode;
}

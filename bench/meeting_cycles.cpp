// Joining and leaving a meeting again and again through the meeting media facade, against the
// real gateway in network namespaces of its own, with one other participant publishing in the
// room: resident memory, threads and open descriptors after the last leave against after the
// first. Each cycle joins with camera and microphone and waits for the other's first decoded
// picture before it leaves. Needs root.
//
// With --holder each cycle goes through a meeting state holder over the call service's stand-in
// instead: a new holder joins the call (service join, ticket, media), sees the other member, who
// stays in the call throughout, then leaves and closes.
//
//   bench_meeting_cycles [cycles] [--holder]

#include "bench_wait.h"
#include "call_data_rig.h"
#include "core/api/http_client.h"
#include "core/platform/memory_arenas.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "gateway_lab.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media/vesk_webrtc/audio_output.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_worker.h"
#include "media_test_support.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

// A snapshot of what the process holds; two of them are subtracted in report(). The memory figure
// is the kernel's kB value divided by 1024.
struct Resources {
    double residentMb = 0;
    int threads = 0;
    int descriptors = 0;
};

Resources measure()
{
    // The drain comes first so that work still queued on the media worker is not mistaken for
    // something a leave kept. It can block this thread for up to 30 s; on a timeout the figures
    // are taken anyway, after a warning.
    if (!webrtc::MediaWorker::drain(30s))
        qWarning("the media worker is still busy after 30 s: the figures below include its work");
    // Threads and descriptors as the media tests count them (the HTTP client's connections left out).
    const test::ProcessResources held = test::processResources();
    Resources resources;
    resources.threads = held.threads;
    resources.descriptors = held.descriptors;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // A line such as "VmRSS:   51200 kB" loses its first six characters, is trimmed to "51200
        // kB" and split, so 51200 / 1024 gives 50.0. If the file cannot be opened, the value stays
        // 0.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                resources.residentMb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return resources;
}

constexpr auto pollStep = 10ms;

// The process settles a little after a leave (GStreamer's threads end, the worker finishes):
// the figures are taken once they stop falling, or after a few seconds.
QCoro::Task<Resources> settled()
{
    Resources last = measure();
    // Thirty rounds of 200 ms make about 6 s at most, plus the time measure() itself takes.
    for (int round = 0; round < 30; ++round) {
        co_await QCoro::sleepFor(200ms);
        const Resources now = measure();
        // Settled means two samples in a row with equal threads and descriptors, and not before
        // the fifth round, so about 1 s passes at the least. Resident memory is not compared,
        // since it may keep moving by small amounts.
        if (now.threads == last.threads && now.descriptors == last.descriptors && round >= 4)
            co_return now;
        last = now;
    }
    co_return last;
}

// One join and leave on a media object that the caller keeps between cycles. The result is true
// only if the join succeeded and the stream of the given feed decoded three pictures within 20 s.
QCoro::Task<bool> cycle(meeting::JanusMeetingMedia &media, const meeting::CallMediaTicket &ticket, qint64 feed)
{
    QPointer<webrtc::MediaStream> seen;
    // Connected before the join starts, so a stream announced while connect() is still running is
    // not missed.
    const QMetaObject::Connection collecting = QObject::connect(
        &media, &meeting::MeetingMedia::remotes, &media, [&seen, feed](const meeting::RemoteMedia &remote) {
            if (remote.feed == feed && remote.stream && remote.stream->firstVideoTrack())
                seen = remote.stream;
        });
    bool ok = co_await media.connect(ticket, true, true);
    if (ok)
        ok = co_await test::waitUntil(
            [&] { return seen && seen->firstVideoTrack()->frameCount() >= 3; }, 20s, pollStep);
    // The lambda writes to a local of this coroutine, while media outlives it. Left connected, a
    // remote announced in a later cycle would write through a dangling reference.
    QObject::disconnect(collecting);
    // Runs after a failed join or a timeout too, so the next cycle does not start on top of this
    // one.
    co_await media.leave();
    co_return ok;
}

// Test pictures and a tone where the machine has no camera and no microphone.
class TestSources : public webrtc::MediaCapture {
public:
    QCoro::Task<webrtc::MediaStream *> getUserMedia(webrtc::MediaConstraints constraints) override
    {
        // Only the size and rate are changed, and only when video was asked for; an audio-only
        // request passes through as it came.
        if (constraints.video) {
            constraints.video->idealWidth = 320;
            constraints.video->idealHeight = 180;
            constraints.video->idealFrameRate = 15;
        }
        // The capture lives in the coroutine's frame, so it stays alive until the awaited stream
        // is ready.
        webrtc::PipelineMediaCapture capture(
            {QStringLiteral("videotestsrc is-live=true pattern=ball"), QStringLiteral("audiotestsrc is-live=true")});
        co_return co_await capture.getUserMedia(constraints);
    }
};

QCoro::Task<Resources> afterFirstLeave()
{
    const Resources first = co_await settled();
    std::printf("after leave 1: %.1f MB resident, %d threads, %d descriptors\n", first.residentMb, first.threads,
        first.descriptors);
    co_return first;
}

void report(int cycles, const Resources &first, const Resources &last, int failures)
{
    std::printf("after leave %d: %.1f MB resident, %d threads, %d descriptors\n", cycles, last.residentMb, last.threads,
        last.descriptors);
    // Positive numbers mean growth since the first leave. The goal is only printed: the exit code
    // depends on failed cycles, not on these differences.
    std::printf("difference: %+.1f MB resident, %+d threads, %+d descriptors (goal: within 10 MB, 0, 0)\n",
        last.residentMb - first.residentMb, last.threads - first.threads, last.descriptors - first.descriptors);
    if (failures)
        std::printf("%d cycles did not see the other participant's picture\n", failures);
}

void withCameraAndMicrophone()
{
    meeting::MeetingSessionStore::Choices choices;
    choices.cameraOn = true;
    choices.micOn = true;
    meeting::MeetingSessionStore::shared().save(choices);
}

// One member's meeting through a state holder.
struct HolderMeeting {
    // The holder gets plain pointers to the three objects above it. Members are destroyed in
    // reverse order, so keeping cubit last means it goes before what it points to.
    std::unique_ptr<meeting::RemoteCallSessionRepository> calls;
    std::unique_ptr<RemoteChatRepository> chat;
    std::unique_ptr<meeting::JanusMeetingMedia> media;
    std::unique_ptr<meeting::MeetingCubit> cubit;

    HolderMeeting(
        test::CallDataRig &rig, const char *user, const QString &gateway, std::shared_ptr<webrtc::MediaCapture> sources)
    {
        const QString me = QLatin1String(user);
        calls = std::make_unique<meeting::RemoteCallSessionRepository>(rig.api(user));
        chat = std::make_unique<RemoteChatRepository>(
            rig.api(user), [me] { return me; }, nullptr);
        media = std::make_unique<meeting::JanusMeetingMedia>(
            gateway, meeting::JanusMeetingMedia::Engine{std::move(sources), nullptr, std::nullopt, std::nullopt});
        meeting::MeetingCubit::Options options;
        options.callSessions = calls.get();
        options.chatRepository = chat.get();
        options.media = media.get();
        options.resolveTarget = [](const QString &id) { return test::conversationTarget(id); };
        Person person;
        person.id = me;
        cubit = std::make_unique<meeting::MeetingCubit>(
            person, QStringLiteral("c-meet"), false, false, std::move(options));
    }

    // The name is taken by value because the coroutine outlives the call expression that made the
    // string.
    QCoro::Task<bool> joinAndSee(QString other)
    {
        // join() is not awaited here; its success shows only through the other member's stream. A
        // member without a stream yet gives a null pointer, and the wait goes on.
        cubit->join();
        co_return co_await test::waitUntil(
            [this, other] {
                const QPointer<webrtc::MediaStream> stream = cubit->remoteStreams().value(other);
                return stream && stream->firstVideoTrack() && stream->firstVideoTrack()->frameCount() >= 3;
            },
            30s, pollStep);
    }

    QCoro::Task<> leave()
    {
        cubit->leave();
        // The caller destroys the holder right after this, so closing has to be finished first.
        co_await cubit->fermer();
    }
};

QCoro::Task<int> runHolder(int cycles, const QString &gateway, std::shared_ptr<webrtc::MediaCapture> sources)
{
    test::CallDataRig rig;
    // Both members come with camera and microphone.
    withCameraAndMicrophone();
    HolderMeeting bo(rig, "u-bo", gateway, sources);
    bo.cubit->join();
    // The other member must be in the call before the first cycle, as each cycle counts on his
    // picture. He stays through both measurements, so his own share is in both figures.
    if (!co_await test::waitUntil(
            [&] { return bo.cubit->state().connection == meeting::MeetingConnection::connected; }, 30s, pollStep)) {
        std::fprintf(stderr, "the other member could not join\n");
        co_return 2;
    }
    Resources first;
    int failures = 0;
    for (int index = 1; index <= cycles; ++index) {
        {
            // The inner scope destroys this member's holder, repositories and media before
            // anything is measured.
            HolderMeeting ada(rig, "u-ada", gateway, sources);
            if (!co_await ada.joinAndSee(QStringLiteral("u-bo")))
                ++failures;
            co_await ada.leave();
        }
        if (index == 1)
            first = co_await afterFirstLeave();
    }
    report(cycles, first, co_await settled(), failures);
    co_await bo.leave();
    co_return failures ? 1 : 0;
}

// Returns 2 when the setup fails, 1 when at least one cycle saw no picture, and 0 otherwise.
QCoro::Task<int> runAll(int cycles, bool throughHolder)
{
    test::GatewayLab lab;
    if (!test::startGatewayLab(lab))
        co_return 2;
    // The fakesink discards the sound, so no audio device is needed; sync=true still makes it keep
    // to the clock as a real output would.
    webrtc::AudioOutput::instance().setSinkDescription(QStringLiteral("fakesink sync=true"));
    if (throughHolder) {
        const int code = co_await runHolder(cycles, lab.gatewayUrl().toString(), std::make_shared<TestSources>());
        lab.stop();
        co_return code;
    }
    const qint64 room = test::GatewayLab::room(0);
    auto sources = std::make_shared<TestSources>();

    // The call holds a plain pointer to this transport, so the transport is declared first and
    // destroyed last.
    const auto hostTransport = test::newGatewayTransport(lab.gatewayUrl().toString());
    janus::JanusJoinConfig host;
    host.room = room;
    host.display = QStringLiteral("host");
    janus::JanusVideoroomCall other(host, hostTransport.get(), sources);
    co_await other.join();
    co_await other.publishLocalMedia(true);
    // The feed id is what cycle() matches remote streams against, so it is awaited before the
    // first guest joins.
    co_await test::waitUntil([&] { return other.ownFeedId().has_value(); }, 10s, pollStep);
    const qint64 feed = other.ownFeedId().value_or(0);

    // One media object serves all cycles here, whereas the holder mode builds a new one each time.
    meeting::JanusMeetingMedia media(lab.gatewayUrl().toString(), {sources, nullptr, std::nullopt, std::nullopt});
    meeting::CallMediaTicket ticket;
    ticket.janusRoomId = room;
    ticket.participantUserId = QStringLiteral("guest");
    ticket.ttlSeconds = 600;

    Resources first;
    int failures = 0;
    for (int index = 1; index <= cycles; ++index) {
        if (!co_await cycle(media, ticket, feed))
            ++failures;
        if (index == 1)
            first = co_await afterFirstLeave();
    }
    report(cycles, first, co_await settled(), failures);
    co_await other.leave();
    lab.stop();
    co_return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    vesk::limitMemoryArenas(); // as the client does
    // The platform plugin is chosen when QGuiApplication is constructed, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vesk.*.debug=false\nvesk.*.info=false"));
    const QStringList arguments = app.arguments().mid(1);
    const bool throughHolder = arguments.contains(QStringLiteral("--holder"));
    int cycles = 20;
    for (const QString &argument : arguments) {
        // Text such as --holder converts to 0 and is skipped. An argument of 1 becomes 2, because
        // the comparison needs a leave after the first.
        if (argument.toInt() > 0)
            cycles = std::max(2, argument.toInt());
    }
    int exitCode = 1;
    // Started from the event loop, since a quit() called before exec() would have no effect.
    QTimer::singleShot(0, [&] {
        // Values are passed as parameters, which are copied into the coroutine's frame; captures
        // would be gone with the temporary lambda at the first suspension. The reference to
        // exitCode holds because main waits in exec().
        [](int cycles, bool throughHolder, int &exitCode) -> QCoro::Task<> {
            exitCode = co_await runAll(cycles, throughHolder);
            QCoreApplication::quit();
        }(cycles, throughHolder, exitCode);
    });
    app.exec();
    return exitCode;
}

// The meeting media facade over a scripted gateway: the ticket turned into a call, the call's
// events as the facade's broadcasts, the controls when idle and live, renewal and leaving.

#include "await.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "media/vesk_janus/janus_videoroom_call.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media_test_support.h"
#include "scripted_gateway.h"
#include "test_devices.h"
#include "test_main.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::meeting;
using Gateway = test::ScriptedGateway;

namespace {

// Wraps a plugin payload in the envelope Janus uses for plugin events. The sender is the handle
// the event is for, so callers pass the live publisher handle.
QJsonObject roomEvent(qint64 sender, const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("sender"), sender},
        {QStringLiteral("plugindata"),
            QJsonObject{
                {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}, {QStringLiteral("data"), data}}}};
}

// The fields are fixed so that tests can compare requests against room 1234 and user-9. Just the
// token varies, which lets a test tell a renewed ticket from the first one. No relay addresses are
// set here.
CallMediaTicket ticket(const QString &token = QStringLiteral("join-1"))
{
    CallMediaTicket value;
    value.janusRoomId = 1234;
    value.janusJoinToken = token;
    value.participantUserId = QStringLiteral("user-9");
    value.ttlSeconds = 600;
    return value;
}

} // namespace

// Each test gets a fresh gateway and facade from init(), while the device monitor is shared by the
// whole run. A device plugged in by one test therefore stays visible to the next until it is
// unplugged.
class MeetingMediaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Gateway> m_gateway;
    // Declared after the gateway, so it is also destroyed before it. cleanup() keeps the same
    // order explicitly.
    std::unique_ptr<JanusMeetingMedia> m_media;
    std::shared_ptr<webrtc::DeviceMonitor> m_devices;

    // Test sources, and a second microphone among the devices.
    JanusMeetingMedia::Engine engine() const
    {
        // With these generated sources, camera and microphone work on a machine that has neither.
        // Tests about a missing or stalled camera build their own capture instead.
        auto capture = std::make_shared<webrtc::PipelineMediaCapture>(
            webrtc::PipelineMediaCapture::Sources{
                QStringLiteral("videotestsrc is-live=true"), QStringLiteral("audiotestsrc is-live=true")},
            m_devices);
        return JanusMeetingMedia::Engine{capture, test::testScreenCapture(), std::nullopt, std::nullopt};
    }

private slots:
    // The second microphone is plugged before the monitor is created. A device plugged in later
    // has to be waited for, as the stalled camera test does.
    void initTestCase()
    {
        test::silenceAudioOutput();
        test::plugTestDevice(test::TestDeviceKind::microphone, QStringLiteral("f/mic-2"), QStringLiteral("Second"),
            QStringLiteral("audiotestsrc is-live=true wave=square"));
        m_devices = std::make_shared<webrtc::DeviceMonitor>();
    }

    void init()
    {
        m_gateway = std::make_unique<Gateway>();
        QVERIFY(m_gateway->start());
        m_gateway->setPollHold(std::chrono::milliseconds(200));
        m_media = std::make_unique<JanusMeetingMedia>(m_gateway->url().toString(), engine());
    }

    // The leave is awaited while the gateway can still answer, then the facade goes, then the
    // gateway. For a test that has already left, this is a second leave, which must be harmless.
    void cleanup()
    {
        test::await(m_media->leave());
        m_media.reset();
        m_gateway.reset();
    }

    // The rows sit on both sides of each threshold: 2 people still get substream 2 and 3 get 1, 9
    // still get 1 and 10 get 0. Substream 2 is the highest simulcast quality, 0 the lowest.
    void receivedQuality_data()
    {
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("substream");
        QTest::newRow("alone") << 1 << 2;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 1;
        QTest::newRow("nine") << 9 << 1;
        QTest::newRow("ten") << 10 << 0;
    }

    void receivedQuality()
    {
        QFETCH(int, people);
        QFETCH(int, substream);
        QCOMPARE(JanusMeetingMedia::substreamFor(people), substream);
        // The preference is read back from the call, so a live one is needed before the head count
        // is applied. With 9 people, both the static mapping and the call must then say 1.
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        m_media->ajusterLaQualite(people);
        QCOMPARE(m_media->call()->preferredSubstream(), substream);
    }

    void idleOperationsAnswerFalseOrNothing()
    {
        QVERIFY(!m_media->local());
        QVERIFY(!m_media->localScreen());
        // These controls return nothing, so the proof that they did nothing is the empty request
        // list checked further down.
        m_media->setMicrophone(false);
        m_media->setCamera(true);
        m_media->setCamera(false);
        m_media->ajusterLaQualite(4);
        m_media->forcerLaQualite(0);
        QVERIFY(!test::await(m_media->publierLaCamera()));
        QVERIFY(!test::await(m_media->partagerLEcran()));
        QVERIFY(!test::await(m_media->selectCamera(QStringLiteral("cam"))));
        QVERIFY(!test::await(m_media->selectMicrophone(QStringLiteral("mic"))));
        QVERIFY(!test::await(m_media->setNoiseSuppression(false)));
        test::await(m_media->arreterLePartage());
        test::await(m_media->renouvelerLeBillet(ticket()));
        test::await(m_media->leave());
        test::await(m_media->leave());
        // Covers everything above it, including the renewal and both leaves: without a call, none
        // of them may contact the gateway.
        QVERIFY(m_gateway->requests().isEmpty());

        JanusMeetingMedia unconfigured(QString(), engine());
        QVERIFY(!test::await(unconfigured.connect(ticket(), true, true)));
    }

    void connectJoinsAsTheParticipantAndPublishes()
    {
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        const QList<Gateway::Request> joins = m_gateway->messages(QStringLiteral("join"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins.first().message().value(QLatin1String("display")).toString(), QStringLiteral("user-9"));
        QCOMPARE(joins.first().message().value(QLatin1String("room")).toInteger(), 1234);
        // The token is read from the outer request, beside the plugin message, whereas the display
        // name and room are read from the message itself.
        QCOMPARE(joins.first().json.value(QLatin1String("token")).toString(), QStringLiteral("join-1"));
        const QJsonObject configure = m_gateway->messages(QStringLiteral("configure")).first().message();
        // The default is true on purpose: a configure that omits the video key would read as true
        // and fail, so the call has to state that it sends no video.
        QCOMPARE(configure.value(QLatin1String("video")).toBool(true), false);
        QVERIFY(m_media->local()->hasAudio());
        QVERIFY(!m_media->local()->hasVideo());

        // The mute set here stays on for the rest of the test. Each later device or processing
        // change is checked against it.
        m_media->setMicrophone(false);
        QVERIFY(!m_media->local()->audioTracks().first()->enabled());
        // The camera is added by publishing it, not by enabling a track that does not exist.
        m_media->setCamera(true);
        QVERIFY(!m_media->local()->hasVideo());
        QVERIFY(test::await(m_media->publierLaCamera()));
        QVERIFY(m_media->local()->hasVideo());
        // The shared screen has a stream of its own, present from the successful share until the
        // stop has been awaited.
        QVERIFY(test::await(m_media->partagerLEcran()));
        QVERIFY(m_media->localScreen());
        test::await(m_media->arreterLePartage());
        QVERIFY(!m_media->localScreen());
        // A microphone that is not there: refused, nothing thrown, the muted one stays.
        QVERIFY(!test::await(m_media->selectMicrophone(QStringLiteral("audioinput:f/unplugged"))));
        QVERIFY(!m_media->local()->audioTracks().first()->enabled());
        // This is the microphone plugged in by initTestCase(); its id is the device path behind an
        // audioinput: prefix. The track is looked up again after the switch, because the old one
        // may have been replaced, and the mute must carry over.
        QVERIFY(test::await(m_media->selectMicrophone(QStringLiteral("audioinput:f/mic-2"))));
        QVERIFY2(!m_media->local()->audioTracks().first()->enabled(), "a muted microphone came back on its new device");
        QVERIFY(test::await(m_media->setNoiseSuppression(false)));
        QVERIFY(!m_media->local()->audioTracks().first()->enabled());
    }

    void callEventsBecomeBroadcasts()
    {
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        QSignalSpy departs(m_media.get(), &MeetingMedia::departs);
        QSignalSpy speakers(m_media.get(), &MeetingMedia::orateurs);
        QSignalSpy alarms(m_media.get(), &MeetingMedia::coupures);
        // Pushed events must name the session and handle of the live call, and both exist just
        // after a successful connect.
        const qint64 session = *m_media->call()->sessionId();
        const qint64 handle = *m_media->call()->publisherHandle();
        // Tells the call that its own id in the room is 7. It has to come before the talking
        // event, which carries just the number and must come out as user-9.
        m_gateway->push(session,
            roomEvent(handle,
                {{QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("id"), 7},
                    {QStringLiteral("publishers"), QJsonArray{}}}));
        m_gateway->push(session,
            roomEvent(handle, {{QStringLiteral("videoroom"), QStringLiteral("talking")}, {QStringLiteral("id"), 7}}));
        // Id 21 was never announced as a publisher, yet its departure must still be broadcast with
        // that number.
        m_gateway->push(session,
            roomEvent(
                handle, {{QStringLiteral("videoroom"), QStringLiteral("event")}, {QStringLiteral("leaving"), 21}}));
        // The first slowlink has no uplink key and must be reported as false, the second as true.
        // Their order is checked below.
        m_gateway->push(session, QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}});
        m_gateway->push(session,
            QJsonObject{{QStringLiteral("janus"), QStringLiteral("slowlink")}, {QStringLiteral("uplink"), true}});
        // Events arrive asynchronously, so all three counts are awaited together. They are
        // compared for equality, so a duplicate that arrives before the last expected event makes
        // the wait time out.
        QVERIFY(QTest::qWaitFor(
            [&] { return alarms.count() == 2 && departs.count() == 1 && speakers.count() == 1; }, 5000));
        QCOMPARE(speakers.first(), (QList<QVariant>{QStringLiteral("user-9"), true}));
        QCOMPARE(departs.first().first().toLongLong(), 21);
        QCOMPARE(alarms.at(0).first().toBool(), false);
        QCOMPARE(alarms.at(1).first().toBool(), true);

        // After leave, nothing of that call reaches the broadcasts.
        test::await(m_media->leave());
        QVERIFY(!m_media->call());
        QVERIFY(!m_media->local());
        // A renewal with no call left must complete quietly, and the alarm count must still be 2
        // afterwards.
        test::await(m_media->renouvelerLeBillet(ticket(QStringLiteral("join-2"))));
        QCOMPARE(alarms.count(), 2);
    }

    void renewalReachesTheCall()
    {
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        CallMediaTicket renewed = ticket(QStringLiteral("join-2"));
        renewed.urls = {QStringLiteral("turn:relay.example:3478")};
        renewed.username = QStringLiteral("u2");
        renewed.credential = QStringLiteral("c2");
        // The renewal changes the running call in place: its relay settings are replaced at once,
        // and the new token shows up on the next request.
        test::await(m_media->renouvelerLeBillet(renewed));
        QCOMPARE(m_media->call()->config().turnUrls, renewed.urls);
        QCOMPARE(m_media->call()->config().credential, QStringLiteral("c2"));
        // Drops the requests made while connecting, whose configure carried join-1. The first
        // configure found below is then the one sent after the renewal.
        m_gateway->clear();
        QVERIFY(test::await(m_media->publierLaCamera()));
        QCOMPARE(m_gateway->messages(QStringLiteral("configure")).first().json.value(QLatin1String("token")).toString(),
            QStringLiteral("join-2"));
    }

    void aFailedConnectLeavesNothingLive()
    {
        // The attach follows the creation of the session, so this failure strikes halfway through
        // connecting. The scripted answer serves one attach, as the later connect has to succeed.
        m_gateway->scriptPost(QStringLiteral("attach"), Gateway::Answer{500, {}, false});
        QVERIFY(!test::await(m_media->connect(ticket(), true, true)));
        QVERIFY(!m_media->call());
        QVERIFY(!m_media->local());
        // The session already existed when the attach failed, so connect must destroy it rather
        // than leave it behind on the gateway.
        QVERIFY(!m_gateway->posts(QStringLiteral("destroy")).isEmpty());
        // A fresh connect works afterwards.
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
    }

    void connectingWhileLiveLeavesFirst()
    {
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        // A QPointer turns null when its object is deleted, so the end of the first call can be
        // observed without a dangling pointer. The session id is copied for the same reason: it is
        // needed after that call is gone.
        QPointer<janus::JanusVideoroomCall> first = m_media->call();
        const qint64 session = *first->sessionId();
        QVERIFY(test::await(m_media->connect(ticket(QStringLiteral("join-2")), false, true)));
        // If the first call is already deleted, its pointer is null and this still checks that a
        // new call exists.
        QVERIFY(m_media->call() != first.data());
        // The first call left the room: its session was destroyed on the gateway.
        const QList<Gateway::Request> destroys = m_gateway->posts(QStringLiteral("destroy"));
        // The first path segment of a destroy request is the session id, which ties the request to
        // the first call and not to the second.
        QVERIFY(std::any_of(destroys.cbegin(), destroys.cend(),
            [session](const Gateway::Request &request) { return request.segments.value(0).toLongLong() == session; }));
        // The old call may be deleted later, from the event loop, so its end is awaited rather
        // than checked at once.
        QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    }

    void aFailingCaptureIsADeviceLost()
    {
        QSignalSpy faults(m_media.get(), &MeetingMedia::mediaFault);
        test::LogRecorder log;
        QVERIFY(test::await(m_media->connect(ticket(), true, true)));
        QVERIFY(!m_media->fault());
        webrtc::MediaStreamTrack *camera = m_media->local()->firstVideoTrack();
        QVERIFY(camera && camera->source() && camera->source()->pipeline());
        GstElement *source = test::findElement(camera->source()->pipeline(), "videotestsrc");
        QVERIFY(source);
        // The camera goes away mid-call: its source fails, and its pipeline says so twice.
        test::postError(source, QStringLiteral("device unplugged"));
        // Posted before the event loop runs again, so both errors are pending together. They must
        // still give one signal and one log line.
        test::postError(source, QStringLiteral("still unplugged"));
        QVERIFY(faults.wait(5000));
        QCOMPARE(faults.first().first().value<MediaFault>(), MediaFault::deviceLost);
        // The fault can also be read after the signal, and stays so until the call is over.
        QCOMPARE(m_media->fault(), std::optional<MediaFault>(MediaFault::deviceLost));
        QVERIFY(!camera->isLive());
        // Delivers whatever is still queued, so that a second fault signal would be counted by the
        // next check.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(faults.count(), 1);
        QCOMPARE(log.lines().filter(QStringLiteral("device lost")).size(), 1);
        // The next call starts without the old trouble.
        test::await(m_media->leave());
        QVERIFY(test::await(m_media->connect(ticket(), false, true)));
        QVERIFY(!m_media->fault());
    }

    void withoutACameraThereIsNoCamera()
    {
        // This monitor lists a microphone and no camera.
        VESK_REQUIRE_PREREQUISITE(!m_devices->defaultDevice(true), "a machine without a camera of its own");
        auto capture = std::make_shared<webrtc::PipelineMediaCapture>(
            webrtc::PipelineMediaCapture::Sources{QString(), QStringLiteral("audiotestsrc is-live=true")}, m_devices);
        SystemPermissionGate gate(capture);
        // The gate grants a request just when everything asked for is available: camera and
        // microphone together are refused although the microphone alone is granted.
        QVERIFY(!test::await(gate.ensure(true, true)));
        QVERIFY(!test::await(gate.ensure(true, false)));
        QVERIFY(test::await(gate.ensure(false, true)));

        JanusMeetingMedia media(m_gateway->url().toString(),
            JanusMeetingMedia::Engine{capture, test::testScreenCapture(), std::nullopt, std::nullopt});
        // Asked with the camera: nothing stands in for it, the join fails.
        QVERIFY(!test::await(media.connect(ticket(), true, true)));
        // The failed join must leave no half-open call, since the same facade connects again right
        // after.
        QVERIFY(!media.call());
        // Without it: the microphone alone, and turning the camera on fails cleanly.
        QVERIFY(test::await(media.connect(ticket(), false, true)));
        // The refusal must not harm the running call: it goes on with audio and gains neither a
        // video track nor a video sender.
        QVERIFY(!test::await(media.publierLaCamera()));
        QVERIFY(!media.local()->hasVideo());
        QVERIFY(!media.call()->videoSender());
        for (const Gateway::Request &configure : m_gateway->messages(QStringLiteral("configure")))
            QVERIFY2(!configure.message().value(QLatin1String("video")).toBool(false), "a picture was published");
        // cleanup() leaves just the fixture's own facade, so a local one has to leave by itself
        // while the gateway is still up.
        test::await(media.leave());
    }

    // A camera that opens but never gives a picture (a device that hangs) is not a camera that
    // is on: turning it on fails once the first picture is overdue, nothing is published, and the
    // capture is gone; asked for at the join, the join fails instead of showing a camera.
    void aCameraThatNeverGivesAPictureFailsToTurnOn()
    {
        const QString path = QStringLiteral("f/cam-stalled");
        // The valve drops every buffer, so the device opens and runs but no picture ever comes
        // out.
        test::plugTestDevice(test::TestDeviceKind::camera, path, QStringLiteral("Stalled camera"),
            QStringLiteral("videotestsrc is-live=true ! valve drop=true"));
        // The monitor notices the new device asynchronously. Waiting until it is the default
        // camera ensures that the capture below picks this one.
        QTRY_COMPARE(m_devices->defaultDevice(true), std::optional<QString>(QStringLiteral("videoinput:") + path));
        auto capture = std::make_shared<webrtc::PipelineMediaCapture>(
            webrtc::PipelineMediaCapture::Sources{QString(), QStringLiteral("audiotestsrc is-live=true")}, m_devices);
        // Short, so the test does not sit through the real limit.
        capture->setFirstPictureLimit(std::chrono::milliseconds(300));
        JanusMeetingMedia media(m_gateway->url().toString(),
            JanusMeetingMedia::Engine{capture, test::testScreenCapture(), std::nullopt, std::nullopt});

        QVERIFY(test::await(media.connect(ticket(), false, true)));
        // Created after the connect, so the counts below cover just the attempt to turn the camera
        // on.
        test::LogRecorder log;
        QVERIFY(!test::await(media.publierLaCamera()));
        QVERIFY(!media.local()->hasVideo());
        QVERIFY(!media.call()->videoSender());
        QCOMPARE(log.lines().filter(QStringLiteral("Activation camera echouee : ")).size(), 1);
        QCOMPARE(log.lines().filter(QStringLiteral("no picture")).size(), 1);
        for (const Gateway::Request &configure : m_gateway->messages(QStringLiteral("configure")))
            QVERIFY2(!configure.message().value(QLatin1String("video")).toBool(false), "a picture was published");
        test::await(media.leave());

        // The same stall at the join: with the camera asked for, the missing picture fails the
        // whole connect, and no call remains.
        QVERIFY(!test::await(media.connect(ticket(), true, true)));
        QVERIFY(!media.call());

        // The monitor outlives this test, so the camera is removed and its disappearance awaited.
        // Otherwise it would still be the default for a test that expects none.
        test::unplugTestDevice(path);
        QTRY_VERIFY(!m_devices->defaultDevice(true));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the definition.
VESK_TEST_MAIN(MeetingMediaTest)
#include "tst_meeting_media.moc"

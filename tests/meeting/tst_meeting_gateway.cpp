// The meeting state holder over the real gateway in the lab's namespaces and the call service's
// stand-in: two members join one call through their holders, see and hear each other, mute,
// share a screen, switch devices, live through a gateway restart and leave without leaving
// anything behind.
#include "await.h"
#include "call_data_rig.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "gateway_lab.h"
#include "media/vesk_webrtc/device_monitor.h"
#include "media/vesk_webrtc/media_capture.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"
#include "media_test_support.h"
#include "test_devices.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>

using namespace vesk;
using namespace vesk::meeting;

class TestMeetingGateway : public QObject {
    Q_OBJECT

    test::GatewayLab lab;
    std::unique_ptr<test::CallDataRig> rig;

    // One member's meeting: their repositories, media and holder.
    struct Member {
        std::unique_ptr<RemoteCallSessionRepository> calls;
        std::unique_ptr<RemoteChatRepository> chat;
        std::unique_ptr<JanusMeetingMedia> media;
        std::unique_ptr<WebRtcDeviceEnumerator> devices;
        std::unique_ptr<MeetingCubit> cubit;

        const MeetingState &state() const { return cubit->state(); }
        webrtc::MediaStreamTrack *received(const QString &user, bool screen = false, bool video = true) const
        {
            const auto &streams = screen ? cubit->remoteScreens() : cubit->remoteStreams();
            const QPointer<webrtc::MediaStream> stream = streams.value(user);
            if (!stream)
                return nullptr;
            const QList<webrtc::MediaStreamTrack *> tracks = video ? stream->videoTracks() : stream->audioTracks();
            return tracks.isEmpty() ? nullptr : tracks.first();
        }
        // The audio track of `user`, once it is there: the gateway forwards audio and video as two
        // tracks, and the audio one may come after the first pictures.
        webrtc::MediaStreamTrack *awaitAudio(const QString &user) const
        {
            const auto audio = [&] { return received(user, false, false); };
            return QTest::qWaitFor([&] { return audio() != nullptr; }, 30000) ? audio() : nullptr;
        }
        bool sees(const QString &user, bool screen = false) const
        {
            webrtc::MediaStreamTrack *video = received(user, screen);
            return video && video->frameCount() >= 3;
        }
    };

    // `devices`: the member's capture and device list follow this monitor (plugged test devices);
    // without it the member has fixed test sources and no device choice.
    Member member(const char *user, std::shared_ptr<webrtc::DeviceMonitor> devices = nullptr,
        const QString &camera = QString(), bool micOn = true)
    {
        // Both come with camera and microphone, as chosen before the meeting.
        MeetingSessionStore::Choices choices;
        choices.cameraOn = true;
        choices.micOn = micOn;
        MeetingSessionStore::shared().save(choices);
        Member m;
        const QString me = QLatin1String(user);
        m.calls = std::make_unique<RemoteCallSessionRepository>(rig->api(user));
        m.chat = std::make_unique<RemoteChatRepository>(
            rig->api(user), [me] { return me; }, nullptr);
        const std::shared_ptr<webrtc::MediaCapture> capture = devices
            ? std::make_shared<webrtc::PipelineMediaCapture>(
                webrtc::PipelineMediaCapture::Sources{QStringLiteral("videotestsrc is-live=true"),
                    QStringLiteral("audiotestsrc is-live=true wave=silence")},
                devices)
            : test::testSourceCapture(QSize(320, 180), 10, camera);
        m.media = std::make_unique<JanusMeetingMedia>(lab.gatewayUrl().toString(),
            JanusMeetingMedia::Engine{capture, test::testScreenCapture(), std::nullopt, std::nullopt});
        MeetingCubit::Options options;
        if (devices) {
            m.devices = std::make_unique<WebRtcDeviceEnumerator>(devices);
            options.devices = m.devices.get();
        }
        options.callSessions = m.calls.get();
        options.chatRepository = m.chat.get();
        options.media = m.media.get();
        options.resolveTarget = [](const QString &id) { return test::conversationTarget(id); };
        Person person;
        person.id = me;
        m.cubit = std::make_unique<MeetingCubit>(person, QStringLiteral("c-meet"), false, false, std::move(options));
        return m;
    }

    static void joinBoth(Member &ada, Member &bo)
    {
        ada.cubit->join();
        QVERIFY(QTest::qWaitFor([&] { return ada.state().connection == MeetingConnection::connected; }, 30000));
        bo.cubit->join();
        QVERIFY(QTest::qWaitFor([&] { return bo.state().connection == MeetingConnection::connected; }, 30000));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return ada.sees(QStringLiteral("u-bo")) && bo.sees(QStringLiteral("u-ada")); }, 30000),
            "the two members do not see each other");
        QVERIFY(QTest::qWaitFor([&] { return ada.state().hasParticipant(QStringLiteral("u-bo")); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return bo.state().hasParticipant(QStringLiteral("u-ada")); }, 10000));
        // Never a tile of oneself.
        QVERIFY(!ada.state().hasParticipant(QStringLiteral("u-ada")));
        QVERIFY(!ada.cubit->remoteStreams().contains(QStringLiteral("u-ada")));
    }

    static void leaveBoth(Member &ada, Member &bo)
    {
        for (Member *m : {&bo, &ada}) {
            m->cubit->leave();
            test::await(m->cubit->fermer(), 30000);
        }
    }

    // A view of the meeting screens' stage pieces over one member's holder: a square tile of
    // `shown` (cover), the member's own tile and the shared-screen stage.
    static std::unique_ptr<QQuickView> stageView(Member &viewer, const QString &shown)
    {
        auto view = std::make_unique<QQuickView>();
        test::failOnQmlWarnings(view->engine());
        view->setInitialProperties({{QStringLiteral("holder"), QVariant::fromValue(viewer.cubit.get())},
            {QStringLiteral("shown"), shown}, {QStringLiteral("me"), viewer.state().person.id}});
        view->setSource(QUrl::fromLocalFile(
            qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/meeting/MeetingStage.qml")));
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->resize(600, 420);
        view->show();
        return QTest::qWaitForWindowExposed(view.get()) ? std::move(view) : nullptr;
    }

    static QColor pixel(QQuickView &view, const char *item, QPointF at)
    {
        auto *found = view.rootObject()->findChild<QQuickItem *>(QLatin1String(item));
        if (!found)
            return {};
        const QPointF point = found->mapToScene(at);
        return view.grabWindow().pixelColor(point.toPoint());
    }

    static bool red(const QColor &c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }
    static bool blue(const QColor &c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(lab, "the meeting holder test needs the gateway lab");
        test::silenceAudioOutput();
        rig = std::make_unique<test::CallDataRig>();
    }

    void cleanupTestCase()
    {
        rig.reset();
        lab.stop();
    }

    void aMeetingThroughTheHolder()
    {
        test::failOnException([&] {
            Member ada = member("u-ada");
            Member bo = member("u-bo");
            joinBoth(ada, bo);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(ada.cubit->localStream());

            // Mute: Bo stops hearing Ada, and hears her again.
            webrtc::MediaStreamTrack *audio = bo.awaitAudio(QStringLiteral("u-ada"));
            QVERIFY(audio);
            const auto meter = test::LevelMeter::attach(audio);
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) > 2000; }, 10000), "Ada is not heard");
            ada.cubit->setMic(false);
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) < 300; }, 5000), "Ada is heard muted");
            ada.cubit->setMic(true);
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) > 2000; }, 10000), "Ada stays silent");

            // Screen sharing: Bo receives Ada's screen as a screen and marks her tile.
            QVERIFY(test::await(ada.cubit->startSharing(), 30000));
            QVERIFY(ada.cubit->localScreenStream());
            QVERIFY2(QTest::qWaitFor([&] { return bo.sees(QStringLiteral("u-ada"), true); }, 20000),
                "Ada's screen is not received");
            QVERIFY(bo.state().participant(QStringLiteral("u-ada"))->screenSharing);
            test::await(ada.cubit->stopSharing(), 30000);
            QVERIFY2(
                QTest::qWaitFor([&] { return !bo.cubit->remoteScreens().contains(QStringLiteral("u-ada")); }, 20000),
                "Ada's screen stays after she stopped");
            QVERIFY(bo.state().hasParticipant(QStringLiteral("u-ada")));

            // A gateway restart: both come back and see each other again.
            QString reason;
            QVERIFY2(lab.restartGateway(&reason), qPrintable(reason));
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             webrtc::MediaStreamTrack *video = bo.received(QStringLiteral("u-ada"));
                             return video && video->frameCount() >= 3 && ada.sees(QStringLiteral("u-bo"));
                         },
                         60000),
                "no pictures after the gateway restart");
            QCOMPARE(ada.state().connection, MeetingConnection::connected);
            leaveBoth(ada, bo);
        });
    }

    // The stage draws what the gateway brings: Ada's two-coloured camera reaches Bo's tile
    // decoded, covering the square tile, not mirrored; her own tile mirrors it. Her screen takes
    // Bo's shared stage, and her own shared stage shows it unmirrored.
    void theStageShowsDecodedPictures()
    {
        test::failOnException([&] {
            Member ada = member("u-ada", nullptr, test::twoColouredSource());
            Member bo = member("u-bo");
            joinBoth(ada, bo);
            if (QTest::currentTestFailed())
                return;
            const auto bosView = stageView(bo, QStringLiteral("u-ada"));
            const auto adasView = stageView(ada, QStringLiteral("u-bo"));
            QVERIFY(bosView && adasView);
            // Bo's view of Ada: red left, blue right, and the square tile covered to its top.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return red(pixel(*bosView, "tile", {20, 90})) && blue(pixel(*bosView, "tile", {160, 90}))
                                 && (red(pixel(*bosView, "tile", {60, 12})) || blue(pixel(*bosView, "tile", {60, 12})));
                         },
                         20000),
                "Ada's picture is not on Bo's tile as sent");
            // Ada's own tile, mirrored.
            QVERIFY2(
                QTest::qWaitFor(
                    [&] {
                        return blue(pixel(*adasView, "self", {30, 50})) && red(pixel(*adasView, "self", {150, 50}));
                    },
                    20000),
                "Ada's own tile is not mirrored");

            // Ada shares: Bo's stage shows her screen whole; hers too, not mirrored (the colour
            // bars run from grey on the left to blue on the right).
            QVERIFY(test::await(ada.cubit->startSharing(), 30000));
            QVERIFY2(QTest::qWaitFor([&] { return bo.sees(QStringLiteral("u-ada"), true); }, 20000),
                "Ada's screen is not received");
            for (QQuickView *view : {bosView.get(), adasView.get()}) {
                QVERIFY2(
                    QTest::qWaitFor(
                        [&] {
                            auto *screen
                                = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("meeting-shared-screen"));
                            if (!screen || !screen->isVisible() || screen->width() < 100)
                                return false;
                            const double y = screen->height() / 2 - 20;
                            const QColor left = pixel(*view, "meeting-shared-screen", {screen->width() / 2 - 100, y});
                            const QColor right = pixel(*view, "meeting-shared-screen", {screen->width() / 2 + 180, y});
                            return left.red() > 120 && left.green() > 120 && blue(right);
                        },
                        20000),
                    view == bosView.get() ? "Bo's stage does not show Ada's screen" : "Ada's stage mirrors her screen");
            }
            leaveBoth(ada, bo);
        });
    }

    // Whom the gateway hears speak reaches the other member's tile as its border, from the tone of
    // the speaker's microphone: already speaking when the other one joins, silent when muted,
    // speaking again when heard again. The border changes only its colour; nothing moves.
    void theSpeakingBorderFollowsTheTone()
    {
        test::failOnException([&] {
            Member ada = member("u-ada");
            // Bo listens with his microphone off: he never speaks over her.
            Member bo = member("u-bo", nullptr, QString(), false);
            // Ada speaks before Bo comes in: the gateway tells of a change only, so Bo learns it
            // from the room's list of publishers.
            ada.cubit->join();
            QVERIFY(QTest::qWaitFor([&] { return ada.state().connection == MeetingConnection::connected; }, 30000));
            QVERIFY2(QTest::qWaitFor([&] { return ada.state().activeSpeakerId == QStringLiteral("u-ada"); }, 20000),
                "the gateway does not hear Ada");
            bo.cubit->join();
            QVERIFY(QTest::qWaitFor([&] { return bo.state().connection == MeetingConnection::connected; }, 30000));
            QVERIFY2(QTest::qWaitFor([&] { return bo.sees(QStringLiteral("u-ada")); }, 30000), "Bo does not see Ada");
            const auto view = stageView(bo, QStringLiteral("u-ada"));
            QVERIFY(view);
            auto *tile = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("tile"));
            auto *border = tile ? tile->findChild<QQuickItem *>(QStringLiteral("meeting-tile-border")) : nullptr;
            auto *video = tile ? tile->findChild<QQuickItem *>(QStringLiteral("meeting-tile-video")) : nullptr;
            QVERIFY(tile && border && video);
            const auto borderColour
                = [border] { return QQmlProperty::read(border, QStringLiteral("border.color")).value<QColor>(); };
            const auto place = [tile, border, video] {
                return QList<QRectF>{QRectF(tile->position(), tile->size()), QRectF(border->position(), border->size()),
                    QRectF(video->mapToScene({0, 0}), video->size())};
            };
            const QList<QRectF> before = place();
            const qreal width = QQmlProperty::read(border, QStringLiteral("border.width")).toReal();

            // He sees her speak all the same.
            QVERIFY2(QTest::qWaitFor([&] { return bo.state().activeSpeakerId == QStringLiteral("u-ada"); }, 20000),
                "Bo does not see that Ada speaks");
            QTRY_VERIFY(borderColour().alpha() == 255);
            QCOMPARE(place(), before);

            ada.cubit->setMic(false);
            QVERIFY2(QTest::qWaitFor([&] { return !bo.state().activeSpeakerId.has_value(); }, 20000),
                "Ada still speaks for Bo once muted");
            QTRY_COMPARE(borderColour().alpha(), 0);
            QCOMPARE(place(), before);

            ada.cubit->setMic(true);
            QVERIFY2(QTest::qWaitFor([&] { return bo.state().activeSpeakerId == QStringLiteral("u-ada"); }, 20000),
                "Ada does not speak again for Bo");
            QTRY_VERIFY(borderColour().alpha() == 255);
            QCOMPARE(place(), before);
            QCOMPARE(QQmlProperty::read(border, QStringLiteral("border.width")).toReal(), width);
            leaveBoth(ada, bo);
        });
    }

    // The member picks another microphone and camera during the call: the other side hears the
    // new microphone and keeps receiving pictures from the new camera.
    void devicesSwitchedDuringTheCall()
    {
        test::failOnException([&] {
            test::plugTestDevice(test::TestDeviceKind::microphone, QStringLiteral("lab/quiet-mic"),
                QStringLiteral("Quiet mic"), QStringLiteral("audiotestsrc is-live=true wave=silence"));
            test::plugTestDevice(test::TestDeviceKind::microphone, QStringLiteral("lab/loud-mic"),
                QStringLiteral("Loud mic"), QStringLiteral("audiotestsrc is-live=true wave=sine freq=660"));
            test::plugTestDevice(test::TestDeviceKind::camera, QStringLiteral("lab/second-cam"),
                QStringLiteral("Second camera"), QStringLiteral("videotestsrc is-live=true pattern=ball"));
            const auto unplug = qScopeGuard([] {
                for (const char *path : {"lab/quiet-mic", "lab/loud-mic", "lab/second-cam"})
                    test::unplugTestDevice(QLatin1String(path));
            });
            Member ada = member("u-ada", std::make_shared<webrtc::DeviceMonitor>());
            Member bo = member("u-bo");
            QVERIFY(ada.cubit->selectionDePeripheriquesDisponible());
            joinBoth(ada, bo);
            if (QTest::currentTestFailed())
                return;

            const janus::MediaDeviceList listed = test::await(ada.cubit->peripheriques());
            const auto ids = [](const QList<janus::MediaDevice> &devices) {
                QStringList out;
                for (const janus::MediaDevice &device : devices)
                    out << device.deviceId;
                return out;
            };
            QVERIFY(ids(listed.audioInputs).contains(QStringLiteral("audioinput:lab/loud-mic")));
            QVERIFY(ids(listed.videoInputs).contains(QStringLiteral("videoinput:lab/second-cam")));

            // Ada starts on a silent microphone; the loud one is heard once she picks it.
            webrtc::MediaStreamTrack *audio = bo.awaitAudio(QStringLiteral("u-ada"));
            QVERIFY(audio);
            const auto meter = test::LevelMeter::attach(audio);
            QVERIFY(test::await(ada.cubit->choisirMicro(QStringLiteral("audioinput:lab/quiet-mic")), 20000));
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 300) < 300; }, 10000),
                "the quiet microphone is heard");
            QVERIFY(test::await(ada.cubit->choisirMicro(QStringLiteral("audioinput:lab/loud-mic")), 20000));
            QVERIFY2(QTest::qWaitFor([&] { return test::peakOver(*meter, 200) > 2000; }, 10000),
                "the microphone Ada picked is not heard");

            // Another camera: a new local track, and Bo keeps receiving pictures.
            webrtc::MediaStreamTrack *before = ada.cubit->localStream()->videoTracks().value(0);
            QVERIFY(test::await(ada.cubit->choisirCamera(QStringLiteral("videoinput:lab/second-cam")), 20000));
            QVERIFY(ada.cubit->localStream()->videoTracks().value(0) != before);
            webrtc::MediaStreamTrack *video = bo.received(QStringLiteral("u-ada"));
            QVERIFY(video);
            const quint64 framesBefore = video->frameCount();
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             webrtc::MediaStreamTrack *now = bo.received(QStringLiteral("u-ada"));
                             return now && (now != video || now->frameCount() >= framesBefore + 10);
                         },
                         30000),
                "no pictures from Ada's new camera");
            QCOMPARE(ada.state().connection, MeetingConnection::connected);
            leaveBoth(ada, bo);
        });
    }

    // Joining and leaving through the holder, again and again, leaves no thread or descriptor.
    void joinAndLeaveLeavesNothingBehind()
    {
        test::failOnException([&] {
            {
                Member ada = member("u-ada");
                Member bo = member("u-bo");
                joinBoth(ada, bo);
                leaveBoth(ada, bo);
            }
            test::ProcessResources baseline;
            QVERIFY2(test::resourcesBackTo(test::processResources(), &baseline),
                qPrintable(test::describeResources(baseline)));
            for (int cycle = 0; cycle < 3 && !QTest::currentTestFailed(); ++cycle) {
                Member ada = member("u-ada");
                Member bo = member("u-bo");
                joinBoth(ada, bo);
                leaveBoth(ada, bo);
            }
            test::ProcessResources after;
            QVERIFY2(test::resourcesBackTo(baseline, &after),
                qPrintable(QStringLiteral("before: %1, after 3 cycles: %2")
                               .arg(test::describeResources(baseline), test::describeResources(after))));
        });
    }
};

VESK_TEST_MAIN(TestMeetingGateway)
#include "tst_meeting_gateway.moc"

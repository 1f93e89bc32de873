// The meeting state holder over the real gateway in the lab's namespaces and the call service's
// stand-in: two members join one call through their holders, see and hear each other, mute,
// share a screen, live through a gateway restart and leave without leaving anything behind.
#include "await.h"
#include "call_data_rig.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/vesk_webrtc/media_stream.h"
#include "features/meeting/vesk_webrtc/media_stream_track.h"
#include "gateway_lab.h"
#include "media_test_support.h"
#include "test_main.h"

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
        bool sees(const QString &user, bool screen = false) const
        {
            webrtc::MediaStreamTrack *video = received(user, screen);
            return video && video->frameCount() >= 3;
        }
    };

    Member member(const char *user)
    {
        // Both come with camera and microphone, as chosen before the meeting.
        MeetingSessionStore::Choices choices;
        choices.cameraOn = true;
        choices.micOn = true;
        MeetingSessionStore::shared().save(choices);
        Member m;
        const QString me = QLatin1String(user);
        m.calls = std::make_unique<RemoteCallSessionRepository>(rig->api(user));
        m.chat = std::make_unique<RemoteChatRepository>(
            rig->api(user), [me] { return me; }, nullptr);
        m.media = std::make_unique<JanusMeetingMedia>(lab.gatewayUrl().toString(),
            JanusMeetingMedia::Engine{
                test::testSourceCapture(QSize(320, 180), 10), test::testScreenCapture(), std::nullopt, std::nullopt});
        MeetingCubit::Options options;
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
            webrtc::MediaStreamTrack *audio = bo.received(QStringLiteral("u-ada"), false, false);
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

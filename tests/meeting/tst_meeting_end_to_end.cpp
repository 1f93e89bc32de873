// A meeting as a member lives it, end to end: in the application's own window over the stand-in,
// Ada presses Video call in her conversation with Bo, turns her camera on in the pre-join page,
// joins, and meets Bo on the real gateway of the lab, where he publishes test pictures. She
// writes in the meeting chat, raises her hand, shares her (virtual) screen and leaves. Ada's
// media is the application's own (the media module, with a test camera and microphone plugged
// in); her screen is an X display of the test's own.
#include "../app/virtual_display.h"
#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "await.h"
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/janus_meeting_media.h"
#include "features/meeting/data/meeting_stores.h"
#include "features/meeting/window/call_window.h"
#include "gateway_lab.h"
#include "identity_endpoints.h"
#include "media/vesk_webrtc/media_stream.h"
#include "media/vesk_webrtc/media_stream_track.h"
#include "media_test_support.h"
#include "prerequisites.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"
#include "test_devices.h"
#include "test_main.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::meeting;
using namespace Qt::StringLiterals;

namespace {

const QString kConversation = u"dm-ada-bo"_s;
const QString kCameraPath = u"/dev/end-to-end-camera"_s;
const QString kMicrophonePath = u"/dev/end-to-end-microphone"_s;

// The first item named `name` under `root`, looking through visual children (pop-ups, lists'
// delegates) as well as object children; only one that is shown when `visibleOnly`.
QQuickItem *findNamed(QObject *root, const QString &name, bool visibleOnly = true)
{
    if (!root)
        return nullptr;
    QList<QObject *> next{root};
    QSet<QObject *> seen{root};
    const auto visit = [&](QObject *object) {
        if (!seen.contains(object)) {
            seen.insert(object);
            next << object;
        }
    };
    while (!next.isEmpty()) {
        QObject *object = next.takeFirst();
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && object != root && object->objectName() == name && (!visibleOnly || item->isVisible()))
            return item;
        if (item) {
            for (QQuickItem *child : item->childItems())
                visit(child);
        }
        for (QObject *child : object->children())
            visit(child);
    }
    return nullptr;
}

// The moving pictures of `user`'s camera (or screen) that `cubit` receives: at least three frames.
bool receives(const MeetingCubit &cubit, const QString &user, bool screen = false)
{
    const QPointer<webrtc::MediaStream> stream = (screen ? cubit.remoteScreens() : cubit.remoteStreams()).value(user);
    if (!stream || stream->videoTracks().isEmpty())
        return false;
    return stream->videoTracks().first()->frameCount() >= 3;
}

// What `cubit` receives, for a failure message: each sender with its video tracks' frame counts.
QByteArray receivedSummary(const MeetingCubit &cubit)
{
    QStringList lines;
    const auto describe = [&lines](const QString &kind, const QMap<QString, QPointer<webrtc::MediaStream>> &streams) {
        for (auto it = streams.cbegin(); it != streams.cend(); ++it) {
            QStringList frames;
            if (it.value()) {
                for (const auto &track : it.value()->videoTracks())
                    frames << QString::number(track->frameCount());
            }
            lines << QStringLiteral("%1 %2: %3").arg(kind, it.key(), it.value() ? frames.join(u',') : u"gone"_s);
        }
    };
    describe(u"camera"_s, cubit.remoteStreams());
    describe(u"screen"_s, cubit.remoteScreens());
    return (lines.isEmpty() ? u"nothing received"_s : lines.join(u"; "_s)).toUtf8();
}

} // namespace

class TestMeetingEndToEnd : public QObject {
    Q_OBJECT

    test::GatewayLab m_lab;
    test::VirtualDisplay m_display;
    QTemporaryDir m_folder;
    std::unique_ptr<standin::StandInService> m_service;
    std::unique_ptr<standin::IdentityEndpoints> m_identity;
    std::unique_ptr<standin::ChatEndpoints> m_chat;
    std::unique_ptr<standin::CallEndpoints> m_calls;
    SignedInShell m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Bo, in the meeting through a holder of his own with test pictures for a camera.
    struct Colleague {
        Session session;
        std::unique_ptr<ApiClient> api;
        std::unique_ptr<RemoteCallSessionRepository> calls;
        std::unique_ptr<RemoteChatRepository> chat;
        std::unique_ptr<JanusMeetingMedia> media;
        std::unique_ptr<MeetingCubit> cubit;
    };
    std::unique_ptr<Colleague> m_bo;

    QQuickItem *awaitShown(const QString &name, int timeout = 15000)
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = findNamed(m_window->contentItem(), name);
                return found != nullptr;
            },
            timeout);
        return found;
    }

    // A click in the middle of `item`, once the window has drawn it where it is now.
    bool click(QQuickItem *item)
    {
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        m_window->update();
        bool drawn = false;
        connect(
            m_window, &QQuickWindow::frameSwapped, this, [&] { drawn = true; }, Qt::SingleShotConnection);
        if (!QTest::qWaitFor([&] { return drawn; }, 5000))
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    void screenshot(const QString &name)
    {
        QVERIFY2(!test::saveScreenshot(m_window, u"end-to-end-"_s + name).isEmpty(), qPrintable(name));
    }

    MeetingCubit *meetingOfTheWindow()
    {
        QQuickItem *page = findNamed(m_window->contentItem(), u"InMeetingPage"_s);
        return page ? page->property("cubit").value<MeetingCubit *>() : nullptr;
    }

    std::unique_ptr<Colleague> colleagueBo()
    {
        auto bo = std::make_unique<Colleague>();
        const auto [access, refresh] = m_identity->signIn(u"u-bo"_s);
        bo->session.openWith(access, refresh);
        bo->api = std::make_unique<ApiClient>(AppConfig(m_service->apiBaseUrl().toString()), &bo->session);
        bo->calls = std::make_unique<RemoteCallSessionRepository>(*bo->api);
        bo->chat = std::make_unique<RemoteChatRepository>(
            *bo->api, [] { return u"u-bo"_s; }, nullptr);
        bo->media = std::make_unique<JanusMeetingMedia>(m_lab.gatewayUrl().toString(),
            JanusMeetingMedia::Engine{
                test::testSourceCapture(QSize(320, 180), 10), test::testScreenCapture(), std::nullopt, std::nullopt});
        MeetingCubit::Options options;
        options.callSessions = bo->calls.get();
        options.chatRepository = bo->chat.get();
        options.media = bo->media.get();
        options.resolveTarget = [](const QString &id) {
            MeetingTarget target;
            target.meetingId = id;
            target.kind = MeetingTargetKind::conversation;
            return target;
        };
        Person person{u"u-bo"_s, u"Bo Marsh"_s};
        person.isMe = true;
        bo->cubit = std::make_unique<MeetingCubit>(person, kConversation, false, false, std::move(options));
        return bo;
    }

private slots:
    void initTestCase()
    {
        VESK_START_GATEWAY_LAB(m_lab, "the end-to-end meeting needs the gateway lab");
        VESK_REQUIRE_PREREQUISITE(test::VirtualDisplay::available(), "the end-to-end meeting: Xvfb is not installed");
        QString problem;
        QVERIFY2(m_display.start(&problem), qPrintable(problem));
        // The screen the member shares; the window itself stays offscreen.
        qputenv("DISPLAY", m_display.name().toLocal8Bit());
        test::silenceAudioOutput();
        // A camera and a microphone plugged in before the meeting starts.
        test::plugTestDevice(test::TestDeviceKind::camera, kCameraPath, u"End-to-end camera"_s,
            u"videotestsrc is-live=true pattern=smpte"_s);
        test::plugTestDevice(test::TestDeviceKind::microphone, kMicrophonePath, u"End-to-end microphone"_s,
            u"audiotestsrc is-live=true wave=sine"_s);

        // Made inside the client's namespace, where the gateway is reached.
        m_service = std::make_unique<standin::StandInService>();
        QVERIFY(m_service->start());
        m_identity = std::make_unique<standin::IdentityEndpoints>(*m_service);
        m_chat = std::make_unique<standin::ChatEndpoints>(*m_service, *m_identity);
        loadSampleWorld(*m_service, *m_identity, *m_chat);
        m_calls = std::make_unique<standin::CallEndpoints>(*m_service, *m_identity, *m_chat);
        m_calls->gatewayRoomBase = test::GatewayLab::room(0);
        qputenv("VESK_MEDIA_GATEWAY_URL", m_lab.gatewayUrl().toString().toUtf8());
        m_shell = openSignedInShell(*m_service, *m_identity, m_folder.path(), u"u-ada"_s);
        // As the desktop start-up does: leaving a meeting outside a call window opens its route.
        AppRouter *router = &m_shell.root->router();
        CallWindowScope::instance().ouvrirLaRoute = [router](const QString &route) { router->go(route); };
        router->go(u"/chat/"_s + kConversation);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        test::failOnQmlWarnings(m_engine.get());
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        m_engine->load(QUrl(u"qrc:/qt/qml/Vesk/App/Main.qml"_s));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->resize(1280, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        if (m_bo) {
            m_bo->cubit->leave();
            test::await(m_bo->cubit->fermer(), 30000);
            m_bo.reset();
        }
        m_engine.reset();
        CallWindowScope::instance().ouvrirLaRoute = nullptr;
        AppScope::instance().install(nullptr);
        m_shell.root.reset();
        m_shell.container.reset();
        m_calls.reset();
        m_chat.reset();
        m_identity.reset();
        m_service.reset();
        test::unplugTestDevice(kCameraPath);
        test::unplugTestDevice(kMicrophonePath);
        qunsetenv("VESK_MEDIA_GATEWAY_URL");
        m_lab.stop();
    }

    void fromVideoCallToLeaving()
    {
        test::failOnException([&] {
            // The conversation's Video call opens the pre-join page in the window.
            QQuickItem *videoCall = awaitShown(u"chat-header-video"_s);
            QVERIFY2(videoCall, "the conversation shows no Video call");
            QVERIFY(click(findNamed(videoCall, u"splitMain"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(
                m_shell.root->router().location(), u"/meeting/"_s + kConversation + u"/prejoin"_s, 10000);
            QQuickItem *cameraSwitch = awaitShown(u"meeting-prejoin-camera-switch"_s);
            QVERIFY(cameraSwitch);
            if (!cameraSwitch->property("value").toBool())
                QVERIFY(click(cameraSwitch));
            QTRY_VERIFY(cameraSwitch->property("value").toBool());
            screenshot(u"prejoin"_s);
            QVERIFY(click(awaitShown(u"meeting-prejoin-join"_s)));

            // In the meeting, alone at first; then Bo joins and each sees the other.
            QTRY_COMPARE_WITH_TIMEOUT(m_shell.root->router().location(), u"/meeting/"_s + kConversation, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(meetingOfTheWindow(), 10000);
            MeetingCubit *ada = meetingOfTheWindow();
            QTRY_VERIFY_WITH_TIMEOUT(ada->state().connection == MeetingConnection::connected, 30000);
            m_bo = colleagueBo();
            m_bo->cubit->join();
            QTRY_VERIFY_WITH_TIMEOUT(m_bo->cubit->state().connection == MeetingConnection::connected, 30000);
            QVERIFY2(QTest::qWaitFor([&] { return receives(*ada, u"u-bo"_s); }, 30000),
                ("Ada does not see Bo: " + receivedSummary(*ada)).constData());
            QTRY_VERIFY_WITH_TIMEOUT(ada->state().hasParticipant(u"u-bo"_s), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(m_bo->cubit->state().hasParticipant(u"u-ada"_s), 10000);
            screenshot(u"meeting"_s);

            // The meeting chat is the conversation's own: what Ada writes there reaches it.
            QVERIFY(click(awaitShown(u"meeting-toolbar-chat"_s)));
            QQuickItem *editor = awaitShown(u"chat-composer-editor"_s, 20000);
            QVERIFY2(editor, "the meeting chat shows no composer");
            QVERIFY(click(editor));
            QTRY_VERIFY(m_window->activeFocusItem() != nullptr);
            for (const char character : QByteArrayLiteral("Hello from the meeting"))
                QTest::keyClick(m_window, character);
            QTest::keyClick(m_window, Qt::Key_Return);
            const auto written = [&] {
                for (const standin::ChatMessageRecord &message : m_chat->channels.at(kConversation).messages) {
                    if (message.authorId == u"u-ada"_s && message.body == u"Hello from the meeting"_s)
                        return true;
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(written(), 10000);
            screenshot(u"chat"_s);

            // A raised hand reaches the call service.
            QVERIFY(click(awaitShown(u"meeting-toolbar-hand"_s)));
            const auto handUp = [&] {
                for (auto &[id, call] : m_calls->calls) {
                    if (call.channelId == kConversation && call.running()) {
                        const standin::CallParticipant *me = call.participant(u"u-ada"_s);
                        return me && me->raiseHand;
                    }
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(handUp(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(ada->state().handRaised, 10000);

            // Sharing the screen: picked in the picker, received by Bo as a screen.
            QVERIFY(click(awaitShown(u"meeting-toolbar-share"_s)));
            QQuickItem *screen = awaitShown(u"screen-source-screen:0"_s, 20000);
            QVERIFY2(screen, "the picker lists no screen");
            screenshot(u"picker"_s);
            QVERIFY(click(screen));
            QTRY_VERIFY_WITH_TIMEOUT(ada->state().sharing, 30000);
            QVERIFY2(QTest::qWaitFor([&] { return receives(*m_bo->cubit, u"u-ada"_s, true); }, 30000),
                ("Bo does not receive Ada's screen: " + receivedSummary(*m_bo->cubit)).constData());
            QTRY_VERIFY_WITH_TIMEOUT(m_bo->cubit->state().participant(u"u-ada"_s)
                    && m_bo->cubit->state().participant(u"u-ada"_s)->screenSharing,
                10000);
            screenshot(u"sharing"_s);

            // Leaving: Ada is back in the conversation, and gone from Bo's meeting.
            QVERIFY(click(awaitShown(u"meeting-leave"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(m_shell.root->router().location(), u"/chat/"_s + kConversation, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bo->cubit->state().hasParticipant(u"u-ada"_s), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bo->cubit->remoteStreams().contains(u"u-ada"_s), 20000);
        });
    }
};

VESK_TEST_MAIN(TestMeetingEndToEnd)
#include "tst_meeting_end_to_end.moc"

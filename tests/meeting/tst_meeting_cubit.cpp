// The meeting state holder against the call service's stand-in, with the media and the realtime
// publisher replaced by recorders: state values, the join road and its failures, live media,
// roster and lifecycle signals, controls, leaving and closing.
#include "../app/container_rig.h"
#include "app/di/app_dependencies.h"
#include "await.h"
#include "call_data_rig.h"
#include "core/async/completion.h"
#include "core/auth/session_close_deferral.h"
#include "core/realtime/vesk_event_stream.h"
#include "features/calendar/data/calendar_repository.h"
#include "features/calendar/data/meeting_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/data/send_queue.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/application/meeting_screen_actions.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/loaded_meeting_media.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/presentation/meeting_device_choices.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cmath>

using namespace vesk;
using namespace vesk::meeting;
using vesk::standin::Reply;
using vesk::test::await;
using namespace Qt::StringLiterals;

namespace {

// Route patterns such as /calls/:id/leave are appended to this prefix, so scripted replies and
// request counts name a route in the same form.
const QString kApi = QStringLiteral("/api/v1");

Person person(const QString &id, const QString &name = {})
{
    Person p;
    p.id = id;
    p.name = name;
    return p;
}

// The upper-cased id stands in as the display name, so a tile has a name that differs from its id.
// The microphone is on unless asked otherwise, which lets a mute show as a change.
MeetingParticipant tile(const QString &id, bool mic = true)
{
    MeetingParticipant p;
    p.person = person(id, id.toUpper());
    p.micOn = mic;
    return p;
}

// The media of a call, as the holder drives it.
class FakeMedia final : public MeetingMedia {
public:
    // Answers are read when the matching method runs, so a test can refuse one attempt and then
    // set the flag back before a retry on the same object.
    bool connectAnswer = true;
    bool publishAnswer = true;
    bool shareAnswer = true;
    // The lists connects, audio and video grow together, one entry per attempt. The entry is added
    // before the answer is given, so a refused connection is recorded too, and an empty list
    // proves that the media was not even tried.
    QList<CallMediaTicket> connects;
    QList<bool> audio;
    QList<bool> video;
    bool selectAnswer = true;
    // Runs as a connection starts (a member who leaves or closes meanwhile).
    std::function<void()> whileConnecting;
    // Goes up by one per connection attempt, refused ones included, and nothing here puts it back.
    // A holder can thus compare the number it got with the current one to tell whether the
    // connection is still its own.
    quint64 number = 0;
    int leaves = 0;
    QList<bool> microphone;
    QList<bool> camera;
    QList<int> quality;
    QList<int> forced;
    QList<CallMediaTicket> renewals;
    // Counts both ways of sharing, partagerLEcran and partager, so a test can check that the media
    // was asked once whichever way the holder took.
    int shares = 0;
    int stops = 0;

    // The number and the lists are updated before the hook runs, so a member who leaves inside the
    // hook does so with a connection already under way. The answer comes last, which gives the
    // holder a positive result for a call that may be over by then.
    QCoro::Task<bool> connect(CallMediaTicket ticket, bool withVideo, bool withAudio) override
    {
        ++number;
        connects << ticket;
        audio << withAudio;
        video << withVideo;
        // The hook is emptied before it is called. It runs once, and a connection started from
        // inside it, or a later one, does not run it again.
        if (whileConnecting)
            std::exchange(whileConnecting, nullptr)();
        co_return connectAnswer;
    }
    // Counts the request and leaves the connection number as it is. Tests rely on the count to see
    // that a hang-up reached the media, or that it rightly did not.
    QCoro::Task<> leave() override
    {
        ++leaves;
        co_return;
    }
    quint64 connectionNumber() const override { return number; }
    webrtc::MediaStream *local() const override { return nullptr; }
    webrtc::MediaStream *localScreen() const override { return nullptr; }
    void setMicrophone(bool on) override { microphone << on; }
    void setCamera(bool on) override { camera << on; }
    QCoro::Task<bool> publierLaCamera() override { co_return publishAnswer; }
    QCoro::Task<bool> partagerLEcran() override
    {
        ++shares;
        co_return shareAnswer;
    }
    QCoro::Task<bool> partager(std::optional<QString>) override
    {
        ++shares;
        co_return shareAnswer;
    }
    QCoro::Task<> arreterLePartage() override
    {
        ++stops;
        co_return;
    }
    // Camera and microphone choices share one answer, so setting selectAnswer to false refuses
    // both kinds at once.
    QCoro::Task<bool> selectCamera(QString) override { co_return selectAnswer; }
    QCoro::Task<bool> selectMicrophone(QString) override { co_return selectAnswer; }
    QCoro::Task<bool> setNoiseSuppression(bool) override { co_return true; }
    void ajusterLaQualite(int count) override { quality << count; }
    void forcerLaQualite(int layer) override { forced << layer; }
    QCoro::Task<> renouvelerLeBillet(CallMediaTicket ticket) override
    {
        renewals << ticket;
        co_return;
    }
};

// The realtime link as the holder uses it for one call.
class FakeLink final : public VeskEventStream {
public:
    // Media states the holder told the others about, in order, with the call they were declared
    // for. An empty list shows that nothing was announced.
    QList<std::pair<QString, MediaFlags>> declared;
    // Keeps the last channel and call followed even after cesserDeSuivreAppel, which just counts.
    // Read it together with unfollows to know whether the link is still on the call.
    std::optional<std::pair<QString, QString>> followed;
    int unfollows = 0;

    void connect() override { }
    // One entry per change of watched channel. An entry without a value means that the link was
    // told to watch no channel, which is what a closing meeting leaves as the last entry.
    QList<std::optional<QString>> watched;
    void watch(const std::optional<QString> &channelId) override { watched << channelId; }
    void suivreAppel(const QString &channelId, const QString &callId) override { followed = {channelId, callId}; }
    void cesserDeSuivreAppel() override { ++unfollows; }
    bool declarerEtatMedia(const QString &callId, const MediaFlags &flags) override
    {
        declared << std::pair{callId, flags};
        return true;
    }
    // Plays a lifecycle message from the service. An empty actor is turned into an absent one, so
    // table rows can write "" for a signal that names nobody. The emission is synchronous for a
    // receiver on the same thread with a plain connection.
    void signal(const QString &type, const QString &callId, const QString &actor, QJsonObject metadata = {})
    {
        emit cycleDeVie(CallLifecycleSignal{
            type, callId, actor.isEmpty() ? std::nullopt : std::optional<QString>(actor), std::move(metadata)});
    }
};

// Answers a device check from three switches: answer refuses whatever is asked, while microphone
// and camera refuse just the device they stand for.
class FakeGate final : public MediaPermissionGate {
public:
    bool answer = true;
    bool microphone = true;
    bool camera = true;
    // A device that was not asked for cannot refuse. With camera false, a check of the microphone
    // alone passes, and a check of both fails. The single result does not say which of the two was
    // refused.
    QCoro::Task<bool> ensure(bool cam, bool mic) override
    {
        co_return answer && (!mic || microphone) && (!cam || camera);
    }
};

// A gate whose checks wait until it is opened; it notes, at each check, how many times the
// service had been asked to let the member into the call.
class HeldGate final : public MediaPermissionGate {
public:
    // Must be set before the first check, because calling an empty std::function throws.
    std::function<int()> joinsSoFar;
    QList<int> joinsAtCheck;
    bool opened = false;

    QCoro::Task<bool> ensure(bool, bool) override
    {
        // The count is taken before any waiting, so the test learns when the check began even
        // though the check itself is still held open.
        joinsAtCheck << joinsSoFar();
        // A check that starts after open() passes straight through. Without this flag it would
        // wait for a wake-up that has already been given.
        if (!opened)
            co_await m_opening.wait();
        co_return true;
    }
    void open()
    {
        // The flag is set before the waiters are woken, so a further check begun by a woken
        // coroutine already finds the gate open.
        opened = true;
        m_opening.wakeAll();
    }

private:
    WaitQueue<> m_opening;
};

// The machine's devices as the engine would list them; the speaker choice is recorded.
class FakeDevices final : public MediaDeviceEnumerator {
public:
    // Empty unless a test fills it, which is how a machine without a camera is played.
    MediaDeviceList list;
    QStringList outputs;
    QCoro::Task<MediaDeviceList> enumerate() override { co_return list; }
    QCoro::Task<> selectAudioOutput(QString deviceId) override
    {
        outputs << deviceId;
        co_return;
    }
};

// What is written goes to writes and does not change stored, so a read gives what the test
// prepared and not the latest text. The meeting id is ignored on reading but recorded on writing.
class FakeNotes final : public MeetingNotesStore {
public:
    std::optional<QString> stored;
    QList<std::pair<QString, QString>> writes;
    QCoro::Task<std::optional<QString>> read(QString) override { co_return stored; }
    QCoro::Task<> write(QString meetingId, QString text) override
    {
        writes << std::pair{meetingId, text};
        co_return;
    }
};

} // namespace

class TestMeetingCubit : public QObject {
    Q_OBJECT

    struct Holder {
        // Declared outside the Holder and held by reference, so a test must create the rig first.
        // The members below follow an order as well: cubit comes last and is therefore destroyed
        // first, while the recorders and repositories it points to still exist.
        test::CallDataRig &rig;
        FakeMedia media;
        FakeLink link;
        FakeGate gate;
        FakeNotes notes;
        SessionCloseDeferral deferral;
        std::unique_ptr<RemoteCallSessionRepository> calls;
        std::unique_ptr<RemoteChatRepository> chat;
        std::unique_ptr<MeetingCubit> cubit;

        using Tweak = std::function<void(MeetingCubit::Options &)>;

        // The user name decides both the service identity and the person in the meeting. Gate and
        // timers are off by default, so devices are not checked and periodic work does not run
        // unless a test asks for it.
        Holder(test::CallDataRig &r, const char *user = "u-ada", bool withGate = false, const Tweak &tweak = {},
            bool ticking = false, const QString &meetingId = QStringLiteral("c-meet"))
            : rig(r)
        {
            // Each holder has its own repositories with its own user's access, so several members
            // can share one rig and the service still tells their requests apart.
            calls = std::make_unique<RemoteCallSessionRepository>(rig.api(user));
            const QString me = QLatin1String(user);
            // The name is captured by value because the repository keeps the function beyond the
            // end of this constructor.
            chat = std::make_unique<RemoteChatRepository>(
                rig.api(user), [me] { return me; }, nullptr);
            MeetingCubit::Options options;
            options.callSessions = calls.get();
            options.chatRepository = chat.get();
            options.media = &media;
            options.mediaPublisher = &link;
            options.events = &link;
            options.deferral = &deferral;
            options.notes = &notes;
            // Short enough for a test to wait until a reaction disappears by itself, yet long
            // enough to see it on screen first.
            options.reactionLifetime = std::chrono::milliseconds(50);
            if (withGate)
                options.permissions = &gate;
            options.resolveTarget = [](const QString &id) { return test::conversationTarget(id); };
            // Runs after the defaults are filled in and before the cubit exists, so a test can
            // replace any of them, the shared media or the target resolver for instance.
            if (tweak)
                tweak(options);
            cubit = std::make_unique<MeetingCubit>(
                person(QLatin1String(user), QStringLiteral("Me")), meetingId, false, ticking, std::move(options));
        }
        // A reference to the live state, not a copy. A test that needs to compare before and after
        // must copy it.
        const MeetingState &state() const { return cubit->state(); }
        // Gives an empty string when there is no call, so a comparison with a real call id fails
        // instead of reading an empty optional.
        QString call() const { return cubit->callId().value_or(QString()); }
    };

    // Another member in the call, through their own repository.
    static QString joinAs(test::CallDataRig &rig, const char *user)
    {
        RemoteCallSessionRepository repo(rig.api(user));
        // Enters the call already running on the channel and starts one otherwise. The order of
        // calls therefore matters: the first member in starts the call, and calling this for Bo
        // and then Cy puts both into the same one.
        std::optional<ActiveCall> active = await(repo.active(QStringLiteral("c-meet")));
        QString id = active ? active->id : await(repo.start(QStringLiteral("c-meet"), true)).value_or(QString());
        // Awaited, so the service has answered the join by the time the call id is handed back.
        await(repo.join(id));
        return id;
    }

private slots:
    // Qt Test runs this before each test function and each data row. The session store is shared
    // by the whole process, so without emptying it a session saved by one test would still be
    // there for the next.
    void init() { MeetingSessionStore::shared().save({}); }

    // Works on a bare state, without a cubit, since pages, featured person and presenter are all
    // computed from the fields on demand.
    void derivedValues()
    {
        MeetingState s;
        // An empty gallery still has one page, page 0, so the view need not treat zero pages as a
        // case of its own.
        QCOMPARE(s.galleryPageCount(), 1);
        QCOMPARE(s.visibleGalleryPage(), 0);
        QVERIFY(s.galleryPageParticipants().isEmpty());
        QVERIFY(!s.featured() && !s.presenter());
        // The member counts as a participant although they have no tile: with an empty tile list
        // the count is 1.
        QCOMPARE(s.participantCount(), 1);
        for (int i = 0; i < 10; ++i)
            s.participants << tile(QStringLiteral("p%1").arg(i));
        // Nine tiles fill a page. Ten give two pages, p0 to p8 on page 0 and p9 alone on page 1.
        QCOMPARE(s.galleryPageCount(), 2);
        // The stored page may lie beyond the end, for example after people left. It is clamped on
        // reading, so a stored 5 with two pages shows page 1.
        s.galleryPage = 5;
        QCOMPARE(s.visibleGalleryPage(), 1);
        QCOMPARE(s.galleryPageParticipants().size(), 1);
        QCOMPARE(s.galleryPageParticipants().first().person.id, QStringLiteral("p9"));
        // A speaker without a tile must not leave the stage empty, so the first tile is featured
        // instead.
        s.activeSpeakerId = QStringLiteral("nobody");
        QCOMPARE(s.featured()->person.id, QStringLiteral("p0"));
        s.activeSpeakerId = QStringLiteral("p3");
        QCOMPARE(s.featured()->person.id, QStringLiteral("p3"));
        // From here the earlier marks stay set, which tests their rank. p3 still speaks when the
        // pinned p2 takes its place, and p2 is still pinned when the spotlighted p5 wins over
        // both.
        s.participants[2].pinned = true;
        QCOMPARE(s.featured()->person.id, QStringLiteral("p2"));
        s.participants[5].spotlighted = true;
        QCOMPARE(s.featured()->person.id, QStringLiteral("p5"));
        s.participants[7].screenSharing = true;
        QCOMPARE(s.presenter()->person.id, QStringLiteral("p7"));
        // The exact boundary: nine tiles fit on one page, so no empty second page may appear.
        s.participants.resize(9);
        QCOMPARE(s.galleryPageCount(), 1);
    }

    // The rows sit on both sides of the change of form. 3599 seconds is the last value shown as
    // minutes and seconds. From 3600 on an hour without padding comes first, and 3725 is 3600 +
    // 120 + 5, thus 1:02:05.
    void elapsedLabel_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("75 s") << 75 << "01:15";
        QTest::newRow("59:59") << 3599 << "59:59";
        QTest::newRow("one hour") << 3600 << "1:00:00";
        QTest::newRow("3725 s") << 3725 << "1:02:05";
    }
    void elapsedLabel()
    {
        QFETCH(int, seconds);
        QFETCH(QString, label);
        QCOMPARE(elapsedShortLabel(std::chrono::seconds(seconds)), label);
    }

    // A holder made before the session knew the member's name takes it once it is known; a
    // name it already has, another person and a blank name change nothing.
    void memberNamedLater_data()
    {
        // shownName is the name expected after the call. The first row gives the name with spaces
        // around it, so it also checks that they are trimmed.
        QTest::addColumn<QString>("startName");
        QTest::addColumn<QString>("givenId");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("nameless, then named") << QString() << u"me"_s << u" Ada Lovelace "_s << u"Ada Lovelace"_s;
        QTest::newRow("already named") << u"Ada"_s << u"me"_s << u"Ada Lovelace"_s << u"Ada"_s;
        QTest::newRow("someone else") << QString() << u"bo"_s << u"Bo Marsh"_s << QString();
        QTest::newRow("blank name") << QString() << u"me"_s << u"  "_s << QString();
    }

    void memberNamedLater()
    {
        QFETCH(QString, startName);
        QFETCH(QString, givenId);
        QFETCH(QString, givenName);
        QFETCH(QString, shownName);
        // Made without any service, since completing the name needs none.
        MeetingCubit cubit(person(u"me"_s, startName), u"dm-1"_s, false, false, {});
        QSignalSpy changes(&cubit, &MeetingCubit::stateChanged);
        cubit.completeOwnName(person(givenId, givenName));
        QCOMPARE(cubit.state().person.name, shownName);
        QCOMPARE(cubit.state().person.id, u"me"_s);
        // A call that changes nothing must also stay silent. When the expected name equals the
        // starting one, no stateChanged may be emitted, and otherwise exactly one.
        QCOMPARE(changes.count(), shownName == startName ? 0 : 1);
    }

    // Without a call service the holder is not live and fills the room from the resolver's people.
    // The slot checks the fixed picture this gives and the controls that still work in it.
    void demonstrationMeeting()
    {
        MeetingCubit::Options options;
        options.resolveTarget = [](const QString &id) {
            MeetingTarget target = test::conversationTarget(id);
            for (const char *p : {"a", "b", "c", "d"})
                target.people << person(QLatin1String(p), QLatin1String(p));
            return target;
        };
        MeetingCubit cubit(person(QStringLiteral("me")), QStringLiteral("demo"), false, false, std::move(options));
        // Stays attached to the end of the slot and checks the model's own consistency at each
        // change it announces, in addition to the explicit comparisons.
        QAbstractItemModelTester tester(cubit.participantModel());
        const MeetingState &s = cubit.state();
        QVERIFY(!s.live);
        QCOMPARE(s.participants.size(), 4);
        QCOMPARE(cubit.participantModel()->rowCount(), 4);
        const QList<bool> mics{
            s.participants[0].micOn, s.participants[1].micOn, s.participants[2].micOn, s.participants[3].micOn};
        const QList<bool> cams{s.participants[0].cameraOn, s.participants[1].cameraOn, s.participants[2].cameraOn,
            s.participants[3].cameraOn};
        // The demonstration values follow from the position in the list: the second person is
        // muted, and cameras are on for the first and third. The rotation below relies on b being
        // the muted one.
        QCOMPARE(mics, (QList<bool>{true, false, true, true}));
        QCOMPARE(cams, (QList<bool>{true, false, true, false}));
        QCOMPARE(s.activeSpeakerText(), QStringLiteral("a"));
        QVERIFY(s.hasUnreadChat);
        // Rotation goes over those who speak, skipping muted ones.
        cubit.rotateActiveSpeaker();
        QCOMPARE(cubit.state().activeSpeakerText(), QStringLiteral("c"));
        cubit.rotateActiveSpeaker();
        QCOMPARE(cubit.state().activeSpeakerText(), QStringLiteral("d"));
        cubit.rotateActiveSpeaker();
        QCOMPARE(cubit.state().activeSpeakerText(), QStringLiteral("a"));
        // No services: join records the choices and joins nothing.
        cubit.join();
        QVERIFY(cubit.state().joined);
        // joined records what the member chose, while connection tells about a real call. In a
        // demonstration the two differ, and code that needs a call must look at the connection.
        QCOMPARE(cubit.state().connection, MeetingConnection::idle);
        // The local id has a changing middle part, so just its start and the meeting id at its end
        // are compared.
        QVERIFY(cubit.localCallId()->startsWith(QStringLiteral("call-")));
        QVERIFY(cubit.localCallId()->endsWith(QStringLiteral("-demo")));
        // Sharing succeeds without any media to ask, because in a demonstration the state is all
        // there is to change.
        QVERIFY(await(cubit.startSharing()));
        QVERIFY(cubit.state().sharing);
        cubit.toggleCaptions();
        QVERIFY(cubit.state().captionsOn);
    }

    void viewControls()
    {
        MeetingCubit::Options options;
        options.resolveTarget = [](const QString &id) {
            MeetingTarget target = test::conversationTarget(id);
            for (int i = 0; i < 20; ++i)
                target.people << person(QStringLiteral("p%1").arg(i));
            return target;
        };
        MeetingCubit cubit(person(QStringLiteral("me")), QStringLiteral("demo"), false, false, std::move(options));
        // Twenty people make three pages of 9, 9 and 2, so the valid pages are 0 to 2.
        QCOMPARE(cubit.state().galleryPageCount(), 3);
        cubit.setGalleryPage(2);
        // Going past either end leaves the page where it is and does not wrap around. The same is
        // checked below for going back from page 0.
        cubit.nextGalleryPage();
        QCOMPARE(cubit.state().galleryPage, 2);
        cubit.setGalleryPage(0);
        cubit.previousGalleryPage();
        QCOMPARE(cubit.state().galleryPage, 0);
        // Opening another panel must not mark the chat as read. The unread mark goes when the chat
        // panel itself opens.
        cubit.togglePanel(MeetingSidePanel::participants);
        QVERIFY(cubit.state().hasUnreadChat);
        cubit.togglePanel(MeetingSidePanel::chat);
        QCOMPARE(cubit.state().panel, MeetingSidePanel::chat);
        QVERIFY(!cubit.state().hasUnreadChat);
        // Toggling the panel that is already open closes it, which leaves no panel at all and does
        // not return to the one shown before.
        cubit.togglePanel(MeetingSidePanel::chat);
        QCOMPARE(cubit.state().panel, MeetingSidePanel::none);
        cubit.setLayout(MeetingLayout::speaker);
        QCOMPARE(cubit.state().layout, MeetingLayout::speaker);
    }

    // Join, a second participant seen with their name, own state declared, leave on the service.
    void joinsAndLeaves()
    {
        test::CallDataRig rig;
        // Bo starts the call first, so Ada's join has to find the running call, and its id is
        // known here for comparison.
        const QString call = joinAs(rig, "u-bo");
        Holder h(rig);
        QAbstractItemModelTester tester(h.cubit->participantModel());
        QAbstractItemModelTester feeds(h.cubit->feedModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The holder puts off a sign-out from the moment it is made, before any join, and gives
        // that up when it closes at the end of this slot.
        QCOMPARE(h.deferral.count(), 1);
        h.cubit->setMic(false); // before any call: nothing is declared anywhere
        QVERIFY(h.link.declared.isEmpty());
        // Returns before the call is connected, which is why the next line waits for the state.
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QCOMPARE(h.call(), call);
        QCOMPARE(h.media.connects.size(), 1);
        QCOMPARE(h.link.followed->second, call);
        QCOMPARE(h.state().channelIdText(), QStringLiteral("c-meet"));
        // One declaration for the whole join, carrying the choice made beforehand: the microphone
        // was switched off earlier, so audioMuted is true. The media receives the same choice two
        // lines further down.
        QCOMPARE(h.link.declared.size(), 1);
        QCOMPARE(h.link.declared.first().first, call);
        QCOMPARE(h.link.declared.first().second.audioMuted, std::optional<bool>(true));
        QCOMPARE(h.media.microphone.last(), false);
        // Bo's tile arrives apart from the connection itself, so being connected is not enough to
        // read it and the test waits again.
        QTRY_VERIFY(h.state().hasParticipant(QStringLiteral("u-bo")));
        QCOMPARE(h.state().participant(QStringLiteral("u-bo"))->person.name.isEmpty(), false);
        QCOMPARE(h.cubit->participantModel()->rowCount(), 1);
        QTRY_VERIFY(!h.media.quality.isEmpty());
        // The number given to the media includes the member: Bo plus Ada makes 2, while the tile
        // model has one row.
        QCOMPARE(h.media.quality.last(), 2);

        // The member's own feed never becomes a tile or a stream.
        emit h.media.remotes(RemoteMedia{77, QStringLiteral("u-ada"), nullptr, false});
        QVERIFY(!h.state().hasParticipant(QStringLiteral("u-ada")));
        QCOMPARE(h.cubit->feedModel()->rowCount(), 0);
        // Two feeds of one person, 79 for the camera and 78 for the shared screen, told apart by
        // the last field. The feed model has a row per feed, so it reaches 2 while there is still
        // one tile for Bo.
        emit h.media.remotes(RemoteMedia{79, QStringLiteral("u-bo"), nullptr, false});
        emit h.media.remotes(RemoteMedia{78, QStringLiteral("u-bo"), nullptr, true});
        QCOMPARE(h.cubit->feedModel()->rowCount(), 2);
        QVERIFY(h.state().participant(QStringLiteral("u-bo"))->screenSharing);
        // Ending the screen feed takes away the sharing mark and one row. The tile stays because
        // feed 79 is still there.
        emit h.media.departs(78);
        QVERIFY(h.state().hasParticipant(QStringLiteral("u-bo")));
        QVERIFY(!h.state().participant(QStringLiteral("u-bo"))->screenSharing);
        QCOMPARE(h.cubit->feedModel()->rowCount(), 1);
        // The last feed gone: Bo is expected again, no longer in the call.
        emit h.media.departs(79);
        QVERIFY(!h.state().hasParticipant(QStringLiteral("u-bo")));
        QCOMPARE(h.state().invited.last().id, QStringLiteral("u-bo"));

        // Marks the state as left at once. Telling the service is a separate step, awaited below
        // through quitterLeService.
        h.cubit->leave();
        QVERIFY(h.state().left);
        await(h.cubit->quitterLeService());
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        // Closing after leaving must find nothing left to hang up on the service, so the number of
        // leave requests stays at 1.
        await(h.cubit->fermer());
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        QCOMPARE(h.deferral.count(), 0);
        QCOMPARE(h.link.unfollows, 1);
        // Unlike the service, the media may be told to leave more than once, so a lower bound is
        // checked here.
        QVERIFY(h.media.leaves >= 2);
    }

    // step picks the point of the join that fails. leftOnService follows from it: the service had
    // already let the member in for the last two rows, so the holder has to take them out again,
    // while earlier failures have nothing to undo.
    void joinFailures_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<MeetingConnectionFailure>("failure");
        QTest::addColumn<bool>("leftOnService");
        QTest::newRow("no channel") << 0 << MeetingConnectionFailure::unavailable << false;
        QTest::newRow("start refused") << 1 << MeetingConnectionFailure::callRefused << false;
        QTest::newRow("ticket refused") << 2 << MeetingConnectionFailure::callRefused << false;
        QTest::newRow("locked call") << 3 << MeetingConnectionFailure::locked << false;
        QTest::newRow("permissions refused") << 4 << MeetingConnectionFailure::permissionsDenied << true;
        QTest::newRow("media failed") << 5 << MeetingConnectionFailure::mediaFailed << true;
    }
    void joinFailures()
    {
        QFETCH(int, step);
        QFETCH(MeetingConnectionFailure, failure);
        QFETCH(bool, leftOnService);
        test::CallDataRig rig;
        // Bo's call has to exist for it to be locked, and the service answers Ada's join with the
        // code that tells a lock from an ordinary refusal.
        if (step == 3) {
            const QString call = joinAs(rig, "u-bo");
            rig.calls.calls.at(call).locked = true;
            rig.service.script("POST", kApi + QStringLiteral("/calls/:id/join"), {test::coded(403, "CALL_LOCKED")});
        }
        if (step == 1)
            rig.service.script("POST", kApi + QStringLiteral("/channels/:c/calls"), {Reply::failure(500)});
        if (step == 2)
            rig.service.script("POST", kApi + QStringLiteral("/calls/:id/join"), {Reply::failure(500)});
        Holder h(rig, "u-ada", true);
        // With answer false the gate refuses every check. The step also switches the camera on,
        // since a refused microphone alone would let the join go on.
        h.gate.answer = step != 4;
        h.media.connectAnswer = step != 5;
        // The camera refused (a missing microphone does not stop the join).
        if (step == 4)
            h.cubit->setCamera(true);
        // This row needs a holder without the resolver that Holder sets, so the cubit is rebuilt
        // with a meeting id that leads to no channel by itself.
        if (step == 0) {
            // Without a resolver only a conversation resolves.
            MeetingCubit::Options options;
            options.callSessions = h.calls.get();
            options.media = &h.media;
            // The new cubit is constructed before the assignment destroys the old one, so for a
            // moment both exist and point to the same media and repository.
            h.cubit = std::make_unique<MeetingCubit>(
                person(QStringLiteral("u-ada")), QStringLiteral("meet-now"), false, false, std::move(options));
        }
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::failed);
        QCOMPARE(h.state().connectionFailure, std::optional<MeetingConnectionFailure>(failure));
        // The leave request may go out after the failure is shown, hence the wait. Rows that
        // expect 0 pass at once.
        QTRY_COMPARE(
            rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), leftOnService ? 1 : 0);
        // The call is forgotten in every failing row. The end event sent below therefore concerns
        // a call the holder no longer has, and it must not replace the failure on screen.
        QVERIFY(!h.cubit->callId());
        if (leftOnService) {
            // The member was the last one in, so the service ends the call: the failure and its
            // Retry stay, rather than a meeting ended by the service.
            const QString left = rig.calls.calls.begin()->first;
            emit h.link.events(VeskEvent{
                VeskEventType::callEnded, QStringLiteral("c-meet"), 0, QJsonObject{{QStringLiteral("callId"), left}}});
            QVERIFY(!h.state().endedByService);
            QCOMPARE(h.state().connection, MeetingConnection::failed);
        }
        // Retrying after a media failure joins once the media works.
        if (step == 5) {
            h.media.connectAnswer = true;
            // Awaiting the retry brings it to its end, so the state is compared directly on the
            // next line without another wait.
            await(h.cubit->reconnecter());
            QCOMPARE(h.state().connection, MeetingConnection::connected);
        }
    }

    // The devices are checked while the service lets a member in, not after: the member is let
    // into the call on the service while the check is still open, and the media waits for the
    // check. A guest, who may only wait for the organiser, has the devices checked once let in.
    void devicesCheckedWhileTheServiceAnswers_data()
    {
        // joinsAtCheck is the number of join requests the service had received when the device
        // check began: 0 when the check starts ahead of the join, 1 when it follows.
        QTest::addColumn<bool>("guest");
        QTest::addColumn<int>("joinsAtCheck");
        QTest::newRow("member") << false << 0;
        QTest::newRow("guest") << true << 1;
    }
    void devicesCheckedWhileTheServiceAnswers()
    {
        QFETCH(bool, guest);
        QFETCH(int, joinsAtCheck);
        test::CallDataRig rig;
        const QString call = joinAs(rig, "u-bo");
        const auto joins
            = [&rig] { return int(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/join")).size()); };
        // Bo's own join was counted by the service as well. Subtracting it leaves the joins made
        // by the holder under test.
        const int before = joins();
        // Declared before the Holder, whose cubit keeps a pointer to it, so the gate is still
        // there when the cubit is destroyed.
        HeldGate gate;
        gate.joinsSoFar = [&] { return joins() - before; };
        Holder h(rig, "u-ada", false, [&](MeetingCubit::Options &options) {
            options.permissions = &gate;
            options.guest = guest;
        });
        h.cubit->join();
        // The call id appears while the gate is still closed, which proves that the service's
        // answer does not wait for the devices.
        QTRY_COMPARE(h.cubit->callId(), std::optional(call));
        // Comparing the whole list checks two things together: that one check was made, and how
        // many joins had come before it.
        QTRY_COMPARE(gate.joinsAtCheck, QList<int>{joinsAtCheck});
        QVERIFY(h.media.connects.isEmpty());
        QCOMPARE(h.state().connection, MeetingConnection::connecting);
        gate.open();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QCOMPARE(h.media.connects.size(), 1);
        // Still one check after the connection, so the devices are not asked for a second time
        // once the call goes ahead.
        QCOMPARE(gate.joinsAtCheck.size(), 1);
    }

    // Lifecycle signals of the call, each from the same joined start.
    void lifecycleSignals_data()
    {
        // expected names a branch of the slot below, not a value of the state. An empty actor
        // means a signal without one, and the actor "other" is a marker for a signal about a
        // different call, not a member.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<QString>("expected");
        QTest::newRow("locked") << "CALL_LOCKED"
                                << "" << QJsonObject() << "locked";
        QTest::newRow("recording") << "RECORDING_STARTED"
                                   << "" << QJsonObject() << "recording";
        QTest::newRow("paused") << "RECORDING_PAUSED"
                                << "" << QJsonObject() << "paused";
        QTest::newRow("consent by other") << "CALL_CONSENT_REQUESTED"
                                          << "u-bo" << QJsonObject() << "consent";
        // The member who asked for consent is not asked themselves, so the same signal that shows
        // a request from Bo changes nothing when it comes from Ada.
        QTest::newRow("consent by me") << "CALL_CONSENT_REQUESTED"
                                       << "u-ada" << QJsonObject() << "nothing";
        QTest::newRow("spotlight") << "PARTICIPANT_SPOTLIGHTED"
                                   << "u-bo" << QJsonObject() << "spotlight";
        // Signals that lack what they need, an actor here, a role or a readable emoji further
        // down, must leave the state untouched instead of being half applied.
        QTest::newRow("spotlight without actor") << "PARTICIPANT_SPOTLIGHTED"
                                                 << "" << QJsonObject() << "nothing";
        QTest::newRow("promoted me") << "PARTICIPANT_PROMOTED"
                                     << "u-ada" << QJsonObject() << "moderator";
        QTest::newRow("role co-organiser") << "PARTICIPANT_ROLE_CHANGED"
                                           << "u-ada" << QJsonObject{{"role", "CO_ORGANIZER"}} << "moderator";
        QTest::newRow("role without role") << "PARTICIPANT_ROLE_CHANGED"
                                           << "u-ada" << QJsonObject() << "nothing";
        QTest::newRow("kicked other") << "PARTICIPANT_KICKED"
                                      << "u-bo" << QJsonObject() << "kicked";
        // The same type has two meanings. For another person it removes their tile and lists them
        // as banned, and for the member it ends the meeting with the mark that a moderator did it.
        QTest::newRow("kicked me") << "PARTICIPANT_KICKED"
                                   << "u-ada" << QJsonObject() << "removed";
        QTest::newRow("muted me") << "PARTICIPANT_MUTED_BY_HOST"
                                  << "u-ada" << QJsonObject() << "forceMuted";
        QTest::newRow("muted other") << "PARTICIPANT_MUTED_BY_HOST"
                                     << "u-bo" << QJsonObject() << "boMuted";
        QTest::newRow("hand other") << "HAND_RAISED"
                                    << "u-bo" << QJsonObject() << "boHand";
        QTest::newRow("hand me") << "HAND_RAISED"
                                 << "u-ada" << QJsonObject() << "myHand";
        QTest::newRow("declined") << "CALL_DECLINED"
                                  << "u-cy" << QJsonObject() << "declined";
        // Ends the meeting like an end by the service, but without the mark of a removal.
        QTest::newRow("reconciled") << "CALL_RECONCILED"
                                    << "" << QJsonObject() << "ended";
        QTest::newRow("left") << "PARTICIPANT_LEFT"
                              << "u-bo" << QJsonObject() << "boGone";
        QTest::newRow("reaction by other") << "REACTION"
                                           << "u-bo" << QJsonObject{{"emoji", "👍"}} << "reaction";
        // The member's own reaction was already shown when they sent it, so its return through the
        // link must not add a second one.
        QTest::newRow("reaction by me") << "REACTION"
                                        << "u-ada" << QJsonObject{{"emoji", "👍"}} << "nothing";
        QTest::newRow("reaction without text") << "REACTION"
                                               << "u-bo" << QJsonObject{{"emoji", 3}} << "nothing";
        QTest::newRow("unknown type") << "SOMETHING_ELSE"
                                      << "u-bo" << QJsonObject() << "nothing";
        // The type is one that would lock the state for the right call, so an unchanged state can
        // come from nothing but the call id.
        QTest::newRow("other call") << "CALL_LOCKED"
                                    << "other" << QJsonObject() << "nothing";
    }
    void lifecycleSignals()
    {
        QFETCH(QString, type);
        QFETCH(QString, actor);
        QFETCH(QJsonObject, metadata);
        QFETCH(QString, expected);
        test::CallDataRig rig;
        joinAs(rig, "u-bo");
        Holder h(rig);
        h.cubit->join();
        // Several branches read Bo's tile through a pointer, so the signal must not be sent before
        // the tile exists.
        QTRY_VERIFY(h.state().hasParticipant(QStringLiteral("u-bo")));
        // A copy, taken just before the signal. The rows that expect nothing compare the whole
        // state with it, so a change in any compared field fails them.
        const MeetingState before = h.state();
        // Both conditions are needed to send a foreign call id. The other rows that expect nothing
        // use the real call, so that they are refused for their content and not for the id.
        const QString call = expected == QLatin1String("nothing") && actor == QLatin1String("other")
            ? QStringLiteral("another-call")
            : h.call();
        // The marker is replaced by an empty actor, which makes this signal equal to the "locked"
        // row apart from the call id.
        h.link.signal(type, call, actor == QLatin1String("other") ? QString() : actor, metadata);
        // No waiting from here on: the signal is delivered within the emission, and the state must
        // already show it.
        const MeetingState &s = h.state();
        // Looks the tile up again at each use. A pointer taken earlier could be stale once the
        // participants change, and here a null result is itself what some rows expect.
        const auto bo = [&s] { return s.participant(QStringLiteral("u-bo")); };
        if (expected == QLatin1String("nothing"))
            QCOMPARE(s, before);
        else if (expected == QLatin1String("locked"))
            QVERIFY(s.locked);
        else if (expected == QLatin1String("recording"))
            QVERIFY(s.recording && !s.recordingPaused);
        else if (expected == QLatin1String("paused"))
            QVERIFY(!s.recording && s.recordingPaused);
        else if (expected == QLatin1String("consent"))
            QVERIFY(s.consentRequested);
        else if (expected == QLatin1String("spotlight"))
            QVERIFY(bo()->spotlighted && s.spotlightUserId == QStringLiteral("u-bo"));
        else if (expected == QLatin1String("moderator"))
            QVERIFY(s.moderator && s.hosts.contains(QStringLiteral("u-ada")));
        else if (expected == QLatin1String("kicked"))
            QVERIFY(!bo() && s.bans.size() == 1 && s.bans.first().id == QStringLiteral("u-bo"));
        else if (expected == QLatin1String("removed"))
            QVERIFY(s.endedByService && s.removedByModerator && s.participants.isEmpty());
        else if (expected == QLatin1String("forceMuted"))
            QVERIFY(s.forceMuted && !s.micOn && h.media.microphone.last() == false);
        else if (expected == QLatin1String("boMuted"))
            QVERIFY(!bo()->micOn);
        else if (expected == QLatin1String("boHand"))
            QVERIFY(bo()->handRaised);
        else if (expected == QLatin1String("myHand"))
            QVERIFY(s.handRaised);
        else if (expected == QLatin1String("declined"))
            QVERIFY(s.declinedBy == QStringLiteral("u-cy"));
        else if (expected == QLatin1String("ended"))
            QVERIFY(s.endedByService && !s.removedByModerator);
        else if (expected == QLatin1String("reaction"))
            QVERIFY(s.reactions.size() == 1 && s.reactions.first().emoji == QStringLiteral("👍"));
        else if (expected == QLatin1String("boGone"))
            QVERIFY(!bo());
        else
            QFAIL("unknown expectation");
    }

    // A hand raised before the tile exists shows on the tile made later.
    void handBeforeTile()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // Cy is not in the call as far as the holder knows. The raised hand has to be remembered
        // for the id without making a tile.
        h.link.signal(QStringLiteral("HAND_RAISED"), h.call(), QStringLiteral("u-cy"));
        QVERIFY(!h.state().hasParticipant(QStringLiteral("u-cy")));
        // The signal announces the member, and the tile follows a little later, so the test waits
        // for it.
        h.link.signal(QStringLiteral("PARTICIPANT_JOINED"), h.call(), QStringLiteral("u-cy"));
        QTRY_VERIFY(h.state().hasParticipant(QStringLiteral("u-cy")));
        QVERIFY(h.state().participant(QStringLiteral("u-cy"))->handRaised);
        // A media state about the member changes no tile; one about Cy changes Cy's.
        emit h.link.etatsMedia(
            CallMediaState{h.call(), QStringLiteral("u-cy"), true, std::nullopt, std::nullopt, std::nullopt});
        // A media state carries optional fields, and an absent one means no change. Here audio
        // alone is given, so the microphone goes off and the raised hand stays.
        QVERIFY(!h.state().participant(QStringLiteral("u-cy"))->micOn);
        QVERIFY(h.state().participant(QStringLiteral("u-cy"))->handRaised);
    }

    void controls()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // The join itself declares a state. Clearing the list makes sure that the entries read
        // below come from the controls.
        h.link.declared.clear();
        // "No audio" mutes the microphone for real and tells the others.
        h.cubit->setAudioMode(MeetingAudioMode::none);
        QVERIFY(!h.state().micOn);
        QCOMPARE(h.media.microphone.last(), false);
        QCOMPARE(h.link.declared.last().second.audioMuted, std::optional<bool>(true));
        // Returning to computer audio does not unmute: the member would otherwise be heard without
        // having asked for it.
        h.cubit->setAudioMode(MeetingAudioMode::computer);
        QVERIFY(!h.state().micOn);
        // The camera shows on at once and goes back off when it cannot be published.
        h.media.publishAnswer = false;
        // Collects the camera value at each state change. The end state is the same as the start,
        // so this record is the one proof that the camera was shown on in between, and the exact
        // pair also rules out further state changes.
        QList<bool> cameraShown;
        QObject::connect(
            h.cubit.get(), &CubitBase::stateChanged, this, [&cameraShown, &h] { cameraShown << h.state().cameraOn; });
        h.cubit->setCamera(true);
        QTRY_VERIFY(!h.state().cameraOn);
        QCOMPARE(cameraShown, (QList<bool>{true, false}));
        // Sharing: a second start asks the media once only; stopping declares first.
        QVERIFY(await(h.cubit->startSharing()));
        QVERIFY(await(h.cubit->startSharing()));
        // The second start finds the sharing already on and reports success without asking the
        // media again.
        QCOMPARE(h.media.shares, 1);
        QCOMPARE(h.link.declared.last().second.screenSharing, std::optional<bool>(true));
        await(h.cubit->stopSharing());
        QCOMPARE(h.media.stops, 1);
        QCOMPARE(h.link.declared.last().second.screenSharing, std::optional<bool>(false));
        // Received quality: a fixed layer is forced; automatic sends nothing at once.
        await(h.cubit->setVideoQuality(1));
        // The fixed layer reaches the media as given. The list is still the same after the return
        // to automatic, so no extra request was made for it.
        QCOMPARE(h.media.forced, QList<int>{1});
        await(h.cubit->setVideoQuality(std::nullopt));
        QCOMPARE(h.media.forced, QList<int>{1});
    }

    // Rights withdrawn for an attendee switch the microphone off and keep it off; an owner keeps it.
    void rightsWithdrawn_data()
    {
        // applies tells whether the channel's attendee rights bind this user. It drives the
        // expectations below, most of them in the negative.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("applies");
        QTest::newRow("attendee") << "u-bo" << true;
        QTest::newRow("owner") << "u-ada" << false;
    }
    void rightsWithdrawn()
    {
        QFETCH(QString, user);
        QFETCH(bool, applies);
        test::CallDataRig rig;
        // Set before the holder is made, so the join meets the channel with these permissions from
        // its first reading.
        rig.chat.channel(QStringLiteral("c-meet"))->defaultPermissions = 0x01 | 0x20 | 0x40 | 0x80;
        Holder h(rig, user == QLatin1String("u-bo") ? "u-bo" : "u-ada");
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // The rights are read apart from the connection. Once they are in, the values derived from
        // them can be compared without a wait.
        QTRY_VERIFY(!h.state().attendeeRights.mic);
        // attendeeRights describes the attendees and is the same for both users. Whether it
        // concerns the member is a separate flag, and the microphone follows the two together.
        QCOMPARE(h.state().rightsApplyToMe, applies);
        QCOMPARE(h.state().recordingAllowed, !applies);
        QCOMPARE(h.state().micOn, !applies);
        // Two toggles bring an owner back to an open microphone, while an attendee stays muted
        // through both. After a single toggle both would show it off, and the rows could not be
        // told apart.
        h.cubit->toggleMic();
        h.cubit->toggleMic();
        QCOMPARE(h.state().micOn, !applies);
    }

    // A host's changes that the service refuses put back what was shown when they began.
    void moderationRefused()
    {
        test::CallDataRig rig;
        Holder h(rig); // Ada starts the call and hosts it
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        joinAs(rig, "u-bo");
        h.link.signal(QStringLiteral("PARTICIPANT_JOINED"), h.call(), QStringLiteral("u-bo"));
        QTRY_VERIFY(h.state().hasParticipant(QStringLiteral("u-bo")));
        const QString bo = QStringLiteral("u-bo");
        // Refuses one request of the given route. In most blocks below, the first try meets this
        // refusal and the second gets the normal answer, so one pair of calls covers both the
        // undoing and the success.
        const auto refuseNext = [&rig](const QByteArray &method, const char *path) {
            rig.service.script(method, kApi + QLatin1String(path), {Reply::failure(403)});
        };

        // Bo had muted himself: a refused host mute leaves his microphone off, not on.
        emit h.link.etatsMedia(CallMediaState{h.call(), bo, true, std::nullopt, std::nullopt, std::nullopt});
        refuseNext("POST", "/calls/:id/participants/:u/mute");
        // The awaited result is false, and by then the tile is restored. The right value is the
        // one from before the attempt: simply switching the microphone back on would show Bo as
        // audible when he had muted himself.
        QVERIFY(!await(h.cubit->muteParticipant(bo)));
        QVERIFY(!h.state().participant(bo)->micOn);
        emit h.link.etatsMedia(CallMediaState{h.call(), bo, false, std::nullopt, std::nullopt, std::nullopt});
        QVERIFY(await(h.cubit->muteParticipant(bo)));
        QVERIFY(!h.state().participant(bo)->micOn);

        // Cy held the spotlight: a refused spotlight on Bo gives it back to Cy.
        h.link.signal(QStringLiteral("PARTICIPANT_SPOTLIGHTED"), h.call(), QStringLiteral("u-cy"));
        refuseNext("POST", "/calls/:id/participants/:u/spotlight");
        // Cy has no tile in this meeting, so what is put back has to come from the remembered
        // spotlight id and not from marks on the tiles.
        QVERIFY(!await(h.cubit->toggleSpotlight(bo)));
        QCOMPARE(h.state().spotlightUserId, std::optional<QString>(QStringLiteral("u-cy")));
        QVERIFY(!h.state().participant(bo)->spotlighted);
        QVERIFY(await(h.cubit->toggleSpotlight(bo)));
        QVERIFY(h.state().participant(bo)->spotlighted);

        refuseNext("PUT", "/calls/:id/lock");
        QVERIFY(!await(h.cubit->toggleLock()));
        QVERIFY(!h.state().locked);
        // A copy of the set, so the comparison after the refused role change is with the hosts as
        // they were before it.
        const QSet<QString> hosts = h.state().hosts;
        refuseNext("PUT", "/calls/:id/participants/:u/role");
        QVERIFY(!await(h.cubit->setParticipantRole(bo, QStringLiteral("CO_ORGANIZER"))));
        QCOMPARE(h.state().hosts, hosts);
        // A role that changes nothing asks nothing.
        const qsizetype roleRequests
            = rig.service.requestsTo("PUT", kApi + QStringLiteral("/calls/:id/participants/:u/role")).size();
        // PRESENTER does not alter what Bo has, so the answer is true without a request, and the
        // count taken above must not move.
        QVERIFY(await(h.cubit->setParticipantRole(bo, QStringLiteral("PRESENTER"))));
        QCOMPARE(rig.service.requestsTo("PUT", kApi + QStringLiteral("/calls/:id/participants/:u/role")).size(),
            roleRequests);
        // Nobody in the lobby by that name: refused without a request.
        QVERIFY(!await(h.cubit->admettre(QStringLiteral("u-zed"))));

        refuseNext("POST", "/calls/:id/end");
        // A refused end leaves the host in the meeting. left is set when the service accepts, so
        // the host can try again.
        QVERIFY(!await(h.cubit->endMeeting()));
        QVERIFY(!h.state().left);
        QVERIFY(await(h.cubit->endMeeting()));
        QVERIFY(h.state().left);
    }

    void muteEveryoneSkipsHosts()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // Ada is in first and started the call, so Bo and Cy join hers.
        joinAs(rig, "u-bo");
        joinAs(rig, "u-cy");
        // Cy co-organises on the service before anyone reads the roster, so every read agrees.
        rig.calls.calls.at(h.call()).participant(QStringLiteral("u-cy"))->role = QStringLiteral("CO_ORGANIZER");
        for (const char *user : {"u-bo", "u-cy"})
            h.link.signal(QStringLiteral("PARTICIPANT_JOINED"), h.call(), QLatin1String(user));
        QTRY_COMPARE(h.state().participants.size(), 2);
        // The signal says the same as the role set on the service. The holder knows Cy as a host
        // from this signal, whichever of the two it learns from first.
        h.link.signal(QStringLiteral("PARTICIPANT_PROMOTED"), h.call(), QStringLiteral("u-cy"));
        // The result is the number of people actually muted: Bo makes 1, and Cy is passed over as
        // a host.
        QCOMPARE(await(h.cubit->couperToutLeMonde()), 1);
        QVERIFY(!h.state().participant(QStringLiteral("u-bo"))->micOn);
        QVERIFY(h.state().participant(QStringLiteral("u-cy"))->micOn);
        // With Bo already muted and Cy exempt nobody is left to mute, so a repeated request
        // reports 0.
        QCOMPARE(await(h.cubit->couperToutLeMonde()), 0);
    }

    void recordingOutcomes()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        const QString start = kApi + QStringLiteral("/calls/:id/recordings");
        // The code in the reply decides the outcome. A missing consent is reported apart from a
        // plain refusal, so the screen can ask for it, and nothing is shown as recording.
        rig.service.script("POST", start, {test::coded(409, "RECORDING_CONSENT_REQUIRED")});
        QCOMPARE(await(h.cubit->toggleRecording()), RecordingOutcome::consentementRequis);
        QVERIFY(!h.state().recording);
        QCOMPARE(await(h.cubit->toggleRecording()), RecordingOutcome::demarre);
        QVERIFY(h.state().recording);
        // Matches the actions on an existing recording, a different route from the one that starts
        // it. The toggle goes to this one once a recording runs.
        rig.service.script("POST", kApi + QStringLiteral("/calls/:id/recordings/:r/:action"), {Reply::failure(500)});
        // A refused pause leaves the recording shown as running, since on the service it still is.
        QCOMPARE(await(h.cubit->toggleRecording()), RecordingOutcome::refus);
        QVERIFY(h.state().recording);
        QCOMPARE(await(h.cubit->toggleRecording()), RecordingOutcome::enPause);
        QVERIFY(!h.state().recording && h.state().recordingPaused);
        // The toggle goes through start, pause and resume. It does not end the recording.
        QCOMPARE(await(h.cubit->toggleRecording()), RecordingOutcome::repris);

        // A new holder of the same member finds the running recording and stops that one.
        Holder again(rig);
        again.cubit->join();
        QTRY_COMPARE(again.state().connection, MeetingConnection::connected);
        // The recording was begun by another holder, so this one has to learn of it from the
        // service after connecting, hence the wait.
        QTRY_VERIFY(again.state().recording);
        QCOMPARE(await(again.cubit->toggleRecording()), RecordingOutcome::enPause);
        // A start refused because a recording is already active is not a failure for the member:
        // it has its own outcome, and the state shows the recording as on.
        rig.service.script("POST", start, {test::coded(409, "RECORDING_ALREADY_ACTIVE")});
        QCOMPARE(await(again.cubit->toggleRecording()), RecordingOutcome::dejaEnCours);
        QVERIFY(again.state().recording);
        // Without a call nothing is asked.
        Holder idle(rig, "u-cy");
        // This holder has not joined, so both requests are refused at once for want of a call.
        QVERIFY(!await(idle.cubit->deleteRecording(QStringLiteral("r1"))));
        QCOMPARE(await(idle.cubit->toggleRecording()), RecordingOutcome::refus);
    }

    void reactions()
    {
        // A demonstration holder that does not tick keeps reactions until they are dismissed.
        MeetingCubit demo(person(QStringLiteral("me")), QStringLiteral("demo"), false, false, {});
        for (int i = 0; i < 9; ++i)
            demo.react(QStringLiteral("🎉"));
        QCOMPARE(demo.state().reactions.size(), 9);
        // Positions are computed and not random, so fixed numbers can be expected. The second is
        // compared within a tolerance because a computed double need not equal the written 0.36
        // exactly.
        QCOMPARE(demo.state().reactions.first().x, 0.2);
        QVERIFY(std::abs(demo.state().reactions.at(8).x - 0.36) < 1e-9);
        // Dismissing the same reaction twice, or one that does not exist, must be harmless: of the
        // nine, one is removed and eight remain.
        demo.dismissReaction(3);
        demo.dismissReaction(3);
        demo.dismissReaction(42);
        QCOMPARE(demo.state().reactions.size(), 8);

        // Live: nothing before the call; once joined, shown, sent, and gone after their time.
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->react(QStringLiteral("👍"));
        // A live holder that is not in a call shows no reaction, unlike the demonstration above,
        // as there is nobody to send it to.
        QVERIFY(h.state().reactions.isEmpty());
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        h.cubit->react(QStringLiteral("👍"));
        // Shown before the service has answered. The request is waited for on the next line, and
        // the disappearance after its 50 milliseconds on the one after.
        QCOMPARE(h.state().reactions.size(), 1);
        QTRY_COMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/reactions")).size(), 1);
        QTRY_VERIFY(h.state().reactions.isEmpty());
        // A reaction dismissed early is removed once; its timer no longer fires.
        h.cubit->react(QStringLiteral("👏"));
        // The id is taken while the reaction is still listed. Dismissing by id keeps the one added
        // next, though it has the same emoji, from being mistaken for it.
        const qint64 id = h.state().reactions.first().id;
        h.cubit->dismissReaction(id);
        QVERIFY(h.state().reactions.isEmpty());
        h.cubit->react(QStringLiteral("👏"));
        QTRY_VERIFY(h.state().reactions.isEmpty());
        // The hand follows the service's answer; a failure leaves it.
        await(h.cubit->toggleHand());
        QVERIFY(h.state().handRaised);
        // The failure hits the attempt to lower the hand. It stays raised, as others still see it
        // that way.
        rig.service.script("POST", kApi + QStringLiteral("/calls/:id/raise-hand"), {Reply::failure(500)});
        await(h.cubit->toggleHand());
        QVERIFY(h.state().handRaised);
        // An answer made of spaces and line breaks counts as no report, so the member is not
        // offered an empty file.
        rig.service.script("GET", kApi + QStringLiteral("/calls/:id/participants/download"), {Reply::text("  \n ")});
        QVERIFY(!await(h.cubit->attendanceReportCsv()));
    }

    void notesAreKept()
    {
        FakeNotes earlier;
        // What an earlier visit left in the store. The holder reads it after it is built, so the
        // test waits for the text to appear.
        earlier.stored = QStringLiteral("agenda");
        MeetingCubit::Options options;
        options.notes = &earlier;
        MeetingCubit reopened(person(QStringLiteral("me")), QStringLiteral("m1"), false, false, std::move(options));
        QTRY_COMPARE(reopened.state().notes, QStringLiteral("agenda"));

        test::CallDataRig rig;
        Holder h(rig);
        // Two edits in quick succession lead to one write with the later text. Writing waits for a
        // pause in typing, and each edit replaces what was due to be written.
        h.cubit->setNotes(QStringLiteral("a"));
        h.cubit->setNotes(QStringLiteral("ab"));
        QTRY_COMPARE(h.notes.writes.size(), 1);
        QCOMPARE(h.notes.writes.first(), (std::pair{QStringLiteral("c-meet"), QStringLiteral("ab")}));
        // Typed just before the screen closes: still kept.
        h.cubit->setNotes(QStringLiteral("abc"));
        // Closing does not wait for the pause but writes the pending text first. Once fermer has
        // finished, the last text is in the store.
        await(h.cubit->fermer());
        QCOMPARE(h.notes.writes.last().second, QStringLiteral("abc"));
    }

    void invitations()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        joinAs(rig, "u-bo");
        h.link.signal(QStringLiteral("PARTICIPANT_JOINED"), h.call(), QStringLiteral("u-bo"));
        QTRY_VERIFY(h.state().hasParticipant(QStringLiteral("u-bo")));
        // A copy to compare with. The list may already hold people expected in this channel, so
        // the checks are made relative to it.
        const QList<Person> before = h.state().invited;
        Person me = person(QStringLiteral("u-ada"));
        // Neither the member nor someone already in the call may be listed as invited.
        h.cubit->addParticipants({me, person(QStringLiteral("u-bo"))});
        QCOMPARE(h.state().invited, before);
        // The same person twice in one request adds a single entry, so repeats are removed within
        // the request as well as against the existing list.
        h.cubit->addParticipants({person(QStringLiteral("u-zoe"), QStringLiteral("Zoe")),
            person(QStringLiteral("u-zoe"), QStringLiteral("Zoe"))});
        QCOMPARE(h.state().invited.size(), before.size() + 1);
        // Without an invitation service the answer is "unavailable" and nothing changes.
        QCOMPARE(await(h.cubit->ajouterALaReunion(person(QStringLiteral("u-yan")))),
            std::optional<MeetingInviteFault>(MeetingInviteFault::unavailable));
        QVERIFY(await(h.cubit->faireSonner({QStringLiteral("u-cy")})).has_value());
    }

    // Messages typed before the channel is known wait and go out once it is; the echo and the
    // answer meet in one message; the link watches the meeting's channel, then nothing again.
    void meetingChat()
    {
        test::CallDataRig rig;
        Holder h(rig);
        // The cubit is rebuilt here because the chat needs a send queue, which Holder does not set
        // up. The queue uses Holder's chat repository, so it can be made only after the Holder.
        SendQueue queue(h.chat.get());
        MeetingCubit::Options options;
        options.callSessions = h.calls.get();
        options.chatRepository = h.chat.get();
        options.media = &h.media;
        options.mediaPublisher = &h.link;
        options.events = &h.link;
        options.sendQueue = &queue;
        options.notes = &h.notes;
        options.resolveTarget = [](const QString &id) { return test::conversationTarget(id); };
        h.cubit = std::make_unique<MeetingCubit>(person(QStringLiteral("u-ada"), QStringLiteral("Ada")),
            QStringLiteral("c-meet"), false, false, std::move(options));
        // A message of spaces is dropped. The next one is trimmed to "early", so the list holds
        // one message and not two.
        h.cubit->sendChatMessage(QStringLiteral("   "));
        h.cubit->sendChatMessage(QStringLiteral(" early "));
        // Shown at once, waiting for the channel.
        QCOMPARE(h.state().chatMessages.size(), 1);
        QCOMPARE(h.state().chatMessages.first().delivery, MessageDelivery::pending);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // The message is looked for by its text, wherever it stands in the list, until the queue
        // has sent it.
        QTRY_VERIFY(
            std::any_of(h.state().chatMessages.cbegin(), h.state().chatMessages.cend(), [](const ChatMessage &m) {
                return m.text == QStringLiteral("early") && m.delivery == MessageDelivery::sent;
            }));
        QCOMPARE(h.link.watched.last(), std::optional<QString>(QStringLiteral("c-meet")));
        const qsizetype count = h.state().chatMessages.size();
        // The echo of the sent message changes it in place, it is not listed twice.
        const ChatMessage sent = h.state().chatMessages.last();
        // The echo carries the id the message got when it was sent. The match is made on that id,
        // and the count therefore does not change.
        emit h.link.events(VeskEvent{VeskEventType::messageCreated, QStringLiteral("c-meet"), 0,
            QJsonObject{{QStringLiteral("messageId"), sent.id}, {QStringLiteral("text"), QStringLiteral("early")},
                {QStringLiteral("authorId"), QStringLiteral("u-ada")}}});
        QCOMPARE(h.state().chatMessages.size(), count);
        // The member's own message must not make the chat look unread to them.
        QVERIFY(!h.state().hasUnreadChat);
        // Someone else writes: unread while the chat panel is closed.
        emit h.link.events(VeskEvent{VeskEventType::messageCreated, QStringLiteral("c-meet"), 0,
            QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m-bo")},
                {QStringLiteral("text"), QStringLiteral("hi")}, {QStringLiteral("authorId"), QStringLiteral("u-bo")}}});
        QCOMPARE(h.state().chatMessages.size(), count + 1);
        QVERIFY(h.state().hasUnreadChat);
        // A deletion carries the message id alone, which is enough to take Bo's message out again.
        emit h.link.events(VeskEvent{VeskEventType::messageDeleted, QStringLiteral("c-meet"), 0,
            QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m-bo")}}});
        QCOMPARE(h.state().chatMessages.size(), count);
        await(h.cubit->fermer());
        // The last thing asked of the link is to watch no channel, so a closed meeting leaves no
        // channel followed behind it.
        QCOMPARE(h.link.watched.last(), std::optional<QString>());
    }

    // A colleague's message that comes while the meeting reads its conversation's history is
    // kept beside it: the channel is followed before the history is read.
    void messageDuringTheHistoryIsKept()
    {
        test::CallDataRig rig;
        // Posted before the holder exists, so it can reach the list by the history alone.
        rig.chat.post(*rig.chat.channel(QStringLiteral("c-meet")), QStringLiteral("u-cy"), QStringLiteral("before"));
        // Every answer comes late, so the history is still on its way when the message comes.
        rig.service.setAnswerLatency(std::chrono::milliseconds(200), std::chrono::milliseconds(200));
        Holder h(rig);
        h.cubit->join();
        // The service has received the request at this point, but its answer is held back. That
        // gap is where the live message is placed.
        QTRY_VERIFY(!rig.service.requestsTo("GET", kApi + QStringLiteral("/channels/:c/messages")).isEmpty());
        // Followed already, while the history is still on its way.
        QCOMPARE(h.link.watched.size(), 1);
        // Confirms that the history has not arrived. Without this check the slot could pass
        // without testing the overlap at all.
        QVERIFY(h.state().chatMessages.isEmpty());
        emit h.link.events(VeskEvent{VeskEventType::messageCreated, QStringLiteral("c-meet"), 0,
            QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m-live")},
                {QStringLiteral("text"), QStringLiteral("during")},
                {QStringLiteral("authorId"), QStringLiteral("u-bo")}}});
        // The history's message, then the one that came meanwhile.
        const auto listed = [&h] {
            QStringList all;
            // The history's message has an id made by the service, so it is named by its text, and
            // the live one by its known id. One list then shows both presence and order.
            for (const ChatMessage &message : h.state().chatMessages)
                all << (message.id == QStringLiteral("m-live") ? message.id : message.text);
            return all;
        };
        const QStringList expected{QStringLiteral("before"), QStringLiteral("m-live")};
        QTRY_COMPARE(listed(), expected);
        QVERIFY(h.state().hasUnreadChat);
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // Compared again once connected, because the rest of the join must neither replace the
        // merged list nor repeat a message.
        QCOMPARE(listed(), expected);
    }

    void endOfCallAndClose()
    {
        test::CallDataRig rig;
        Holder h(rig);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        const QString call = h.call();
        // An end event on the right channel but for a different call. The call id decides, so the
        // meeting must go on.
        VeskEvent other{VeskEventType::callEnded, QStringLiteral("c-meet"), 0,
            QJsonObject{{QStringLiteral("callId"), QStringLiteral("another")}}};
        emit h.link.events(other);
        QVERIFY(!h.state().endedByService);
        VeskEvent ended{
            VeskEventType::callEnded, QStringLiteral("c-meet"), 0, QJsonObject{{QStringLiteral("callId"), call}}};
        emit h.link.events(ended);
        QVERIFY(h.state().endedByService);
        QVERIFY(!h.state().removedByModerator);
        // The holder tells the service it has left even when the service ended the call. The close
        // below must not send that a second time.
        QTRY_COMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        await(h.cubit->fermer());
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        QCOMPARE(h.deferral.count(), 0);
    }

    // A sign-out asked during the meeting waits for the holder to close.
    void signOutWaitsForTheMeeting()
    {
        test::CallDataRig rig;
        Holder h(rig);
        bool closedSession = false;
        // The request returns although the session is still open: the action is kept while a
        // meeting holds the deferral. The lambda captures a local by reference, so it has to run
        // before this slot ends.
        await(h.deferral.demander([&closedSession]() -> QCoro::Task<> {
            closedSession = true;
            co_return;
        }));
        QVERIFY(!closedSession);
        await(h.cubit->fermer());
        // By the time the close has finished, the kept action has run as well.
        QVERIFY(closedSession);
        // A holder destroyed without a close still lets the next one go.
        Holder second(rig);
        QCOMPARE(second.deferral.count(), 1);
        // Destroyed without fermer. The hold is given back a little later, which is why the count
        // is waited for, and a sign-out cannot stay blocked by a holder that is gone.
        second.cubit.reset();
        QTRY_COMPARE(second.deferral.count(), 0);
    }

    // Text typed before a join that then fails stays in the chat, marked as not sent.
    void chatBeforeAFailedJoin()
    {
        test::CallDataRig rig;
        // The start of the call fails once, so the join ends before the chat's waiting messages
        // may go out.
        rig.service.script("POST", kApi + QStringLiteral("/channels/:c/calls"), {Reply::failure(500)});
        SendQueue *queue = nullptr;
        Holder h(rig, "u-ada", false, [&queue, &rig](MeetingCubit::Options &options) {
            queue = new SendQueue(options.chatRepository, &rig.service);
            options.sendQueue = queue;
        });
        h.cubit->sendChatMessage(QStringLiteral("hello"));
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::failed);
        QCOMPARE(h.state().chatMessages.size(), 1);
        // The text is kept so that the member can send it again, and the failed mark tells them it
        // did not go out.
        QCOMPARE(h.state().chatMessages.first().text, QStringLiteral("hello"));
        QCOMPARE(h.state().chatMessages.first().delivery, MessageDelivery::failed);
        // The message was not handed to the service at all, so marking it as failed cannot hide a
        // message that others received.
        QVERIFY(rig.service.requestsTo("POST", kApi + QStringLiteral("/channels/:c/messages")).isEmpty());
    }

    // A retry goes on with the channel already resolved: no second instant meeting, no second
    // search of the member's channels.
    void retryKeepsTheChannel_data()
    {
        // The two rows reach a channel by different roads, and both create one on the service. A
        // retry that resolved again would therefore show as a second creation in either row.
        QTest::addColumn<QString>("meetingId");
        QTest::newRow("meet now") << "meet-now";
        QTest::newRow("direct call") << "call-u-bo";
    }
    void retryKeepsTheChannel()
    {
        QFETCH(QString, meetingId);
        test::CallDataRig rig;
        // Two refusals cover the first join and the first retry. The second retry gets the normal
        // answer and connects.
        rig.service.script(
            "POST", kApi + QStringLiteral("/calls/:id/join"), {Reply::failure(500), Reply::failure(500)});
        // The resolver built below works with this repository and the calendar, so both are
        // declared before the Holder and destroyed after it.
        RemoteChatRepository chat(
            rig.api("u-ada"), [] { return QStringLiteral("u-ada"); }, nullptr);
        RemoteCalendarRepository calendar(rig.calendar("u-ada"));
        Holder h(
            rig, "u-ada", false,
            [&](MeetingCubit::Options &options) {
                options.channelResolver = std::make_unique<RemoteMeetingChannelResolver>(
                    rig.api("u-ada"), chat, calendar, std::make_shared<MeetingStore>());
                options.meetNowName = QStringLiteral("Meet now");
                options.resolveTarget = [](const QString &id) {
                    MeetingTarget target;
                    target.meetingId = id;
                    // The kind decides the road taken by the resolver. A direct call needs the
                    // other person as well, and an instant meeting has nobody yet.
                    target.kind
                        = id == QLatin1String("meet-now") ? MeetingTargetKind::meetNow : MeetingTargetKind::directCall;
                    if (target.kind == MeetingTargetKind::directCall)
                        target.people << person(QStringLiteral("u-bo"), QStringLiteral("Bo"));
                    return target;
                };
            },
            false, meetingId);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::failed);
        QCOMPARE(h.state().connectionFailure, std::optional(MeetingConnectionFailure::callRefused));
        // The channel is known even though the join failed after it. This value, and the two
        // request counts below, are the baseline for the retries.
        const QString channel = h.state().channelIdText();
        QVERIFY(!channel.isEmpty());
        const qsizetype reads = rig.service.requestsTo("GET", kApi + QStringLiteral("/channels")).size();
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/channels")).size(), 1);
        // Twice: the channel kept for retries must survive being handed out.
        await(h.cubit->reconnecter());
        QCOMPARE(h.state().connection, MeetingConnection::failed);
        QCOMPARE(h.state().channelIdText(), channel);
        await(h.cubit->reconnecter());
        QCOMPARE(h.state().connection, MeetingConnection::connected);
        QCOMPARE(h.state().channelIdText(), channel);
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/channels")).size(), 1);
        // The list of channels is not read again either, so the retries used the kept channel and
        // did not search for it.
        QCOMPARE(rig.service.requestsTo("GET", kApi + QStringLiteral("/channels")).size(), reads);
    }

    // The container names an instant meeting's channel after the page's title in the member's
    // language, not after the member.
    void meetNowNameFromTheContainer_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en"
                            << "Meet now";
        QTest::newRow("fr") << "fr" << QStringLiteral("Réunion immédiate");
    }
    void meetNowNameFromTheContainer()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        // Chosen before the container is built, so the meeting name is made in this row's
        // language.
        LocaleChoice::instance().setChosenLocale(locale);
        test::ContainerRig containers;
        standin::ChatEndpoints chat(containers.service, *containers.identity);
        chat.people.insert(
            QStringLiteral("u-ada"), standin::ChatPerson{QStringLiteral("u-ada"), QStringLiteral("Ada"), {}, {}});
        std::unique_ptr<AppDependencies> container = containers.container();
        // The session has to be open before the cubit is created, since the cubit belongs to the
        // signed-in member.
        container->session().open(containers.identity->newAccessToken(QStringLiteral("u-ada")));
        std::unique_ptr<MeetingCubit> cubit(container->createMeetingCubit(QStringLiteral("meet-now"), true, nullptr));
        cubit->join();
        // No call service behind this stand-in: the join ends once the channel exists.
        QTRY_COMPARE(cubit->state().connection, MeetingConnection::failed);
        const QList<standin::Request> made = containers.service.requestsTo("POST", kApi + QStringLiteral("/channels"));
        QCOMPARE(made.size(), 1);
        const QString name = made.first().json().toObject().value(QStringLiteral("name")).toString();
        // What follows the dash is not fixed, so just the beginning is compared. The check also
        // shows that the name does not begin with the member's name.
        QVERIFY2(name.startsWith(title + QStringLiteral(" \u2013 ")), qPrintable(name));
        // The order matters: the meeting is closed, then destroyed, and then the container that
        // made it is allowed to settle before it goes out of scope.
        await(cubit->fermer());
        cubit.reset();
        containers.settle(*container);
        // The choice belongs to the whole process, so the tests that follow would otherwise run in
        // this row's language.
        LocaleChoice::instance().setChosenLocale(std::nullopt);
    }

    // A member who leaves, or a screen that closes, while the join is on its way: the call the
    // service let them into is left again, and the road goes no further.
    void leavingDuringTheJoin_data()
    {
        // moment names the step that is under way when the member stops. closing chooses between a
        // screen that closes and a member who leaves, which differ in the left mark.
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("closing");
        QTest::newRow("close while starting") << "start" << true;
        QTest::newRow("close while joining") << "join" << true;
        QTest::newRow("leave while joining") << "join" << false;
        QTest::newRow("close while connecting") << "media" << true;
        QTest::newRow("leave while connecting") << "media" << false;
    }
    void leavingDuringTheJoin()
    {
        QFETCH(QString, moment);
        QFETCH(bool, closing);
        test::CallDataRig rig;
        Holder h(rig);
        QSignalSpy states(h.cubit.get(), &CubitBase::stateChanged);
        const auto stop = [&h, closing] {
            if (closing)
                h.cubit->close();
            else
                h.cubit->leave();
        };
        // The stop is made as the service receives the request, so the holder has asked but has no
        // answer yet. The cubit is the context object, so the connection ends with it.
        QObject::connect(&rig.service, &standin::StandInService::requestReceived, h.cubit.get(),
            [&](const standin::Request &request) {
                // The path has to end with /calls, so requests to an existing call, which continue
                // after that part, are not taken for a start.
                const bool starting = request.method == "POST" && request.path.endsWith(QLatin1String("/calls"));
                const bool joining = request.path.endsWith(QLatin1String("/join"));
                if ((moment == QLatin1String("start") && starting) || (moment == QLatin1String("join") && joining))
                    stop();
            });
        if (moment == QLatin1String("media"))
            h.media.whileConnecting = stop;
        h.cubit->join();
        // One leave in every row, the one stopped while starting included, where the holder learns
        // the call id after it has already been told to stop.
        QTRY_COMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        QVERIFY(h.state().connection != MeetingConnection::connected);
        // Closing the screen is not the same as choosing to leave, so left is set for the second
        // alone.
        QCOMPARE(h.state().left, !closing);
        if (moment != QLatin1String("media"))
            QVERIFY(h.media.connects.isEmpty());
        else
            QTRY_VERIFY(h.media.leaves >= 1);
        // The request count shows that a leave was sent. This shows its effect: nobody is still
        // present in a call on the service.
        for (const auto &[id, call] : rig.calls.calls) {
            for (const standin::CallParticipant &participant : call.participants)
                QVERIFY(!participant.present());
        }
        // The screens' own hang-up afterwards leaves nothing twice.
        await(h.cubit->quitterLeService());
        await(h.cubit->fermer());
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
    }

    // A guest waits for the organiser with the poll running, and a guest who leaves stops waiting.
    void guestWaitsForTheOrganiser()
    {
        test::CallDataRig rig;
        const auto guest = [](MeetingCubit::Options &options) {
            options.guest = true;
            // A short interval lets several polls happen within the test. The holders below are
            // made with ticking on, as the poll would not run otherwise.
            options.organiserPollInterval = std::chrono::milliseconds(20);
        };
        Holder h(rig, "u-cy", false, guest, true);
        Holder leaving(rig, "u-bo", false, guest, true);
        // Both guests poll the same route, so requests are counted by the user whose access they
        // carry.
        const auto polls = [&rig](const char *user) {
            const QList<standin::Request> reads
                = rig.service.requestsTo("GET", kApi + QStringLiteral("/channels/:c/calls/active"));
            return std::count_if(reads.cbegin(), reads.cend(),
                [&](const standin::Request &r) { return rig.identity.bearerUser(r) == QLatin1String(user); });
        };
        h.cubit->join();
        leaving.cubit->join();
        QTRY_COMPARE(h.state().connectionFailure, std::optional(MeetingConnectionFailure::notStarted));
        QTRY_COMPARE(leaving.state().connectionFailure, std::optional(MeetingConnectionFailure::notStarted));
        // At least two requests show a repeated poll, since the first one could be the join's own
        // reading.
        QTRY_VERIFY(polls("u-bo") >= 2);
        leaving.cubit->leave();
        const qsizetype afterLeave = polls("u-bo");
        // Cy's poll, witness of time going by, asks three more times.
        const qsizetype cyBefore = polls("u-cy");
        // There is no event to wait for when a poll has stopped. Three more beats of the other
        // guest show that enough time has passed for the stopped one to have asked again.
        QTRY_VERIFY(polls("u-cy") >= cyBefore + 3);
        QVERIFY(polls("u-bo") <= afterLeave + 1); // at most the one already in flight
        QVERIFY(leaving.state().connection != MeetingConnection::connected);

        // The organiser starts the call: the next beat joins.
        joinAs(rig, "u-ada");
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // Taken once Cy is connected. The poll has done its work, so neither this count nor the
        // number of joins may grow afterwards.
        const qsizetype settled = polls("u-cy");
        const int joins = int(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/join")).size());
        // The notes are written after a short pause, so waiting for the write gives a leftover
        // poll the time to show itself.
        h.cubit->setNotes(QStringLiteral("witness"));
        QTRY_COMPARE(h.notes.writes.size(), 1);
        QCOMPARE(polls("u-cy"), settled);
        QCOMPARE(int(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/join")).size()), joins);
        // The call that the organiser started must not draw in the guest who had already left.
        QVERIFY(leaving.state().connection != MeetingConnection::connected);
    }

    // The ticket is renewed on its timer; a renewal whose call was hung up meanwhile hands
    // nothing to the media; a lifetime beyond what a timer holds is clamped.
    void ticketRenewal()
    {
        test::CallDataRig rig;
        rig.calls.turnUrls = {QStringLiteral("turn:127.0.0.1:3478")};
        // A lifetime of 61 seconds is renewed after 50 of them. With a renewal second shortened to
        // 4 milliseconds, the period becomes 50 x 4 = 200 milliseconds, short enough to see
        // several renewals.
        rig.calls.turnTtlSeconds = 61;
        const auto fast = [](MeetingCubit::Options &options) { options.renewalSecond = std::chrono::milliseconds(4); };
        Holder h(rig, "u-ada", false, fast, true);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QCOMPARE(h.cubit->renewalPeriod(), std::optional(std::chrono::milliseconds(50 * 4)));
        QTRY_VERIFY(h.media.renewals.size() >= 2);
        // Equal counts mean that each renewed ticket was handed to the media, and that no request
        // was made whose result was lost.
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/refresh-credentials")).size(),
            h.media.renewals.size());

        // Hung up while the service renews: the new ticket goes nowhere.
        QObject::connect(&rig.service, &standin::StandInService::requestReceived, h.cubit.get(),
            [&h](const standin::Request &request) {
                // The hang-up falls between the request for a new ticket and its answer. The
                // answer then belongs to a call the holder has already left.
                if (request.path.endsWith(QLatin1String("/refresh-credentials")))
                    h.cubit->quitterLeService();
            });
        const qsizetype renewed = h.media.renewals.size();
        QSignalSpy due(&rig.service, &standin::StandInService::answerDue);
        // Waits until a refresh answer has become due. Checking sooner would prove nothing, as the
        // ticket could still be on its way.
        QTRY_VERIFY(std::any_of(due.cbegin(), due.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString().endsWith(QLatin1String("/refresh-credentials"));
        }));
        // A round trip after that answer.
        await(h.calls->active(QStringLiteral("c-meet")));
        QCoreApplication::processEvents();
        QCOMPARE(h.media.renewals.size(), renewed);
        // Hanging up also ends the schedule, so there is no period left to report.
        QVERIFY(!h.cubit->renewalPeriod());

        // Years of lifetime: renewed at the longest period a timer holds, not never.
        test::CallDataRig longer;
        longer.calls.turnUrls = {QStringLiteral("turn:127.0.0.1:3478")};
        // 100,000,000 seconds are 100,000,000,000 milliseconds, far beyond the 2,147,483,647 that
        // an int holds. The period is clamped to that largest value and does not overflow into a
        // negative or tiny one.
        longer.calls.turnTtlSeconds = 100'000'000;
        Holder l(longer);
        l.cubit->join();
        QTRY_COMPARE(l.state().connection, MeetingConnection::connected);
        QCOMPARE(l.cubit->renewalPeriod(), std::optional(std::chrono::milliseconds(std::numeric_limits<int>::max())));
    }

    // The lobby is read again on the watch timer, without any live event.
    void lobbyWatch()
    {
        test::CallDataRig rig;
        const auto fast
            = [](MeetingCubit::Options &options) { options.lobbyWatchInterval = std::chrono::milliseconds(20); };
        // Ticking is on, since the watch runs on a timer, and its interval is shortened to 20
        // milliseconds.
        Holder h(rig, "u-ada", false, fast, true);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QTRY_VERIFY(h.state().moderator);
        QVERIFY(h.state().lobby.isEmpty());
        // The entry is put straight into the service's data and no signal is emitted, so nothing
        // but a repeated reading can bring it to the holder.
        rig.chat.channel(QStringLiteral("c-meet"))
            ->lobby.append(standin::ChatLobbyEntry{
                QStringLiteral("g-1"), QStringLiteral("Guest One"), true, false, QDateTime::currentDateTimeUtc()});
        QTRY_COMPARE(h.state().lobby.size(), 1);
        QCOMPARE(h.state().lobby.first().id, QStringLiteral("g-1"));
        // Leaving stops the watch.
        h.cubit->leave();
        const qsizetype reads = rig.service.requestsTo("GET", kApi + QStringLiteral("/channels/:c/lobby")).size();
        await(h.calls->active(QStringLiteral("c-meet")));
        h.cubit->setNotes(QStringLiteral("witness"));
        QTRY_COMPARE(h.notes.writes.size(), 1);
        // One more reading is accepted, because a request may have been on its way when the member
        // left. A watch still running would go beyond that.
        QVERIFY(rig.service.requestsTo("GET", kApi + QStringLiteral("/channels/:c/lobby")).size() <= reads + 1);
    }

    // Media trouble of the live call reaches the state; each connection starts without any.
    void mediaFaultsReachTheState()
    {
        test::CallDataRig rig;
        Holder h(rig);
        emit h.media.mediaFault(MediaFault::mediaFailed); // no call yet: not ours
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        // -1 stands for no trouble, and otherwise the index is the fault's place in its
        // enumeration. The fault sent before the join must not have been kept.
        QCOMPARE(h.state().mediaFaultIndex(), -1);
        emit h.media.mediaFault(MediaFault::deviceLost);
        QCOMPARE(h.state().mediaFault, std::optional(MediaFault::deviceLost));
        QCOMPARE(h.state().mediaFaultIndex(), 0);
        // A later fault takes the place of the earlier one, so the state shows the latest and does
        // not collect them.
        emit h.media.mediaFault(MediaFault::mediaFailed);
        QCOMPARE(h.state().mediaFaultIndex(), 1);
    }

    // No microphone that opens: the member joins with it off, the call publishes none, and the
    // state says why; it cannot be turned on.
    void joinWithoutAMicrophone()
    {
        test::CallDataRig rig;
        Holder h(rig, "u-ada", true);
        h.gate.microphone = false;
        // Before the join the member wants the microphone on. The change after it therefore comes
        // from the refused device and not from a choice.
        QVERIFY(h.state().micOn);
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QVERIFY(!h.state().micOn);
        QVERIFY(h.state().noMicrophone);
        QCOMPARE(h.media.audio, QList<bool>{false});
        // The others are told about the microphone as it is, off, and not as the member had wished
        // it.
        QCOMPARE(h.link.declared.last().second.audioMuted, std::optional<bool>(true));
        // Turning it on later has no effect, as there is no microphone in this call to open.
        h.cubit->setMic(true);
        QVERIFY(!h.state().micOn);
    }

    // A camera that does not open: on a machine without any, the member joins with it off and
    // the call publishes no video (nothing stands in); one that is there and refuses stops the join.
    void joinWithoutACamera_data()
    {
        // joins is decided by the list of cameras alone. The gate refuses the camera in both rows,
        // so the listing is what separates an absent camera from one that is refused.
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<bool>("joins");
        QTest::newRow("no camera at all") << QStringList() << true;
        QTest::newRow("a camera that does not open") << QStringList{QStringLiteral("cam-1")} << false;
    }
    void joinWithoutACamera()
    {
        QFETCH(QStringList, cameras);
        QFETCH(bool, joins);
        test::CallDataRig rig;
        FakeDevices devices;
        for (const QString &id : std::as_const(cameras))
            devices.list.videoInputs << MediaDevice{id, QStringLiteral("Camera"), MediaDeviceKind::videoInput};
        Holder h(rig, "u-ada", true, [&devices](MeetingCubit::Options &options) { options.devices = &devices; });
        h.gate.camera = false;
        // The camera has to be wanted for the gate to be asked about it. With the camera off, both
        // rows would join.
        h.cubit->setCamera(true);
        h.cubit->join();
        if (!joins) {
            QTRY_COMPARE(h.state().connection, MeetingConnection::failed);
            QCOMPARE(h.state().connectionFailure, std::optional(MeetingConnectionFailure::permissionsDenied));
            // The join stops before the media is tried, so there is no connection to undo.
            QVERIFY(h.media.connects.isEmpty());
            return;
        }
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        QVERIFY(!h.state().cameraOn);
        QVERIFY(h.state().micOn);
        // The connection is made without video and still with audio: the missing camera costs the
        // member nothing else.
        QCOMPARE(h.media.video, QList<bool>{false});
        QCOMPARE(h.media.audio, QList<bool>{true});
    }

    // The devices the member chose in this meeting are the ones in use; a choice the media
    // refused leaves the one before.
    void chosenDevicesAreRemembered()
    {
        test::CallDataRig rig;
        FakeDevices devices;
        Holder h(rig, "u-ada", false, [&devices](MeetingCubit::Options &options) { options.devices = &devices; });
        // Choices are kept by the kind of device, under the names used here. A choice of one kind
        // leaves the others unset.
        const QString microphones = QStringLiteral("audioinput");
        QCOMPARE(h.cubit->chosenDevice(microphones), std::nullopt);
        QVERIFY(await(h.cubit->choisirMicro(QStringLiteral("mic-2"))));
        QCOMPARE(h.cubit->chosenDevice(microphones), std::optional(QStringLiteral("mic-2")));
        h.media.selectAnswer = false;
        QVERIFY(!await(h.cubit->choisirMicro(QStringLiteral("mic-3"))));
        QVERIFY(!await(h.cubit->choisirCamera(QStringLiteral("cam-2"))));
        // The refused mic-3 has not replaced mic-2. A refused first choice, as for the camera on
        // the next line, leaves no choice at all.
        QCOMPARE(h.cubit->chosenDevice(microphones), std::optional(QStringLiteral("mic-2")));
        QCOMPARE(h.cubit->chosenDevice(QStringLiteral("videoinput")), std::nullopt);
        // The speaker is set through the device list and not through the media, so the media's
        // refusal switched on above does not touch it.
        await(h.cubit->choisirSortie(QStringLiteral("out-2")));
        QCOMPARE(devices.outputs, QStringList{QStringLiteral("out-2")});
        QCOMPARE(h.cubit->chosenDevice(QStringLiteral("audiooutput")), std::optional(QStringLiteral("out-2")));
    }

    // How a device reads in the device settings: its label, else "Device <n>" by its first
    // listing; a label of spaces is no label.
    void deviceNames_data()
    {
        // The number in "Device <n>" is the device's place in the list, labelled devices included,
        // so the second device is "Device 2" even when the first has a label. The last row lists
        // id a again in third place, and it keeps the number of its first listing, 1.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("french");
        QTest::addColumn<QStringList>("names");
        const QStringList twoIds{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("labelled, then unlabelled") << QStringList{QStringLiteral("Desk mic"), QString()} << twoIds
                                                   << false << QStringList{QStringLiteral("Desk mic"), u"Device 2"_s};
        QTest::newRow("spaces only") << QStringList{QStringLiteral("  "), QStringLiteral("\t")} << twoIds << false
                                     << QStringList{u"Device 1"_s, u"Device 2"_s};
        QTest::newRow("in French") << QStringList{QString(), QStringLiteral("Casque")} << twoIds << true
                                   << QStringList{u"Périphérique 1"_s, u"Casque"_s};
        QTest::newRow("listed twice") << QStringList{QString(), QString(), QString()}
                                      << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}
                                      << false << QStringList{u"Device 1"_s, u"Device 2"_s, u"Device 1"_s};
    }
    void deviceNames()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, ids);
        QFETCH(bool, french);
        QFETCH(QStringList, names);
        QList<MediaDevice> devices;
        // labels and ids are read in step, so each row must give as many ids as labels.
        for (qsizetype index = 0; index < labels.size(); ++index)
            devices << MediaDevice{ids.at(index), labels.at(index), MediaDeviceKind::audioInput};
        for (qsizetype index = 0; index < devices.size(); ++index)
            QCOMPARE(MeetingDeviceChoices::deviceName(devices, index, french), names.at(index));
    }

    // The device settings show the device in use (the chosen one, else the system's default,
    // else the first), never simply the first listed; a refused choice keeps the one shown.
    void deviceChoicesShowTheDeviceInUse()
    {
        test::CallDataRig rig;
        FakeDevices devices;
        // Neither microphone is marked as the default, which tests the last resort, the first in
        // the list. Among the speakers below the second carries the default mark and must win over
        // the first.
        devices.list.audioInputs = {MediaDevice{u"mic-1"_s, u"Desk microphone"_s, MediaDeviceKind::audioInput},
            MediaDevice{u"mic-2"_s, QString(), MediaDeviceKind::audioInput}};
        devices.list.audioOutputs = {MediaDevice{u"out-1"_s, u"Speakers"_s, MediaDeviceKind::audioOutput},
            MediaDevice{u"out-2"_s, u"Headphones"_s, MediaDeviceKind::audioOutput, true}};
        Holder h(rig, "u-ada", false, [&devices](MeetingCubit::Options &options) { options.devices = &devices; });
        MeetingDeviceChoices choices;
        choices.setCubit(h.cubit.get());
        choices.load();
        QTRY_VERIFY(choices.loaded());
        QCOMPARE(choices.microphones(), (QStringList{u"mic-1"_s, u"mic-2"_s}));
        QCOMPARE(choices.cameras(), QStringList());
        QCOMPARE(choices.microphoneInUse(), u"mic-1"_s);
        QCOMPARE(choices.speakerInUse(), u"out-2"_s);
        // With no camera listed the answer is an empty string, so the screen has nothing to
        // select.
        QCOMPARE(choices.cameraInUse(), QString());
        // The second microphone has no label and is named by its place, in the language of the
        // texts handed in.
        QCOMPARE(choices.nameOf(&lookupAppL10n(u"en"_s), u"mic-2"_s), u"Device 2"_s);
        QCOMPARE(choices.nameOf(&lookupAppL10n(u"fr"_s), u"mic-2"_s), u"Périphérique 2"_s);

        QSignalSpy chosen(&choices, &MeetingDeviceChoices::deviceChosen);
        choices.chooseMicrophone(u"mic-2"_s);
        QTRY_COMPARE(chosen.size(), 1);
        // Taking the entry out empties the spy, so the next choice can again be waited for as a
        // size of 1.
        QCOMPARE(chosen.takeFirst(), (QList<QVariant>{u"mic-2"_s, true}));
        QCOMPARE(choices.microphoneInUse(), u"mic-2"_s);
        choices.chooseSpeaker(u"out-1"_s);
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.takeFirst(), (QList<QVariant>{u"out-1"_s, true}));
        QCOMPARE(choices.speakerInUse(), u"out-1"_s);
        h.media.selectAnswer = false;
        choices.chooseMicrophone(u"mic-1"_s);
        QTRY_COMPARE(chosen.size(), 1);
        // The result is reported with the device that was asked for and false. The device in use,
        // read on the next line, is still the accepted one.
        QCOMPARE(chosen.takeFirst(), (QList<QVariant>{u"mic-1"_s, false}));
        QCOMPARE(choices.microphoneInUse(), u"mic-2"_s);
    }

    // A late hang-up of an earlier meeting leaves only the media connection it made.
    void lateHangUpLeavesOnlyItsOwnConnection()
    {
        test::CallDataRig rig;
        // One media object for several meetings, as in the application where one follows another.
        // It is declared before the holders because they keep a pointer to it.
        FakeMedia shared;
        const auto onShared = [&shared](MeetingCubit::Options &options) { options.media = &shared; };
        Holder first(rig, "u-ada", false, onShared);
        Holder idle(rig, "u-cy", false, onShared);
        first.cubit->join();
        QTRY_COMPARE(first.state().connection, MeetingConnection::connected);
        // Marks the first meeting as left but does not yet tell the media, so its hang-up is still
        // to come when the next one connects.
        first.cubit->leave();
        Holder next(rig, "u-bo", false, onShared);
        next.cubit->join();
        QTRY_COMPARE(next.state().connection, MeetingConnection::connected);
        QCOMPARE(shared.connects.size(), 2);
        // The first meeting's hang-up, and a holder that never connected, come only now.
        await(first.cubit->fermer());
        await(idle.cubit->fermer());
        // The first meeting made connection 1 and the media is now at 2, so its hang-up must not
        // touch the media. The idle holder made none and has nothing to hang up.
        QCOMPARE(shared.leaves, 0);
        // The service did get the first meeting's leave. The protection concerns the shared media
        // and does not stop the hang-up of the call.
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        await(next.cubit->fermer());
        // The holder that made connection 2 is the one that may end it.
        QCOMPARE(shared.leaves, 1);
    }

    // The loaded media passes on every broadcast of the media it loaded.
    void loadedMediaForwards()
    {
        // Set when the factory runs and owned by the loaded media, so it must not be used before
        // the connection below or after loaded is gone.
        FakeMedia *inner = nullptr;
        LoadedMeetingMedia loaded([&inner]() -> std::unique_ptr<MeetingMedia> {
            auto made = std::make_unique<FakeMedia>();
            inner = made.get();
            return made;
        });
        // Reading the number must not load anything: before the first connection it is 0.
        QCOMPARE(loaded.connectionNumber(), quint64(0));
        // The first connection is what loads the media. inner being set afterwards proves that the
        // factory ran.
        QVERIFY(await(loaded.connect(CallMediaTicket(), false, false)));
        QVERIFY(inner);
        QCOMPARE(inner->audio, QList<bool>{false});
        QCOMPARE(loaded.connectionNumber(), quint64(1));
        // One spy per signal, set on the outer object while the test emits on the inner one. A
        // signal that was not passed on would leave its spy empty.
        QSignalSpy remotes(&loaded, &MeetingMedia::remotes);
        QSignalSpy departs(&loaded, &MeetingMedia::departs);
        QSignalSpy interrupted(&loaded, &MeetingMedia::partageInterrompu);
        QSignalSpy speakers(&loaded, &MeetingMedia::orateurs);
        QSignalSpy outages(&loaded, &MeetingMedia::coupures);
        QSignalSpy faults(&loaded, &MeetingMedia::mediaFault);
        emit inner->remotes(RemoteMedia{3, QStringLiteral("u-bo"), nullptr, true});
        emit inner->departs(3);
        emit inner->partageInterrompu();
        emit inner->orateurs(QStringLiteral("u-bo"), true);
        emit inner->coupures(true);
        emit inner->mediaFault(MediaFault::deviceLost);
        QCOMPARE(remotes.size(), 1);
        QCOMPARE(remotes.first().first().value<RemoteMedia>().feed, qint64(3));
        QCOMPARE(departs.size(), 1);
        QCOMPARE(interrupted.size(), 1);
        QCOMPARE(speakers.size(), 1);
        QCOMPARE(outages.size(), 1);
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.first().first().value<MediaFault>(), MediaFault::deviceLost);
        // 0 is not the current connection, so nothing reaches the inner media. The number 1 below
        // matches and is passed on as one leave.
        await(loaded.leaveConnection(0));
        QCOMPARE(inner->leaves, 0);
        await(loaded.leaveConnection(1));
        QCOMPARE(inner->leaves, 1);
    }

    // What the screens call from QML reports its outcome by a signal.
    void screenActionsReportOutcomes()
    {
        test::CallDataRig rig;
        Holder h(rig);
        MeetingScreenActions actions;
        actions.setCubit(h.cubit.get());
        h.cubit->join();
        QTRY_COMPARE(h.state().connection, MeetingConnection::connected);
        joinAs(rig, "u-bo");

        QSignalSpy hands(&actions, &MeetingScreenActions::handToggled);
        // Called by name, as QML does. invokeMethod gives false when there is no such invokable
        // method or the arguments do not fit, so the check covers the name as well as the effect.
        QVERIFY(QMetaObject::invokeMethod(&actions, "toggleHand"));
        QTRY_COMPARE(hands.size(), 1);
        QCOMPARE(hands.first().first().toBool(), true);

        QSignalSpy moderated(&actions, &MeetingScreenActions::moderated);
        // Nobody by this id waits in the lobby, so the answer has to be a reported refusal and not
        // silence.
        QVERIFY(QMetaObject::invokeMethod(&actions, "admit", Q_ARG(QString, QStringLiteral("u-zed"))));
        QVERIFY(QMetaObject::invokeMethod(&actions, "toggleLock"));
        QTRY_COMPARE(moderated.size(), 2);
        // The report names the action, the person and the outcome. An action on the whole meeting,
        // such as the lock, leaves the person empty.
        QCOMPARE(moderated.at(0), (QList<QVariant>{QStringLiteral("admit"), QStringLiteral("u-zed"), false}));
        QCOMPARE(moderated.at(1), (QList<QVariant>{QStringLiteral("lock"), QString(), true}));
        QVERIFY(h.state().locked);

        QSignalSpy recording(&actions, &MeetingScreenActions::recordingToggled);
        QVERIFY(QMetaObject::invokeMethod(&actions, "toggleRecording"));
        QTRY_COMPARE(recording.size(), 1);

        QSignalSpy attendance(&actions, &MeetingScreenActions::attendanceLoaded);
        QVERIFY(QMetaObject::invokeMethod(&actions, "loadAttendance"));
        QTRY_COMPARE(attendance.size(), 1);
        // The first argument tells whether the list could be loaded and the second holds its
        // entries, which include the people now in the call.
        QVERIFY(attendance.first().at(0).toBool());
        QVERIFY(!attendance.first().at(1).toList().isEmpty());

        QSignalSpy devices(&actions, &MeetingScreenActions::devicesListed);
        QVERIFY(QMetaObject::invokeMethod(&actions, "listDevices"));
        QTRY_COMPARE(devices.size(), 1);
        QSignalSpy chosen(&actions, &MeetingScreenActions::deviceChosen);
        QVERIFY(QMetaObject::invokeMethod(&actions, "chooseMicrophone", Q_ARG(QString, QStringLiteral("mic-2"))));
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first(), (QList<QVariant>{QStringLiteral("microphone"), QStringLiteral("mic-2"), true}));

        QSignalSpy rang(&actions, &MeetingScreenActions::rang);
        QVERIFY(QMetaObject::invokeMethod(&actions, "ring", Q_ARG(QStringList, {QStringLiteral("u-cy")})));
        QTRY_COMPARE(rang.size(), 1);
        QVERIFY(rang.first().first().toBool());

        QSignalSpy left(&actions, &MeetingScreenActions::serviceLeft);
        QVERIFY(QMetaObject::invokeMethod(&actions, "quitterLeService"));
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(rig.service.requestsTo("POST", kApi + QStringLiteral("/calls/:id/leave")).size(), 1);
        // The signal comes once the hang-up is over: the service was told one time and the holder
        // has let go of the call.
        QVERIFY(!h.cubit->callId());
    }

    // Tests the rule by itself, without a holder. The function returns a new list when a tile
    // changes and an empty optional otherwise, which lets the caller skip a needless state change.
    void appliquerEtatMediaPure()
    {
        const QList<MeetingParticipant> tiles{tile(QStringLiteral("a")), tile(QStringLiteral("b"))};
        const CallMediaState mine{QStringLiteral("c"), QStringLiteral("me"), true, {}, {}, {}};
        QVERIFY(!MeetingCubit::appliquerEtatMedia(tiles, mine, QStringLiteral("me")));
        // A state about someone without a tile makes no tile. The same goes for the member's own
        // state just above.
        const CallMediaState unknown{QStringLiteral("c"), QStringLiteral("z"), true, {}, {}, {}};
        QVERIFY(!MeetingCubit::appliquerEtatMedia(tiles, unknown, QStringLiteral("me")));
        const CallMediaState hand{QStringLiteral("c"), QStringLiteral("b"), {}, {}, {}, true};
        const auto next = MeetingCubit::appliquerEtatMedia(tiles, hand, QStringLiteral("me"));
        QVERIFY(next);
        QVERIFY(next->at(1).handRaised);
        // The absent audio field has left the microphone alone, so a raised hand changes the hand
        // and nothing else.
        QCOMPARE(next->at(1).micOn, true);
        // Applying the same state to the result changes nothing more, so repeated messages do not
        // cause repeated updates.
        QVERIFY(!MeetingCubit::appliquerEtatMedia(*next, hand, QStringLiteral("me")));
    }
};

VESK_TEST_MAIN(TestMeetingCubit)
#include "tst_meeting_cubit.moc"

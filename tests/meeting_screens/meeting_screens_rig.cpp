#include "meeting_screens_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/di/incoming_call_registry.h"
#include "app/router/app_router.h"
#include "app/session/session_cubit.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "core/auth/session.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/preferences_store.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/settings/app_settings.h"
#include "features/calendar/data/meeting_store.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/data/meeting_media.h"
#include "features/meeting/data/meeting_services.h"
#include "features/meeting/data/meeting_stores.h"
#include "features/meeting/data/meeting_target.h"
#include "features/meeting/presentation/screen_source_picker.h"
#include "features/meeting/window/call_window.h"
#include "identity_endpoints.h"
#include "log_capture.h"
#include "realtime_endpoint.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"
#include "teams_endpoints.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace vesk::test {

namespace {

// The single rig, built by start() or by create(), whichever comes first. stop() sets it back to
// null so that a later start() can build a new one.
MeetingScreensRig *g_rig = nullptr;

// The media of a call that never connects; device choices answer as told.
class RecordedMedia final : public meeting::MeetingMedia {
public:
    // Read by selectCamera() and selectMicrophone() alone: with true both answer false, while
    // setNoiseSuppression() goes on answering true.
    bool refusing = false;
    // Answers false and leaves connectionNumber() at 0, so a holder using this media never gets as
    // far as a connected call.
    QCoro::Task<bool> connect(meeting::CallMediaTicket, bool, bool) override { co_return false; }
    QCoro::Task<> leave() override { co_return; }
    quint64 connectionNumber() const override { return 0; }
    webrtc::MediaStream *local() const override { return nullptr; }
    webrtc::MediaStream *localScreen() const override { return nullptr; }
    void setMicrophone(bool) override { }
    void setCamera(bool) override { }
    QCoro::Task<bool> publierLaCamera() override { co_return false; }
    QCoro::Task<bool> partagerLEcran() override { co_return false; }
    QCoro::Task<bool> partager(std::optional<QString>) override { co_return false; }
    QCoro::Task<> arreterLePartage() override { co_return; }
    QCoro::Task<bool> selectCamera(QString) override { co_return !refusing; }
    QCoro::Task<bool> selectMicrophone(QString) override { co_return !refusing; }
    QCoro::Task<bool> setNoiseSuppression(bool) override { co_return true; }
    void ajusterLaQualite(int) override { }
    void forcerLaQualite(int) override { }
    QCoro::Task<> renouvelerLeBillet(meeting::CallMediaTicket) override { co_return; }
};

// Hands out the list exactly as the test filled it; choosing an audio output is accepted and has
// no effect.
class ListedDevices final : public meeting::MediaDeviceEnumerator {
public:
    meeting::MediaDeviceList list;
    QCoro::Task<meeting::MediaDeviceList> enumerate() override { co_return list; }
    QCoro::Task<> selectAudioOutput(QString) override { co_return; }
};

// A holder with its own media and devices, which go with it.
struct DeviceHolderParts {
    RecordedMedia media;
    ListedDevices devices;
};

// Turns records written in QML into devices. The kind comes from the caller, not from the record,
// and a missing key reads as an empty string or as false, so {deviceId: "m1"} gives a device with
// no label that is not the default.
QList<meeting::MediaDevice> devicesFrom(const QVariantList &records, meeting::MediaDeviceKind kind)
{
    QList<meeting::MediaDevice> devices;
    for (const QVariant &record : records) {
        const QVariantMap fields = record.toMap();
        devices << meeting::MediaDevice{fields.value(QStringLiteral("deviceId")).toString(),
            fields.value(QStringLiteral("label")).toString(), kind, fields.value(QStringLiteral("isDefault")).toBool()};
    }
    return devices;
}

// The desktop's screens and windows as the test scripts them.
class ScriptedScreenSources final : public meeting::ScreenSourceCapturer {
public:
    // Static because the picker makes its own capturers through the maker and the rig never holds
    // one. The script must therefore be readable by capturers made later.
    static inline QList<meeting::ScreenSource> listed;
    static inline bool failing = false;
    // Every capturer built so far. Entries are not taken out when a capturer dies; the QPointer
    // turns null instead, so whoever walks the list has to test each one.
    static inline QList<QPointer<ScriptedScreenSources>> open;

    ScriptedScreenSources() { open << QPointer(this); }
    bool listsSources() const override { return true; }
    QCoro::Task<std::optional<QList<meeting::ScreenSource>>> sources(QSize) override
    {
        // A failed listing is nullopt, which differs from a desktop with nothing to show: that is
        // an empty list.
        if (failing)
            co_return std::nullopt;
        co_return listed;
    }
    QCoro::Task<bool> update() override { co_return true; }
    void change(const meeting::ScreenSource &source) { emit thumbnailChanged(source); }
};

// Paints a flat 64 by 36 picture. An invalid colour, such as the one read from a record without a
// colour, gives a null image, which stands for a source with no thumbnail.
QImage pictureOf(const QColor &colour)
{
    if (!colour.isValid())
        return {};
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The enums go out as integers so that a test in QML can compare them as plain numbers.
QVariantMap choicesOf(const meeting::MeetingState &state)
{
    return {{QStringLiteral("micOn"), state.micOn}, {QStringLiteral("cameraOn"), state.cameraOn},
        {QStringLiteral("audioMode"), int(state.audioMode)}, {QStringLiteral("audioDevice"), int(state.audioDevice)},
        {QStringLiteral("micDevice"), int(state.micDevice)}, {QStringLiteral("cameraDevice"), int(state.cameraDevice)}};
}

// Media that always connects and shows nothing: the screens' tests follow the call service and
// the realtime link, not pictures.
class AnsweringMedia final : public meeting::MeetingMedia {
public:
    QCoro::Task<bool> connect(meeting::CallMediaTicket, bool, bool) override
    {
        // Counts connections so that each one has its own number: 0 before the first, then 1, 2
        // and so on. The rig shares one such object among all liveMeeting() holders, so the count
        // carries on from one meeting to the next and a test should not expect it to start at 1.
        ++m_number;
        co_return true;
    }
    QCoro::Task<> leave() override { co_return; }
    quint64 connectionNumber() const override { return m_number; }
    webrtc::MediaStream *local() const override { return nullptr; }
    webrtc::MediaStream *localScreen() const override { return nullptr; }
    void setMicrophone(bool) override { }
    void setCamera(bool) override { }
    QCoro::Task<bool> publierLaCamera() override { co_return true; }
    QCoro::Task<bool> partagerLEcran() override { co_return true; }
    QCoro::Task<bool> partager(std::optional<QString>) override { co_return true; }
    QCoro::Task<> arreterLePartage() override { co_return; }
    // Device choices are refused here. Tests about devices use createDeviceHolder(), whose media
    // can accept them.
    QCoro::Task<bool> selectCamera(QString) override { co_return false; }
    QCoro::Task<bool> selectMicrophone(QString) override { co_return false; }
    QCoro::Task<bool> setNoiseSuppression(bool) override { co_return false; }
    void ajusterLaQualite(int) override { }
    void forcerLaQualite(int) override { }
    QCoro::Task<> renouvelerLeBillet(meeting::CallMediaTicket) override { co_return; }

private:
    quint64 m_number = 0;
};

// Runs in step with colleagueNames: the same index gives the same person, so an entry added to one
// list needs its partner in the other. The size of this list caps demoMeeting() and colleagues().
const QStringList colleagueIds{QStringLiteral("u-bo"), QStringLiteral("u-cy"), QStringLiteral("u-dee"),
    QStringLiteral("u-eli"), QStringLiteral("u-fay"), QStringLiteral("u-gus"), QStringLiteral("u-hana"),
    QStringLiteral("u-ivo"), QStringLiteral("u-jun"), QStringLiteral("u-kai")};
const QStringList colleagueNames{QStringLiteral("Bo Marsh"), QStringLiteral("Cy Young"), QStringLiteral("Dee Okafor"),
    QStringLiteral("Eli Navarro"), QStringLiteral("Fay Lindqvist"), QStringLiteral("Gus Tanaka"),
    QStringLiteral("Hana Petrova"), QStringLiteral("Ivo Brandt"), QStringLiteral("Jun Park"),
    QStringLiteral("Kai Moreau")};

} // namespace

// Everything the rig owns. Members are destroyed in reverse order of declaration, so the service,
// which the endpoints refer to, is declared first and goes last. Keep new endpoint sets below the
// ones they are built from.
struct MeetingScreensRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    std::unique_ptr<standin::CallEndpoints> calls;
    // Teams start empty: the member's teams hold no meeting channel.
    std::unique_ptr<standin::TeamsEndpoints> teams;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
    // Loads Ada's conversations into the chat store, where meeting targets are looked up.
    std::unique_ptr<ChatCubit> chatHolder;
    // Shared by the holders of liveMeeting(), which keep a plain pointer to it.
    AnsweringMedia media;
    // The holders handed to pages, closed at the next reset.
    QList<QPointer<meeting::MeetingCubit>> holders;
    // Raised by the closing hook that enterCallWindow() installs. reset() leaves it alone.
    int closedWindows = 0;
    // The media and devices of the device holders: kept to the end, past any late hang-up.
    QList<std::shared_ptr<DeviceHolderParts>> deviceHolders;
    // Channel roles a test changed, with the role each had before: put back at the next reset.
    QList<std::tuple<QString, QString, QString>> changedRoles;
    std::unique_ptr<LogCapture> log;
    // The lines of the last finished capture, kept after its LogCapture is gone.
    QStringList capturedLog;
};

// Builds the whole world in order of dependence: preferences folder, service, endpoints, sample
// data, signed-in shell, then the chat holder. It runs the event loop while it waits, and ends the
// process with qFatal if the service cannot listen or the conversations do not load.
MeetingScreensRig::MeetingScreensRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    // What the screens keep in the preferences (a meeting's notes) stays in the rig's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(parts.folder.filePath(QStringLiteral("config"))));
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    // Each set of endpoints takes references to the earlier ones, so the order matters. The sample
    // world is loaded before the shell signs in as u-ada.
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);
    parts.calls = std::make_unique<standin::CallEndpoints>(parts.service, *parts.identity, *parts.chat);
    parts.teams = std::make_unique<standin::TeamsEndpoints>(parts.service, *parts.identity, *parts.chat);

    SignedInShell shell
        = openSignedInShell(parts.service, *parts.identity, parts.folder.path(), QStringLiteral("u-ada"));
    parts.container = std::move(shell.container);
    parts.root = std::move(shell.root);
    // As the desktop start-up does: leaving a meeting outside a call window opens its route here.
    AppRouter *router = &parts.root->router();
    meeting::CallWindowScope::instance().ouvrirLaRoute = [router](const QString &route) { router->go(route); };
    parts.root->router().go(QStringLiteral("/chat"));
    parts.chatHolder.reset(parts.container->createChatCubit(std::nullopt, nullptr));
    parts.chatHolder->reload();
    // Waits up to 15 seconds with the event loop running. Without dm-ada-bo in the store, the
    // target lookup that liveMeeting() gives its holders would search a store not yet filled.
    if (!QTest::qWaitFor([] { return ChatStore::instance()->find(QStringLiteral("dm-ada-bo")).has_value(); }, 15000))
        qFatal("the sample conversations did not load");
    // Connected last, so the moves made during start-up are not reported as changes to the tests.
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &MeetingScreensRig::changed);
}

// Takes the world down from the outside in. The hooks go first: they sit in singletons that
// outlive the rig, and their lambdas hold this rig or its router, so a call after the deletion
// would reach freed memory.
MeetingScreensRig::~MeetingScreensRig()
{
    meeting::ScreenSourcePicker::setCapturerMaker(nullptr);
    meeting::CallWindowScope::instance().fermerLaFenetre = nullptr;
    meeting::CallWindowScope::instance().ouvrirLaRoute = nullptr;
    // The chat holder came from the container, so it has to go before the container does.
    m_parts->chatHolder.reset();
    // Empties the application-wide scope while the root and the container still exist, so that
    // nothing can reach them through it during their own destruction.
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
    m_parts->teams.reset();
}

// Does nothing when a rig already exists. The rig has no parent, so it lives until stop().
void MeetingScreensRig::start()
{
    if (!g_rig)
        g_rig = new MeetingScreensRig(nullptr);
}

void MeetingScreensRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

// The factory QML calls for its singleton. It returns the same rig the C++ side started, and marks
// it as owned by C++: otherwise the engine would delete it as its own, and stop() would delete it
// a second time.
MeetingScreensRig *MeetingScreensRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

// Read from the router at each call. The constructor relays locationChanged as changed(), which
// tells a listener when to read again.
QString MeetingScreensRig::location() const
{
    return m_parts->root->router().location();
}

// Brings the shared world back to a known start: no holders, scripts, breakouts or running calls,
// default choices and devices, light theme, English, and the chat route. A setter that alters
// lasting state needs its undoing here, or the change leaks into the next test.
void MeetingScreensRig::reset()
{
    // A page or a test may have deleted a holder already, hence the QPointer check. Deletion is
    // deferred with deleteLater(), so a holder still has the event loop's next turn after close().
    for (const QPointer<meeting::MeetingCubit> &holder : std::as_const(m_parts->holders)) {
        if (holder) {
            holder->close();
            holder->deleteLater();
        }
    }
    m_parts->holders.clear();
    m_parts->service.clearScripts();
    m_parts->calls->breakouts.clear();
    // The list is moved out before the loop because setChannelRole() prepends to it; walking the
    // member itself would change the list under the iteration.
    const auto changedRoles = std::exchange(m_parts->changedRoles, {});
    for (const auto &[channelId, userId, role] : changedRoles)
        setChannelRole(channelId, userId, role);
    // Putting the roles back has just recorded them as changes again. Without this clear, the next
    // reset would replay those entries and undo the restoration.
    m_parts->changedRoles.clear();
    // Calls are ended, not erased. liveMeeting() numbers a new call from the size of this map, so
    // removing entries could hand out an identifier twice.
    for (auto &[id, call] : m_parts->calls->calls) {
        if (call.running())
            call.endedAt = QDateTime::currentDateTimeUtc();
    }
    meeting::MeetingSessionStore::shared().save(meeting::MeetingSessionStore::Choices{});
    AppSettingsStore &settings = AppSettingsStore::instance();
    settings.replace(
        settings.settings().withMicrophone(MicrophoneDevice::defaultDevice).withCamera(CameraDevice::defaultDevice));
    // Comes after the holders were closed, so requests the service has recorded by now do not
    // count towards the next test's requestsTo().
    m_parts->service.clearRequests();
    m_parts->root->themeCubit().setDarkMode(false);
    m_parts->root->themeCubit().setLocaleTag(QStringLiteral("en"));
    m_parts->root->router().go(QStringLiteral("/chat"));
}

void MeetingScreensRig::go(const QString &location)
{
    m_parts->root->router().go(location);
}

void MeetingScreensRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void MeetingScreensRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

// Captures the one item, where saveWindowScreenshot() captures the whole window around it. The
// test:: prefix is needed because the member of the same name hides the free function. A null item
// gives an empty string.
QString MeetingScreensRig::saveScreenshot(QQuickItem *item, const QString &name) const
{
    return item ? test::saveScreenshot(item, name) : QString();
}

QString MeetingScreensRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

// Asks the window for a frame and waits until it has been shown. False means that the item is null
// or in no window, or that no frame came within 5 seconds.
bool MeetingScreensRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    // The spy has to exist before update(), so that the swap it waits for cannot slip by
    // unrecorded.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

// The choices remembered between meetings, as opposed to those of one holder. There are no device
// keys for the microphone and camera here, unlike in servedChoices().
QVariantMap MeetingScreensRig::sessionChoices() const
{
    const meeting::MeetingSessionStore &store = meeting::MeetingSessionStore::shared();
    return {{QStringLiteral("micOn"), store.micOn}, {QStringLiteral("cameraOn"), store.cameraOn},
        {QStringLiteral("audioMode"), int(store.audioMode)}, {QStringLiteral("audioDevice"), int(store.audioDevice)}};
}

// Shows the choices a holder made by the application's own container starts with. The state is
// read straight after construction, with no event loop in between, and the holder is closed and
// deleted before the return.
QVariantMap MeetingScreensRig::servedChoices(const QString &meetingId)
{
    std::unique_ptr<meeting::MeetingCubit> served(m_parts->container->createMeetingCubit(meetingId, true, nullptr));
    const QVariantMap choices = choicesOf(served->state());
    served->close();
    return choices;
}

// Counts the requests recorded since the last clearing. The method must match exactly but the path
// only by its end, so "/leave" finds "/api/v1/calls/call-screens-1/leave" without the test knowing
// the call's identifier.
int MeetingScreensRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toUtf8() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

// Puts a running call into the service, then builds a holder wired to the container's real
// repositories and event stream, with only the media replaced. The holder belongs to the rig and
// lasts until the next reset().
QObject *MeetingScreensRig::liveMeeting(
    const QString &conversationId, const QStringList &present, const QString &startedBy)
{
    Parts &parts = *m_parts;
    standin::CallRecord call;
    // With two calls already in the map this gives call-screens-3. Ended calls stay in the map and
    // so keep counting.
    call.id = QStringLiteral("call-screens-%1").arg(parts.calls->calls.size() + 1);
    call.channelId = conversationId;
    call.type = QStringLiteral("VIDEO");
    call.startedBy = startedBy;
    call.startedAt = QDateTime::currentDateTimeUtc();
    call.janusRoomId = parts.calls->gatewayRoomBase;
    for (const QString &userId : present) {
        standin::CallParticipant participant;
        participant.userId = userId;
        // The host role goes to startedBy only if that person is also in the present list;
        // otherwise the call has no host among its participants.
        participant.role = userId == call.startedBy ? QStringLiteral("HOST") : QStringLiteral("ATTENDEE");
        participant.joinedAt = call.startedAt;
        call.participants << participant;
    }
    // Stored before the holder is made, so that whatever the holder asks the service about this
    // conversation, the call is already there.
    parts.calls->calls.emplace(call.id, call);

    AppDependencies &container = *parts.container;
    meeting::MeetingServices &services = container.meetingServices();
    meeting::MeetingCubit::Options options;
    const QString me = container.ownUserId();
    // The holder keeps this function after liveMeeting() has returned, so the member's id is
    // captured by value. The stores are looked up at each call.
    options.resolveTarget = [me](const QString &id) {
        return meeting::MeetingTarget::resolve(id, *ChatStore::instance(), *MeetingStore::instance(), me);
    };
    options.callSessions = &services.callSessionRepository();
    options.channelResolver = services.makeResolver();
    options.chatRepository = &container.chatRepository();
    options.directory = &container.directoryCache();
    options.events = &container.eventStream();
    options.mediaPublisher = &container.eventStream();
    options.invites = &services.meetingInviteRepository();
    options.breakout = &services.breakoutRepository();
    options.media = &parts.media;
    Person person{me, QStringLiteral("Ada Lovelace")};
    person.isMe = true;
    auto *holder = new meeting::MeetingCubit(person, conversationId, true, false, std::move(options));
    // The holder has no parent, and an object returned to QML in that state would be the engine's
    // to collect. C++ ownership keeps it alive until reset() closes it.
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    parts.holders << holder;
    return holder;
}

// Makes a holder that is not live and has no repositories, so its people come from the target
// alone. demoMeeting(3) gives Bo, Cy and Dee; a number above the ten known colleagues gives those
// ten, and zero or less gives none.
QObject *MeetingScreensRig::demoMeeting(int people)
{
    QList<Person> colleagues;
    for (int i = 0; i < std::min<int>(people, int(colleagueIds.size())); ++i)
        colleagues << Person{colleagueIds.at(i), colleagueNames.at(i)};
    meeting::MeetingCubit::Options options;
    options.live = false;
    options.resolveTarget = [colleagues](const QString &id) {
        meeting::MeetingTarget target;
        target.meetingId = id;
        target.kind = meeting::MeetingTargetKind::meeting;
        target.title = QStringLiteral("Weekly sync");
        target.people = colleagues;
        target.returnRoute = QStringLiteral("/calendar");
        return target;
    };
    Person me{QStringLiteral("u-ada"), QStringLiteral("Ada Lovelace")};
    me.isMe = true;
    auto *holder = new meeting::MeetingCubit(me, QStringLiteral("weekly-sync"), false, false, std::move(options));
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    m_parts->holders << holder;
    return holder;
}

// Scripts a 204 reply that arrives late, which leaves a test time to look at the screen while the
// hang-up is still pending. reset() clears the script if it was not used.
void MeetingScreensRig::delayHangUp(int milliseconds)
{
    m_parts->service.script("POST", QStringLiteral("/api/v1/calls/:id/leave"),
        {standin::Reply::empty(204).after(std::chrono::milliseconds(milliseconds))});
}

void MeetingScreensRig::nextSpeaker(QObject *holder)
{
    if (auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder))
        meeting->rotateActiveSpeaker();
}

// Calls tick() once for each second asked, all in one go, so a test can pass an hour of meeting
// without waiting. Zero or a negative number does nothing.
void MeetingScreensRig::tickClock(QObject *holder, int seconds)
{
    if (auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder))
        for (int i = 0; i < seconds; ++i)
            meeting->tick();
}

// Cuts the connections at the service's end, so the client notices the loss by itself.
// announceRealtimeOutage() instead only emits the stream's signal and leaves the link as it is.
void MeetingScreensRig::breakRealtime()
{
    m_parts->service.realtime()->dropAll();
}

void MeetingScreensRig::announceRealtimeOutage(bool lost)
{
    emit m_parts->container->eventStream().coupures(lost);
}

bool MeetingScreensRig::realtimeUp() const
{
    return m_parts->container->eventStream().peutEmettre();
}

// Marks the calls running at this moment. A call added afterwards is not affected, so
// liveMeeting() has to come first.
void MeetingScreensRig::requireConsent()
{
    for (auto &[id, call] : m_parts->calls->calls) {
        if (call.running())
            call.consentRequired = true;
    }
}

// Posts as someone else directly in the service, without a request from the application. An
// unknown channel is ignored.
void MeetingScreensRig::colleagueWrites(const QString &channelId, const QString &userId, const QString &text)
{
    const auto found = m_parts->chat->channels.find(channelId);
    if (found != m_parts->chat->channels.end())
        m_parts->chat->post(found->second, userId, text);
}

// Tells whether some client is subscribed to the channel's own topic, compared in full: for
// dm-ada-bo that is "/topic/channel.dm-ada-bo". Useful to wait on before sending something that
// only subscribers receive.
bool MeetingScreensRig::realtimeWatches(const QString &channelId) const
{
    const QByteArray topic = QByteArrayLiteral("/topic/channel.") + channelId.toUtf8();
    const QList<standin::Subscription> subscriptions = m_parts->service.realtime()->subscriptions();
    return std::any_of(subscriptions.cbegin(), subscriptions.cend(),
        [&topic](const standin::Subscription &subscription) { return subscription.destination == topic; });
}

// Reads the preferences under the key the notes store itself uses. Notes never saved and notes
// saved empty both come back as an empty string.
QString MeetingScreensRig::storedNotes(const QString &meetingId) const
{
    return PreferencesStore().readText(meeting::MeetingNotesStore::keyFor(meetingId)).value_or(QString());
}

// Makes this process pass for a separate call window. The closing hook counts instead of closing
// anything, so the test window stays open, and changed() tells listeners to read closedWindows()
// again.
void MeetingScreensRig::enterCallWindow()
{
    meeting::CallWindowScope &scope = meeting::CallWindowScope::instance();
    scope.markCallWindow();
    DesktopWindowReady::instance().markReady();
    scope.fermerLaFenetre = [this] {
        ++m_parts->closedWindows;
        emit changed();
    };
}

// Leaves the session with a member who has an id and no name, the state before the directory has
// answered. The cached people are dropped as well, so resolveMemberIdentity() cannot simply take
// the name from there.
void MeetingScreensRig::forgetMemberName()
{
    m_parts->container->directoryCache().vider();
    SessionCubit &session = m_parts->root->sessionCubit();
    session.oublier();
    Person member;
    member.id = m_parts->container->ownUserId();
    session.identifier(member);
}

void MeetingScreensRig::resolveMemberIdentity()
{
    m_parts->root->sessionCubit().resoudreIdentite(&m_parts->container->directoryCache());
}

QString MeetingScreensRig::memberName() const
{
    return m_parts->root->sessionCubit().state().user.name;
}

// Counts since the rig was built. A test should compare it with the value it read beforehand, not
// with zero.
int MeetingScreensRig::closedWindows() const
{
    return m_parts->closedWindows;
}

// Makes a live holder with its own scripted devices and no service behind it. It is handed to the
// owner and is not in the rig's list of holders, so reset() does not close it.
QObject *MeetingScreensRig::createDeviceHolder(QObject *owner, const QVariantList &microphones,
    const QVariantList &speakers, const QVariantList &cameras, bool refusing)
{
    auto parts = std::make_shared<DeviceHolderParts>();
    parts->media.refusing = refusing;
    parts->devices.list.audioInputs = devicesFrom(microphones, meeting::MediaDeviceKind::audioInput);
    parts->devices.list.audioOutputs = devicesFrom(speakers, meeting::MediaDeviceKind::audioOutput);
    parts->devices.list.videoInputs = devicesFrom(cameras, meeting::MediaDeviceKind::videoInput);
    meeting::MeetingCubit::Options options;
    options.live = true;
    options.media = &parts->media;
    options.devices = &parts->devices;
    auto *holder
        = new meeting::MeetingCubit(Person(), QStringLiteral("dm-ada-bo"), false, false, std::move(options), owner);
    // The holder has only plain pointers to its media and devices. Keeping the shared pointer here
    // lets them outlive the holder, whenever the owner deletes it.
    m_parts->deviceHolders << parts;
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

// Replaces the scripted desktop and makes the picker use it. The statics are read when sources are
// asked for, so capturers already open see the new list at their next listing. The maker stays
// installed until the rig is destroyed.
void MeetingScreensRig::scriptScreenSources(const QVariantList &sources, bool failing)
{
    ScriptedScreenSources::listed.clear();
    for (const QVariant &record : sources) {
        const QVariantMap fields = record.toMap();
        ScriptedScreenSources::listed << meeting::ScreenSource{fields.value(QStringLiteral("id")).toString(),
            fields.value(QStringLiteral("name")).toString(), fields.value(QStringLiteral("isScreen")).toBool(),
            pictureOf(fields.value(QStringLiteral("colour")).value<QColor>())};
    }
    ScriptedScreenSources::failing = failing;
    meeting::ScreenSourcePicker::setCapturerMaker([] { return std::make_unique<ScriptedScreenSources>(); });
}

// Sends a new thumbnail through each capturer still alive. Only the id and the picture carry
// meaning here; the name is left empty. The scripted list is not updated, so a fresh listing still
// gives the earlier picture.
void MeetingScreensRig::changePicture(const QString &id, const QColor &colour)
{
    for (const QPointer<ScriptedScreenSources> &capturer : std::as_const(ScriptedScreenSources::open))
        if (capturer)
            capturer->change(meeting::ScreenSource{id, QString(), false, pictureOf(colour)});
}

// Changes who started the call, and raises that person's role if they are among its participants.
// The earlier host keeps the HOST role, so the call can end up with two.
void MeetingScreensRig::hostCall(const QString &conversationId, const QString &userId)
{
    if (standin::CallRecord *call = m_parts->calls->activeCallOf(conversationId)) {
        call->startedBy = userId;
        if (standin::CallParticipant *participant = call->participant(userId))
            participant->role = QStringLiteral("HOST");
    }
}

void MeetingScreensRig::addRecording(const QString &conversationId, const QVariantMap &recording)
{
    standin::CallRecord *call = m_parts->calls->activeCallOf(conversationId);
    if (!call)
        return;
    standin::CallRecordingRecord record;
    record.id = recording.value(QStringLiteral("id")).toString();
    // A recording is READY unless the test says otherwise, and one without a duration carries -1,
    // which cannot be confused with a recording of zero seconds.
    record.status = recording.value(QStringLiteral("status"), QStringLiteral("READY")).toString();
    record.startedAt = call->startedAt;
    record.durationSeconds = recording.value(QStringLiteral("durationSeconds"), -1).toLongLong();
    record.sharedMessageId = recording.value(QStringLiteral("sharedMessageId")).toString();
    call->recordings.append(record);
}

void MeetingScreensRig::setChannelRole(const QString &channelId, const QString &userId, const QString &role)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        if (standin::ChatMember *member = channel->member(userId)) {
            // Prepended so that the latest change is undone first. If a MEMBER is made ADMIN and
            // then OWNER, the list holds ADMIN, MEMBER; reset() sets them in that order and ends
            // on MEMBER, the role from before the test.
            m_parts->changedRoles.prepend({channelId, userId, member->role});
            member->role = role;
        }
    }
}

void MeetingScreensRig::setBreakout(
    const QString &channelId, int mode, bool running, const QVariantList &rooms, const QVariantList &assistance)
{
    standin::BreakoutRecord record;
    record.mode = mode;
    record.running = running;
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const QVariantMap room = rooms.at(i).toMap();
        // Room identifiers count from 1 while the positions in the assistance list count from 0:
        // on channel c1, position 0 means c1-room-1.
        record.rooms.append(standin::BreakoutRoomRecord{QStringLiteral("%1-room-%2").arg(channelId).arg(i + 1),
            room.value(QStringLiteral("name")).toString(), room.value(QStringLiteral("assigned")).toStringList()});
    }
    for (const QVariant &position : assistance) {
        const int at = position.toInt();
        // With two rooms only positions 0 and 1 are taken; others are dropped instead of reaching
        // outside the list.
        if (at >= 0 && at < record.rooms.size())
            record.assistance.insert(record.rooms.at(at).roomId);
    }
    // Replaces the channel's whole record, including the broadcasts gathered so far.
    m_parts->calls->breakouts.insert(channelId, record);
}

// value() hands back an empty record for an unknown channel and adds nothing to the map, so the
// answer is then an empty list.
QStringList MeetingScreensRig::broadcasts(const QString &channelId) const
{
    return m_parts->calls->breakouts.value(channelId).broadcasts;
}

// Scripts one reply to the given method and path. The pattern is used as it is, so it must hold
// the full path, unlike in refuseNext(). An absent or null body makes it a failure reply with that
// status.
void MeetingScreensRig::scriptReply(
    const QString &method, const QString &pattern, int status, const QVariant &body, int delayMilliseconds)
{
    // A JavaScript object or list arrives as a QJSValue.
    const QVariant plain = body.canConvert<QJSValue>() ? body.value<QJSValue>().toVariant() : body;
    standin::Reply reply = plain.isValid() && !plain.isNull()
        ? standin::Reply::json(QJsonValue::fromVariant(plain), status)
        : standin::Reply::failure(status);
    reply.after(std::chrono::milliseconds(delayMilliseconds));
    m_parts->service.script(method.toUtf8(), pattern, {reply});
}

void MeetingScreensRig::setLobby(QObject *holder, const QString &channelId, const QVariantList &waiting)
{
    standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    if (!channel)
        return;
    // The given people replace those waiting; they are not added to them. The holder is told only
    // once the new list is complete, and a null holder is allowed when just the service should
    // change.
    channel->lobby.clear();
    for (const QVariant &record : waiting) {
        const QVariantMap fields = record.toMap();
        const bool guest = fields.value(QStringLiteral("guest")).toBool();
        channel->lobby.append(standin::ChatLobbyEntry{fields.value(QStringLiteral("userId")).toString(),
            fields.value(QStringLiteral("name")).toString(), guest, !guest, QDateTime::currentDateTimeUtc()});
    }
    if (auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder))
        meeting->releverLaSalleDAttente();
}

// Without an active call the list of bans goes nowhere, yet the holder is still asked to read
// again. A null holder changes the service alone.
void MeetingScreensRig::setBans(QObject *holder, const QString &channelId, const QStringList &userIds)
{
    if (standin::CallRecord *call = m_parts->calls->activeCallOf(channelId))
        call->bans = userIds;
    if (auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder))
        meeting->releverLesBannis();
}

// Adds people straight to the holder, without the service knowing of them, so they are not
// participants in its call record.
void MeetingScreensRig::expectPeople(QObject *holder, const QVariantList &people)
{
    auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder);
    if (!meeting)
        return;
    QList<Person> expected;
    for (const QVariant &record : people) {
        const QVariantMap fields = record.toMap();
        expected << Person{
            fields.value(QStringLiteral("id")).toString(), fields.value(QStringLiteral("name")).toString()};
    }
    meeting->addParticipants(expected);
}

// Prefixes the pattern with "/api/v1" and sends an error code and message along with the status.
// failNext() takes the full path and sends the status alone.
void MeetingScreensRig::refuseNext(const QString &method, const QString &pattern, int status)
{
    m_parts->service.script(method.toUtf8(), QStringLiteral("/api/v1") + pattern,
        {standin::Reply::failure(status, QStringLiteral("REFUSED"), QStringLiteral("Refused by the test"))});
}

void MeetingScreensRig::answerMeetingAccess(const QString &number, const QString &passcode, const QString &joinToken)
{
    QJsonObject access{{QStringLiteral("meetingNumber"), number}};
    // An empty passcode or join token leaves its key out of the reply altogether, so a test can
    // show what the screen does when the service gives none.
    if (!passcode.isEmpty())
        access.insert(QStringLiteral("passcode"), passcode);
    if (!joinToken.isEmpty())
        access.insert(QStringLiteral("joinToken"), joinToken);
    m_parts->service.script(
        "POST", QStringLiteral("/api/v1/channels/:c/meeting-access"), {standin::Reply::json(access)});
}

QString MeetingScreensRig::clipboardText() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

QVariantList MeetingScreensRig::colleagues(int count) const
{
    QVariantList people;
    for (int i = 0; i < std::min<int>(count, int(colleagueIds.size())); ++i)
        people << QVariant::fromValue(Person{colleagueIds.at(i), colleagueNames.at(i)});
    return people;
}

} // namespace vesk::test

namespace vesk::test {

QString MeetingScreensRig::meetingNumber(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    return channel ? channel->meetingNumber : QString();
}

QString MeetingScreensRig::meetingPasscode(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    return channel ? channel->passcode : QString();
}

// Writes the channel's fields in the service directly and tells no holder. reset() does not put
// them back, so a test that depends on them should set them itself.
void MeetingScreensRig::setMeetingAccess(
    const QString &channelId, const QString &lobbyBypass, const QString &guestChat, bool askToJoin)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        channel->lobbyBypass = lobbyBypass;
        channel->guestChat = guestChat;
        channel->askToJoin = askToJoin;
    }
}

QVariantMap MeetingScreensRig::meetingAccess(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    if (!channel)
        return {};
    return {{QStringLiteral("lobbyBypass"), channel->lobbyBypass}, {QStringLiteral("guestChat"), channel->guestChat},
        {QStringLiteral("askToJoin"), channel->askToJoin},
        {QStringLiteral("defaultPermissions"), channel->defaultPermissions}};
}

void MeetingScreensRig::allowEntryPolicies(const QStringList &allowed)
{
    m_parts->chat->lobbyBypassAllowed = allowed;
}

// Uses the same matching as requestsTo() and keeps the order of the recorded requests, so the last
// body belongs to the latest matching request.
QStringList MeetingScreensRig::requestBodies(const QString &method, const QString &suffix) const
{
    QStringList bodies;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toUtf8() && request.path.endsWith(suffix))
            bodies << QString::fromUtf8(request.body);
    }
    return bodies;
}

// For use in the middle of a test, to leave the requests of its preparation out of the count.
// Unlike reset(), it touches neither scripts nor calls.
void MeetingScreensRig::forgetRequests()
{
    m_parts->service.clearRequests();
}

void MeetingScreensRig::failNext(const QString &method, const QString &pattern, int status)
{
    m_parts->service.script(method.toUtf8(), pattern, {standin::Reply::failure(status)});
}

QVariantMap MeetingScreensRig::attendeeRights(QObject *holder) const
{
    const auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder);
    if (!meeting)
        return {};
    const AttendeeRights rights = meeting->state().attendeeRights;
    return {{QStringLiteral("mic"), rights.mic}, {QStringLiteral("camera"), rights.camera},
        {QStringLiteral("screen"), rights.screen}, {QStringLiteral("chat"), rights.chat}};
}

// Gives -1 for an object that is not a meeting holder, so that mistake cannot pass for a meeting
// with nobody in it.
int MeetingScreensRig::participantCount(QObject *holder) const
{
    const auto *meeting = qobject_cast<meeting::MeetingCubit *>(holder);
    return meeting ? int(meeting->state().participants.size()) : -1;
}

// Asks the directory for the people and waits up to 5 seconds, with the event loop running, until
// each of them is known. An empty list succeeds at once. A false result means at least one person
// is still missing.
bool MeetingScreensRig::knowPeople(const QStringList &userIds)
{
    DirectoryCache &people = m_parts->container->directoryCache();
    people.ensure(userIds);
    return QTest::qWaitFor(
        [&] {
            return std::all_of(
                userIds.begin(), userIds.end(), [&](const QString &id) { return people[id].has_value(); });
        },
        5000);
}

// Rings through the registry directly. No call record is created in the service, so a test that
// goes on to answer needs one from elsewhere.
void MeetingScreensRig::ring(const QString &callId, const QString &channelId, const QString &actorId)
{
    m_parts->container->incomingCalls().sonner(IncomingCall{callId, channelId, actorId});
}

void MeetingScreensRig::stopRinging()
{
    m_parts->container->incomingCalls().raccrocher();
}

bool MeetingScreensRig::ringing() const
{
    return m_parts->container->incomingCalls().ringing();
}

// Makes the person host of each running call. Someone already on the list only changes role, which
// avoids a second entry for the same person.
void MeetingScreensRig::makeCallHost(const QString &userId)
{
    for (auto &[id, call] : m_parts->calls->calls) {
        if (!call.running())
            continue;
        if (standin::CallParticipant *participant = call.participant(userId)) {
            participant->role = QStringLiteral("HOST");
            continue;
        }
        standin::CallParticipant absent;
        absent.userId = userId;
        absent.role = QStringLiteral("HOST");
        // Joining and leaving at the same instant, the start of the call, records a host who has
        // already left: the role is theirs, but they are not present.
        absent.joinedAt = call.startedAt;
        absent.leftAt = call.startedAt;
        call.participants << absent;
    }
}

// Builds a team around one channel and gives that channel a meeting number and passcode. The
// team's identifier is derived from the channel's, so channel c1 sits in team t-c1, with Ada and
// Bo as members.
void MeetingScreensRig::addTeamMeeting(const QString &channelId, const QString &number, const QString &passcode)
{
    standin::TeamRecord &team = m_parts->teams->addTeam(QStringLiteral("t-") + channelId, QStringLiteral("Team"),
        {QStringLiteral("u-ada"), QStringLiteral("u-bo")}, QString());
    standin::ChatChannel &channel = m_parts->teams->addTeamChannel(
        team, channelId, QStringLiteral("PUBLIC"), QStringLiteral("General"), QString());
    channel.meetingNumber = number;
    channel.passcode = passcode;
}

// Closes the session while the screens stay up. reset() does not sign in again; that happens only
// in the constructor, so tests that come later in the same rig find it closed.
void MeetingScreensRig::dropSession()
{
    m_parts->container->session().close();
}

void MeetingScreensRig::setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void MeetingScreensRig::captureLog(bool on)
{
    if (on) {
        m_parts->capturedLog.clear();
        m_parts->log = std::make_unique<LogCapture>();
    } else if (m_parts->log) {
        // The lines are copied out before the capture is destroyed, because they live in it.
        // Switching off twice is harmless: the second time there is no capture, and the saved
        // lines stay.
        m_parts->capturedLog = m_parts->log->lines();
        m_parts->log.reset();
    }
}

// Reads the running capture if there is one, and otherwise the lines saved from the last, so a
// test can look both during and after a capture.
QStringList MeetingScreensRig::capturedLog() const
{
    return m_parts->log ? m_parts->log->lines() : m_parts->capturedLog;
}

QString MeetingScreensRig::meetingWebBase() const
{
    return m_parts->container->config().meetingWebBaseUrl();
}

} // namespace vesk::test

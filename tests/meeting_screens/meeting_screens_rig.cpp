#include "meeting_screens_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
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
#include "realtime_endpoint.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"

#include <QFile>
#include <QJSEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace vesk::test {

namespace {

MeetingScreensRig *g_rig = nullptr;

// The media of a call that never connects; device choices answer as told.
class RecordedMedia final : public meeting::MeetingMedia {
public:
    bool refusing = false;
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
    static inline QList<meeting::ScreenSource> listed;
    static inline bool failing = false;
    static inline QList<QPointer<ScriptedScreenSources>> open;

    ScriptedScreenSources() { open << QPointer(this); }
    bool listsSources() const override { return true; }
    QCoro::Task<std::optional<QList<meeting::ScreenSource>>> sources(QSize) override
    {
        if (failing)
            co_return std::nullopt;
        co_return listed;
    }
    QCoro::Task<bool> update() override { co_return true; }
    void change(const meeting::ScreenSource &source) { emit thumbnailChanged(source); }
};

QImage pictureOf(const QColor &colour)
{
    if (!colour.isValid())
        return {};
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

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
    QCoro::Task<bool> selectCamera(QString) override { co_return false; }
    QCoro::Task<bool> selectMicrophone(QString) override { co_return false; }
    QCoro::Task<bool> setNoiseSuppression(bool) override { co_return false; }
    void ajusterLaQualite(int) override { }
    void forcerLaQualite(int) override { }
    QCoro::Task<> renouvelerLeBillet(meeting::CallMediaTicket) override { co_return; }

private:
    quint64 m_number = 0;
};

const QStringList colleagueIds{QStringLiteral("u-bo"), QStringLiteral("u-cy"), QStringLiteral("u-dee"),
    QStringLiteral("u-eli"), QStringLiteral("u-fay"), QStringLiteral("u-gus"), QStringLiteral("u-hana"),
    QStringLiteral("u-ivo"), QStringLiteral("u-jun"), QStringLiteral("u-kai")};
const QStringList colleagueNames{QStringLiteral("Bo Marsh"), QStringLiteral("Cy Young"), QStringLiteral("Dee Okafor"),
    QStringLiteral("Eli Navarro"), QStringLiteral("Fay Lindqvist"), QStringLiteral("Gus Tanaka"),
    QStringLiteral("Hana Petrova"), QStringLiteral("Ivo Brandt"), QStringLiteral("Jun Park"),
    QStringLiteral("Kai Moreau")};

} // namespace

struct MeetingScreensRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    std::unique_ptr<standin::CallEndpoints> calls;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
    // Loads Ada's conversations into the chat store, where meeting targets are looked up.
    std::unique_ptr<ChatCubit> chatHolder;
    AnsweringMedia media;
    // The holders handed to pages, closed at the next reset.
    QList<QPointer<meeting::MeetingCubit>> holders;
    int closedWindows = 0;
    // The media and devices of the device holders: kept to the end, past any late hang-up.
    QList<std::shared_ptr<DeviceHolderParts>> deviceHolders;
};

MeetingScreensRig::MeetingScreensRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    // What the screens keep in the preferences (a meeting's notes) stays in the rig's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(parts.folder.filePath(QStringLiteral("config"))));
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);
    parts.calls = std::make_unique<standin::CallEndpoints>(parts.service, *parts.identity, *parts.chat);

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
    if (!QTest::qWaitFor([] { return ChatStore::instance()->find(QStringLiteral("dm-ada-bo")).has_value(); }, 15000))
        qFatal("the sample conversations did not load");
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &MeetingScreensRig::changed);
}

MeetingScreensRig::~MeetingScreensRig()
{
    meeting::ScreenSourcePicker::setCapturerMaker(nullptr);
    meeting::CallWindowScope::instance().fermerLaFenetre = nullptr;
    meeting::CallWindowScope::instance().ouvrirLaRoute = nullptr;
    m_parts->chatHolder.reset();
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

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

MeetingScreensRig *MeetingScreensRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

QString MeetingScreensRig::location() const
{
    return m_parts->root->router().location();
}

void MeetingScreensRig::reset()
{
    for (const QPointer<meeting::MeetingCubit> &holder : std::as_const(m_parts->holders)) {
        if (holder) {
            holder->close();
            holder->deleteLater();
        }
    }
    m_parts->holders.clear();
    m_parts->service.clearScripts();
    for (auto &[id, call] : m_parts->calls->calls) {
        if (call.running())
            call.endedAt = QDateTime::currentDateTimeUtc();
    }
    meeting::MeetingSessionStore::shared().save(meeting::MeetingSessionStore::Choices{});
    AppSettingsStore &settings = AppSettingsStore::instance();
    settings.replace(
        settings.settings().withMicrophone(MicrophoneDevice::defaultDevice).withCamera(CameraDevice::defaultDevice));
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

QString MeetingScreensRig::saveScreenshot(QQuickItem *item, const QString &name) const
{
    return item ? test::saveScreenshot(item, name) : QString();
}

QString MeetingScreensRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

bool MeetingScreensRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

QVariantMap MeetingScreensRig::sessionChoices() const
{
    const meeting::MeetingSessionStore &store = meeting::MeetingSessionStore::shared();
    return {{QStringLiteral("micOn"), store.micOn}, {QStringLiteral("cameraOn"), store.cameraOn},
        {QStringLiteral("audioMode"), int(store.audioMode)}, {QStringLiteral("audioDevice"), int(store.audioDevice)}};
}

QVariantMap MeetingScreensRig::servedChoices(const QString &meetingId)
{
    std::unique_ptr<meeting::MeetingCubit> served(m_parts->container->createMeetingCubit(meetingId, true, nullptr));
    const QVariantMap choices = choicesOf(served->state());
    served->close();
    return choices;
}

int MeetingScreensRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toUtf8() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

QObject *MeetingScreensRig::liveMeeting(const QString &conversationId, const QStringList &present)
{
    Parts &parts = *m_parts;
    standin::CallRecord call;
    call.id = QStringLiteral("call-screens-%1").arg(parts.calls->calls.size() + 1);
    call.channelId = conversationId;
    call.type = QStringLiteral("VIDEO");
    call.startedBy = QStringLiteral("u-bo");
    call.startedAt = QDateTime::currentDateTimeUtc();
    call.janusRoomId = parts.calls->gatewayRoomBase;
    for (const QString &userId : present) {
        standin::CallParticipant participant;
        participant.userId = userId;
        participant.role = userId == call.startedBy ? QStringLiteral("HOST") : QStringLiteral("ATTENDEE");
        participant.joinedAt = call.startedAt;
        call.participants << participant;
    }
    parts.calls->calls.emplace(call.id, call);

    AppDependencies &container = *parts.container;
    meeting::MeetingServices &services = container.meetingServices();
    meeting::MeetingCubit::Options options;
    const QString me = container.ownUserId();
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
    options.media = &parts.media;
    Person person{me, QStringLiteral("Ada Lovelace")};
    person.isMe = true;
    auto *holder = new meeting::MeetingCubit(person, conversationId, true, false, std::move(options));
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    parts.holders << holder;
    return holder;
}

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

void MeetingScreensRig::requireConsent()
{
    for (auto &[id, call] : m_parts->calls->calls) {
        if (call.running())
            call.consentRequired = true;
    }
}

void MeetingScreensRig::colleagueWrites(const QString &channelId, const QString &userId, const QString &text)
{
    const auto found = m_parts->chat->channels.find(channelId);
    if (found != m_parts->chat->channels.end())
        m_parts->chat->post(found->second, userId, text);
}

bool MeetingScreensRig::realtimeWatches(const QString &channelId) const
{
    const QByteArray topic = QByteArrayLiteral("/topic/channel.") + channelId.toUtf8();
    const QList<standin::Subscription> subscriptions = m_parts->service.realtime()->subscriptions();
    return std::any_of(subscriptions.cbegin(), subscriptions.cend(),
        [&topic](const standin::Subscription &subscription) { return subscription.destination == topic; });
}

QString MeetingScreensRig::storedNotes(const QString &meetingId) const
{
    return PreferencesStore().readText(meeting::MeetingNotesStore::keyFor(meetingId)).value_or(QString());
}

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

int MeetingScreensRig::closedWindows() const
{
    return m_parts->closedWindows;
}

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
    m_parts->deviceHolders << parts;
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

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

void MeetingScreensRig::changePicture(const QString &id, const QColor &colour)
{
    for (const QPointer<ScriptedScreenSources> &capturer : std::as_const(ScriptedScreenSources::open))
        if (capturer)
            capturer->change(meeting::ScreenSource{id, QString(), false, pictureOf(colour)});
}

} // namespace vesk::test

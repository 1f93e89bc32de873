/*
 * Defers the media module until an operation needs it, then forwards to the objects made by its
 * exported functions. A Loader ends in `resolveInModule`, which finds an entry by name; the object
 * it returns is owned here and reused. In LoadedMeetingMedia only `connect` triggers the load, and
 * the other operations use what is already there. LoadedMediaAccess loads its gate and its
 * enumerator separately, each on first need. Where nothing could be made, small ready-made tasks
 * supply the answer, so callers can await in either case.
 */
#include "loaded_meeting_media.h"

#include "core/platform/program_module.h"

namespace vesk::meeting {

namespace {

// What the module exports (module/media_module.cpp).
using MakeMedia = MeetingMedia *(*)(const QString &gatewayAddress);
using MakePermissions = MediaPermissionGate *(*)();
using MakeDevices = MediaDeviceEnumerator *(*)();
using MakeTurnProbe = TurnProbe *(*)(ApiClient *api);
using MakeCapturer = ScreenSourceCapturer *(*)();

// One of the module's entries, or null (logged) when the module is missing or lacks it.
QFunctionPointer resolveInModule(const char *entry)
{
    const QStringList places = programModuleLocations(QStringLiteral("quenorvesk-media.so"));
    // The first use of the module also offers the engine's QML types (the video item) to QML.
    static const bool offered = [&places] {
        using Offer = void (*)();
        // Being a static's initialiser, this runs once per process, before the first requested
        // entry is resolved, so later requests do not offer the types again. A null offer is
        // skipped.
        if (const auto offer = reinterpret_cast<Offer>(resolveProgramModuleEntry(places, "vesk_offer_media_qml_types")))
            offer();
        return true;
    }();
    Q_UNUSED(offered)
    return resolveProgramModuleEntry(places, entry);
}

// Wraps a plain value in a task, so that the forwarders, which are not coroutines themselves,
// return the same type on both branches.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

QCoro::Task<> nothing()
{
    // This statement is what makes the function a coroutine, and so able to produce a task.
    co_return;
}

QCoro::Task<MediaDeviceList> noDevices()
{
    co_return MediaDeviceList{};
}

} // namespace

LoadedMeetingMedia::LoadedMeetingMedia(Loader loader, QObject *parent)
    : MeetingMedia(parent), m_loader(std::move(loader))
{
}

LoadedMeetingMedia::~LoadedMeetingMedia() = default;

LoadedMeetingMedia::Loader LoadedMeetingMedia::fromModule(QString gatewayAddress)
{
    // Building the closure loads nothing: the module is looked up only when `media` runs it. The
    // address is captured by value because that may happen much later.
    return [gatewayAddress]() -> std::unique_ptr<MeetingMedia> {
        // The cast checks nothing, so the alias must match the signature of the exported function
        // exactly.
        const auto make = reinterpret_cast<MakeMedia>(resolveInModule("vesk_make_meeting_media"));
        return std::unique_ptr<MeetingMedia>(make ? make(gatewayAddress) : nullptr);
    };
}

MeetingMedia *LoadedMeetingMedia::media()
{
    // Covers two cases: the media exists, or the loader is empty because it was already used or
    // never given. In the second case the result is null.
    if (m_media || !m_loader)
        return m_media.get();
    // One attempt: a module that cannot be loaded now will not load later.
    const Loader loader = std::exchange(m_loader, nullptr);
    // `m_loader` was emptied before this call, so a null result is final: the next `media()` sees
    // no media and no loader and returns null without trying again.
    m_media = loader();
    // Signals are connected to signals, so a listener can subscribe to this object before the
    // module is loaded and still receive what the engine's media emits later.
    if (MeetingMedia *media = m_media.get()) {
        // Its broadcasts are ours.
        QObject::connect(media, &MeetingMedia::remotes, this, &MeetingMedia::remotes);
        QObject::connect(media, &MeetingMedia::departs, this, &MeetingMedia::departs);
        QObject::connect(media, &MeetingMedia::partageInterrompu, this, &MeetingMedia::partageInterrompu);
        QObject::connect(media, &MeetingMedia::orateurs, this, &MeetingMedia::orateurs);
        QObject::connect(media, &MeetingMedia::coupures, this, &MeetingMedia::coupures);
        QObject::connect(media, &MeetingMedia::mediaFault, this, &MeetingMedia::mediaFault);
    }
    return m_media.get();
}

// A meeting starting is what loads the media; nothing else does.
QCoro::Task<bool> LoadedMeetingMedia::connect(CallMediaTicket ticket, bool video, bool audio)
{
    MeetingMedia *loaded = media();
    // The inner task is returned as it is, with no coroutine frame in between; a module that could
    // not be loaded looks like a failed connection.
    return loaded ? loaded->connect(std::move(ticket), video, audio) : answer(false);
}

QCoro::Task<> LoadedMeetingMedia::leave()
{
    // Reads `m_media` rather than calling `media()`, so leaving a meeting that never started does
    // not load the module. The forwarders below do the same.
    return m_media ? m_media->leave() : nothing();
}

quint64 LoadedMeetingMedia::connectionNumber() const
{
    // Before loading, 0 agrees with a fresh JanusMeetingMedia, whose first `connect` raises its
    // number to 1.
    return m_media ? m_media->connectionNumber() : 0;
}

webrtc::MediaStream *LoadedMeetingMedia::local() const
{
    return m_media ? m_media->local() : nullptr;
}

webrtc::MediaStream *LoadedMeetingMedia::localScreen() const
{
    return m_media ? m_media->localScreen() : nullptr;
}

void LoadedMeetingMedia::setMicrophone(bool on)
{
    // Nothing is stored for later: a microphone, camera or quality setting made before the media
    // is loaded is dropped, and must be repeated after `connect`.
    if (m_media)
        m_media->setMicrophone(on);
}

void LoadedMeetingMedia::setCamera(bool on)
{
    if (m_media)
        m_media->setCamera(on);
}

QCoro::Task<bool> LoadedMeetingMedia::publierLaCamera()
{
    return m_media ? m_media->publierLaCamera() : answer(false);
}

QCoro::Task<bool> LoadedMeetingMedia::partagerLEcran()
{
    return m_media ? m_media->partagerLEcran() : answer(false);
}

QCoro::Task<bool> LoadedMeetingMedia::partager(std::optional<QString> sourceId)
{
    // Without loaded media the source id is ignored and the answer is false, the same as for a
    // share that failed.
    return m_media ? m_media->partager(std::move(sourceId)) : answer(false);
}

QCoro::Task<> LoadedMeetingMedia::arreterLePartage()
{
    return m_media ? m_media->arreterLePartage() : nothing();
}

QCoro::Task<bool> LoadedMeetingMedia::selectCamera(QString deviceId)
{
    return m_media ? m_media->selectCamera(std::move(deviceId)) : answer(false);
}

QCoro::Task<bool> LoadedMeetingMedia::selectMicrophone(QString deviceId)
{
    return m_media ? m_media->selectMicrophone(std::move(deviceId)) : answer(false);
}

QCoro::Task<bool> LoadedMeetingMedia::setNoiseSuppression(bool on)
{
    return m_media ? m_media->setNoiseSuppression(on) : answer(false);
}

void LoadedMeetingMedia::ajusterLaQualite(int participantCount)
{
    if (m_media)
        m_media->ajusterLaQualite(participantCount);
}

void LoadedMeetingMedia::forcerLaQualite(int substream)
{
    if (m_media)
        m_media->forcerLaQualite(substream);
}

QCoro::Task<> LoadedMeetingMedia::renouvelerLeBillet(CallMediaTicket ticket)
{
    return m_media ? m_media->renouvelerLeBillet(std::move(ticket)) : nothing();
}

LoadedMediaAccess::LoadedMediaAccess(Loaders loaders) : m_loaders(std::move(loaders)) { }

LoadedMediaAccess::~LoadedMediaAccess() = default;

LoadedMediaAccess::Loaders LoadedMediaAccess::fromModule()
{
    // The order follows the fields of Loaders: permissions first, then devices. Each closure
    // resolves its own entry, so one can give null while the other works.
    return {
        [] {
            const auto make = reinterpret_cast<MakePermissions>(resolveInModule("vesk_make_permission_gate"));
            return std::unique_ptr<MediaPermissionGate>(make ? make() : nullptr);
        },
        [] {
            const auto make = reinterpret_cast<MakeDevices>(resolveInModule("vesk_make_device_enumerator"));
            return std::unique_ptr<MediaDeviceEnumerator>(make ? make() : nullptr);
        },
    };
}

// One attempt each: a module that cannot be loaded now will not load later.
MediaPermissionGate *LoadedMediaAccess::permissions()
{
    // The loader is tested because calling an empty std::function throws. The exchange empties it
    // before it runs, so if it yields null, later calls skip this line and return null again.
    if (!m_permissions && m_loaders.permissions)
        m_permissions = std::exchange(m_loaders.permissions, nullptr)();
    return m_permissions.get();
}

MediaDeviceEnumerator *LoadedMediaAccess::devices()
{
    // Uses up its own loader only: a failed permission gate does not prevent the device list from
    // being loaded, nor the reverse.
    if (!m_devices && m_loaders.devices)
        m_devices = std::exchange(m_loaders.devices, nullptr)();
    return m_devices.get();
}

QCoro::Task<bool> LoadedMediaAccess::ensure(bool camera, bool microphone)
{
    // Nothing asked, nothing to load.
    if (!camera && !microphone)
        return answer(true);
    MediaPermissionGate *gate = permissions();
    // Without a gate the request counts as refused, so a missing module reads as no access rather
    // than as an error.
    return gate ? gate->ensure(camera, microphone) : answer(false);
}

QCoro::Task<MediaDeviceList> LoadedMediaAccess::enumerate()
{
    MediaDeviceEnumerator *enumerator = devices();
    // A missing module gives an empty list, which a caller cannot tell apart from a machine
    // without devices.
    return enumerator ? enumerator->enumerate() : noDevices();
}

QCoro::Task<> LoadedMediaAccess::selectAudioOutput(QString deviceId)
{
    MediaDeviceEnumerator *enumerator = devices();
    // Without an enumerator the chosen speaker is dropped and the task simply completes.
    return enumerator ? enumerator->selectAudioOutput(std::move(deviceId)) : nothing();
}

// Unlike LoadedMediaAccess, keeps nothing: each call resolves the entry again and makes a new
// probe, owned by the caller, so a failed attempt can be repeated.
std::unique_ptr<TurnProbe> loadTurnProbe(ApiClient *api)
{
    const auto make = reinterpret_cast<MakeTurnProbe>(resolveInModule("vesk_make_turn_probe"));
    return std::unique_ptr<TurnProbe>(make ? make(api) : nullptr);
}

std::unique_ptr<ScreenSourceCapturer> loadScreenSourceCapturer()
{
    // Also resolved afresh on each call, and the caller must handle null.
    const auto make = reinterpret_cast<MakeCapturer>(resolveInModule("vesk_make_screen_source_capturer"));
    return std::unique_ptr<ScreenSourceCapturer>(make ? make() : nullptr);
}

} // namespace vesk::meeting

// The member's media switches, device choices and view choices.
#include "features/meeting/data/media_devices.h"
#include "meeting_cubit.h"

#include <algorithm>

namespace vesk::meeting {

// Limits apply to turning on: a member whose rights deny the microphone can still turn it off.
// Once the holder is closed, neither direction has an effect.
void MeetingCubit::setMic(bool on)
{
    // No microphone could be opened: nothing to turn on.
    if (isClosed() || (on && state().rightsApplyToMe && !state().attendeeRights.mic) || (on && state().noMicrophone))
        return;
    if (m_options.media)
        m_options.media->setMicrophone(on);
    update([on](MeetingState &s) { s.micOn = on; });
    // The declared flag is the reverse of the switch: on true sends audioMuted false.
    declarer(MediaFlags{.audioMuted = !on});
}

// Turning on during a live call is the slow path, since the camera must first be published and
// that can fail. Turning off, or choosing a state outside a live call, is applied and declared at
// once.
void MeetingCubit::setCamera(bool on)
{
    if (isClosed() || (on && state().rightsApplyToMe && !state().attendeeRights.camera))
        return;
    if (on && state().live && m_options.media) {
        // Shown as on before the wait so the switch answers at once; a failed publication takes it
        // back below.
        update([](MeetingState &s) { s.cameraOn = true; });
        // The holder comes in as a parameter, not a capture: the lambda is a temporary, and its
        // captures would be gone when the coroutine resumes, while parameters live in the
        // coroutine's own frame.
        [](MeetingCubit *self) -> QCoro::Task<> {
            const LifetimeGuard guard(self);
            const bool published = co_await self->m_options.media->publierLaCamera();
            // The holder may have gone during the wait, so self must not be touched before this
            // check.
            if (!guard.alive())
                co_return;
            if (!published) {
                self->update([](MeetingState &s) { s.cameraOn = false; });
                co_return;
            }
            // The others are told the camera is on after publication has succeeded, not while it
            // is still being attempted.
            self->publierLeFluxLocal();
            self->declarer(MediaFlags{.videoOff = false});
        }(this);
        return;
    }
    if (m_options.media)
        m_options.media->setCamera(on);
    update([on](MeetingState &s) { s.cameraOn = on; });
    declarer(MediaFlags{.videoOff = !on});
}

// Returns whether the member is sharing at the end. Outside a live call the flag alone changes; in
// a call it rises after the media has really started the share. With a source id that source is
// shared, without one the choice is left to partagerLEcran.
QCoro::Task<bool> MeetingCubit::startSharing(std::optional<QString> sourceId)
{
    const LifetimeGuard guard(this);
    if (!guard.alive())
        co_return false;
    if (!state().live) {
        update([](MeetingState &s) { s.sharing = true; });
        co_return true;
    }
    // Already sharing counts as success, and no second capture is started.
    if (state().sharing)
        co_return true;
    if ((state().rightsApplyToMe && !state().attendeeRights.screen) || !m_options.media)
        co_return false;
    bool shared = false;
    if (sourceId)
        shared = co_await m_options.media->partager(sourceId);
    else
        shared = co_await m_options.media->partagerLEcran();
    if (!guard.alive() || !shared)
        co_return false;
    update([](MeetingState &s) { s.sharing = true; });
    publierLeFluxLocal();
    declarer(MediaFlags{.screenSharing = true});
    co_return true;
}

// Lowers the flag before stopping the media. If the media reports the share as interrupted during
// that stop, partageInterrompu finds sharing already false and does not declare the end a second
// time.
QCoro::Task<> MeetingCubit::stopSharing()
{
    const LifetimeGuard guard(this);
    update([](MeetingState &s) { s.sharing = false; });
    if (!state().live || !guard.alive())
        co_return;
    declarer(MediaFlags{.screenSharing = false});
    if (m_options.media)
        co_await m_options.media->arreterLePartage();
    if (!guard.alive())
        co_return;
    // Comes after the stop has finished, so the local screen stream is read again in its final
    // state.
    publierLeFluxLocal();
}

// The choice goes to the shared application settings as well as to this meeting's state. It does
// not switch the device in use; choisirMicro does that by device id.
void MeetingCubit::setMicDevice(MicrophoneDevice device)
{
    AppSettingsStore::instance().replace(AppSettingsStore::instance().settings().withMicrophone(device));
    update([device](MeetingState &s) { s.micDevice = device; });
}

void MeetingCubit::setCameraDevice(CameraDevice device)
{
    AppSettingsStore::instance().replace(AppSettingsStore::instance().settings().withCamera(device));
    update([device](MeetingState &s) { s.cameraDevice = device; });
}

void MeetingCubit::setAudioDevice(MeetingAudioDevice device)
{
    update([device](MeetingState &s) { s.audioDevice = device; });
}

// Choosing "none" cuts a microphone that is on. Choosing another mode afterwards does not turn it
// back on: the member does that with setMic.
void MeetingCubit::setAudioMode(MeetingAudioMode mode)
{
    if (isClosed())
        return;
    update([mode](MeetingState &s) { s.audioMode = mode; });
    // "No audio" must silence the microphone for real, and tell the others, not only the screen.
    if (mode == MeetingAudioMode::none && state().micOn)
        setMic(false);
}

void MeetingCubit::setBackgroundEffect(MeetingBackgroundEffect effect)
{
    update([effect](MeetingState &s) { s.backgroundEffect = effect; });
}

QCoro::Task<> MeetingCubit::setNoiseSuppression(bool on)
{
    if (m_options.media)
        co_await m_options.media->setNoiseSuppression(on);
}

// The device is remembered once the media has accepted it, under its kind, so a later choice of
// the same kind takes its place. A refusal leaves the remembered one as it was.
QCoro::Task<bool> MeetingCubit::choisirMicro(QString deviceId)
{
    const LifetimeGuard guard(this);
    if (!m_options.media)
        co_return false;
    const bool chosen = co_await m_options.media->selectMicrophone(deviceId);
    if (chosen && guard.alive())
        m_chosenDevices.insert(QStringLiteral("audioinput"), deviceId);
    // The media's answer is returned even if the holder went away meanwhile; just the record is
    // skipped.
    co_return chosen;
}

QCoro::Task<bool> MeetingCubit::choisirCamera(QString deviceId)
{
    const LifetimeGuard guard(this);
    if (!m_options.media)
        co_return false;
    const bool chosen = co_await m_options.media->selectCamera(deviceId);
    if (chosen && guard.alive()) {
        m_chosenDevices.insert(QStringLiteral("videoinput"), deviceId);
        // Unlike a change of microphone, a change of camera can alter the picture the member sees
        // of themselves, so the local streams are read again.
        publierLeFluxLocal();
    }
    co_return chosen;
}

QCoro::Task<> MeetingCubit::choisirSortie(QString deviceId)
{
    const LifetimeGuard guard(this);
    if (!m_options.media || !m_options.devices)
        co_return;
    try {
        co_await m_options.devices->selectAudioOutput(deviceId);
    } catch (...) {
        // An unknown speaker keeps the one in use.
        co_return;
    }
    if (guard.alive())
        m_chosenDevices.insert(QStringLiteral("audiooutput"), deviceId);
}

// Gives an empty list, not an error, when there is no media or no device access.
QCoro::Task<janus::MediaDeviceList> MeetingCubit::peripheriques()
{
    if (!m_options.media || !m_options.devices)
        co_return janus::MediaDeviceList();
    co_return co_await m_options.devices->enumerate();
}

bool MeetingCubit::selectionDePeripheriquesDisponible() const
{
    return state().live && m_options.media != nullptr;
}

// The wanted layer is kept in the state in both cases; the media is told when a layer is named.
QCoro::Task<> MeetingCubit::setVideoQuality(std::optional<int> layer)
{
    update([layer](MeetingState &s) { s.videoSubstream = layer; });
    if (layer && m_options.media)
        m_options.media->forcerLaQualite(*layer);
    co_return;
}

// --- View ----------------------------------------------------------------------------------------

void MeetingCubit::setLayout(MeetingLayout layout)
{
    update([layout](MeetingState &s) { s.layout = layout; });
}

// Asking for the open panel closes it, asking for another replaces it. Opening the chat also
// clears its unread mark, in the same update, so no state shows the chat open with the mark still
// set.
void MeetingCubit::togglePanel(MeetingSidePanel panel)
{
    update([panel](MeetingState &s) {
        s.panel = s.panel == panel ? MeetingSidePanel::none : panel;
        if (s.panel == MeetingSidePanel::chat)
            s.hasUnreadChat = false;
    });
}

void MeetingCubit::closePanel()
{
    update([](MeetingState &s) { s.panel = MeetingSidePanel::none; });
}

void MeetingCubit::toggleCaptions()
{
    if (!state().live)
        update([](MeetingState &s) { s.captionsOn = !s.captionsOn; });
}

// Pages count from zero. With 3 pages, 7 becomes 2 and -1 becomes 0. The page count must be at
// least 1, as std::clamp needs its upper bound not to be below the lower one.
void MeetingCubit::setGalleryPage(int page)
{
    const int clamped = std::clamp(page, 0, state().galleryPageCount() - 1);
    if (clamped != state().galleryPage)
        update([clamped](MeetingState &s) { s.galleryPage = clamped; });
}

} // namespace vesk::meeting

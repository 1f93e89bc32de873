/*
 * Serves the screens around a meeting with labels, current choices and setters, all static and
 * addressed by integer positions. A position from QML passes inRange before it is cast to an enum;
 * a bad one gives an empty label, or leaves the choice untouched in a setter. Choices are read
 * from the MeetingState and written through the cubit. Noise suppression differs: it is read from
 * the application's settings and written both there and to the cubit.
 */
#include "meeting_screens.h"

#include "core/state/qml_singleton.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_labels.h"
#include "features/meeting/presentation/screen_source_picker.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"

namespace vesk::meeting {

namespace {

// A null localisation from QML is replaced by the process-wide one, so the label functions can
// take a reference.
const AppL10n &orActive(const AppL10n *l10n)
{
    return l10n ? *l10n : LocaleChoice::instance().l10n();
}

// A position read from QML, or none when it names no value of an enum of `count` values.
bool inRange(int position, int count)
{
    // The counts are written out at the calls, so a value added at the end of an enum stays
    // unreachable until every call for that enum is raised, labels and setters alike.
    return position >= 0 && position < count;
}

} // namespace

MeetingScreens *MeetingScreens::create(QQmlEngine *, QJSEngine *)
{
    static MeetingScreens screens(nullptr);
    return lendToQml(screens);
}

QString MeetingScreens::titleOf(AppL10n *l10n, const MeetingState &state)
{
    return meetingTitleOf(orActive(l10n), state.target);
}

QString MeetingScreens::scheduleOf(AppL10n *l10n, const MeetingState &state)
{
    // A target without a schedule gives an empty string, which QML can test more simply than an
    // optional.
    return prejoinScheduleLabel(orActive(l10n), state.target).value_or(QString());
}

QString MeetingScreens::connectionMessage(AppL10n *l10n, int failure)
{
    // Positions 0 to 8 get a message; -1 and 9 give an empty string.
    return inRange(failure, 9) ? meetingConnectionMessage(orActive(l10n), MeetingConnectionFailure(failure))
                               : QString();
}

bool MeetingScreens::connectionRetryable(int failure)
{
    // The range check comes first and stops the evaluation, so an unknown failure is never cast
    // and counts as not retryable.
    return inRange(failure, 9) && meetingConnectionRetryable(MeetingConnectionFailure(failure));
}

QString MeetingScreens::audioModeLabel(AppL10n *l10n, int mode)
{
    return inRange(mode, 4) ? meetingAudioModeLabel(orActive(l10n), MeetingAudioMode(mode)) : QString();
}

QString MeetingScreens::audioDeviceLabel(AppL10n *l10n, int device)
{
    return inRange(device, 3) ? meetingAudioDeviceLabel(orActive(l10n), MeetingAudioDevice(device)) : QString();
}

QString MeetingScreens::microphoneLabel(AppL10n *l10n, int device)
{
    // The namespace is needed: unqualified, the name would find this class's own method, which
    // hides the free function of the same name.
    return inRange(device, 2) ? meeting::microphoneLabel(orActive(l10n), MicrophoneDevice(device)) : QString();
}

QString MeetingScreens::cameraLabel(AppL10n *l10n, int device)
{
    return inRange(device, 2) ? meeting::cameraLabel(orActive(l10n), CameraDevice(device)) : QString();
}

int MeetingScreens::audioModeOf(const MeetingState &state)
{
    return int(state.audioMode);
}

int MeetingScreens::audioDeviceOf(const MeetingState &state)
{
    return int(state.audioDevice);
}

int MeetingScreens::micDeviceOf(const MeetingState &state)
{
    return int(state.micDevice);
}

int MeetingScreens::cameraDeviceOf(const MeetingState &state)
{
    return int(state.cameraDevice);
}

QString MeetingScreens::personNameOf(const MeetingState &state)
{
    // The name as stored, without a placeholder when it is empty.
    return state.person.name;
}

QString MeetingScreens::returnRouteOf(const MeetingState &state)
{
    return state.target.returnRoute;
}

void MeetingScreens::chooseAudioMode(MeetingCubit *cubit, int mode)
{
    if (cubit && inRange(mode, 4))
        cubit->setAudioMode(MeetingAudioMode(mode));
}

void MeetingScreens::chooseAudioDevice(MeetingCubit *cubit, int device)
{
    if (cubit && inRange(device, 3))
        cubit->setAudioDevice(MeetingAudioDevice(device));
}

void MeetingScreens::chooseMicDevice(MeetingCubit *cubit, int device)
{
    if (cubit && inRange(device, 2))
        cubit->setMicDevice(MicrophoneDevice(device));
}

void MeetingScreens::chooseCameraDevice(MeetingCubit *cubit, int device)
{
    if (cubit && inRange(device, 2))
        cubit->setCameraDevice(CameraDevice(device));
}

bool MeetingScreens::noiseSuppression()
{
    // Read without a cubit, so the switch has its value even when no meeting is at hand.
    return AppSettingsStore::instance().settings().noiseSuppression;
}

void MeetingScreens::setNoiseSuppression(MeetingCubit *cubit, bool on)
{
    AppSettingsStore &store = AppSettingsStore::instance();
    // The settings are replaced as a whole, so the current ones are copied and one field changed;
    // starting from a fresh object would reset the others.
    AppSettings next = store.settings();
    next.noiseSuppression = on;
    store.replace(next);
    // The preference is already stored by now; the cubit, when there is one, is told as well so
    // that its meeting follows.
    if (cubit)
        cubit->setNoiseSuppression(on);
}

MeetingPalette MeetingScreens::palette(bool kitIsDark)
{
    return MeetingPalette::of(kitIsDark);
}

QList<QColor> MeetingScreens::tileGradient(const MeetingPalette &palette, const QColor &colour)
{
    return palette.tileGradient(colour);
}

PrejoinLayout MeetingScreens::prejoinLayout(double width, bool phone, bool desktop)
{
    return PrejoinLayout::forWidth(width, phone, desktop);
}

bool MeetingScreens::desktopListsSources()
{
    // Asked of the class itself, so no picker has to exist yet.
    return ScreenSourcePicker::desktopListsSources();
}

} // namespace vesk::meeting

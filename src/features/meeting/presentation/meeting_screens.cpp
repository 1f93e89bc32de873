#include "meeting_screens.h"

#include "core/state/qml_singleton.h"
#include "features/meeting/presentation/meeting_labels.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"

namespace vesk::meeting {

namespace {

const AppL10n &orActive(const AppL10n *l10n)
{
    return l10n ? *l10n : LocaleChoice::instance().l10n();
}

// A position read from QML, or none when it names no value of an enum of `count` values.
bool inRange(int position, int count)
{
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
    return prejoinScheduleLabel(orActive(l10n), state.target).value_or(QString());
}

QString MeetingScreens::connectionMessage(AppL10n *l10n, int failure)
{
    return inRange(failure, 9) ? meetingConnectionMessage(orActive(l10n), MeetingConnectionFailure(failure))
                               : QString();
}

bool MeetingScreens::connectionRetryable(int failure)
{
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
    return inRange(device, 2) ? meeting::microphoneLabel(orActive(l10n), MicrophoneDevice(device)) : QString();
}

QString MeetingScreens::cameraLabel(AppL10n *l10n, int device)
{
    return inRange(device, 2) ? meeting::cameraLabel(orActive(l10n), CameraDevice(device)) : QString();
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

} // namespace vesk::meeting

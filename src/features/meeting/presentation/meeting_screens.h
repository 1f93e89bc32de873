#pragma once

#include "features/meeting/application/meeting_state.h"
#include "features/meeting/presentation/meeting_palette.h"
#include "features/meeting/presentation/prejoin_layout.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// What the meeting screens read in QML besides the state: texts in the active language (given
// first so bindings follow it), the scene's palette and the pre-join page's measures.
class MeetingScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
public:
    static MeetingScreens *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static QString titleOf(vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state);
    // "" when the target has no start or no end.
    Q_INVOKABLE static QString scheduleOf(vesk::AppL10n *l10n, const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString connectionMessage(vesk::AppL10n *l10n, int failure);
    Q_INVOKABLE static bool connectionRetryable(int failure);
    Q_INVOKABLE static QString audioModeLabel(vesk::AppL10n *l10n, int mode);
    Q_INVOKABLE static QString audioDeviceLabel(vesk::AppL10n *l10n, int device);
    Q_INVOKABLE static QString microphoneLabel(vesk::AppL10n *l10n, int device);
    Q_INVOKABLE static QString cameraLabel(vesk::AppL10n *l10n, int device);

    // The state's choices by their position in their enums, and the holder's choosers that take
    // them; a position out of range changes nothing.
    Q_INVOKABLE static int audioModeOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static int audioDeviceOf(const vesk::meeting::MeetingState &state);
    // The desktop lists its screens and windows for our picker (not on Wayland, whose portal asks).
    Q_INVOKABLE static bool desktopListsSources();
    Q_INVOKABLE static int micDeviceOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static int cameraDeviceOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString personNameOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static QString returnRouteOf(const vesk::meeting::MeetingState &state);
    Q_INVOKABLE static void chooseAudioMode(vesk::meeting::MeetingCubit *cubit, int mode);
    Q_INVOKABLE static void chooseAudioDevice(vesk::meeting::MeetingCubit *cubit, int device);
    Q_INVOKABLE static void chooseMicDevice(vesk::meeting::MeetingCubit *cubit, int device);
    Q_INVOKABLE static void chooseCameraDevice(vesk::meeting::MeetingCubit *cubit, int device);
    // The remembered noise-suppression choice; a new one is remembered, then applied to the
    // meeting's microphone when a holder is given.
    Q_INVOKABLE static bool noiseSuppression();
    Q_INVOKABLE static void setNoiseSuppression(vesk::meeting::MeetingCubit *cubit, bool on);

    Q_INVOKABLE static vesk::meeting::MeetingPalette palette(bool kitIsDark);
    Q_INVOKABLE static QList<QColor> tileGradient(const vesk::meeting::MeetingPalette &palette, const QColor &colour);
    Q_INVOKABLE static vesk::meeting::PrejoinLayout prejoinLayout(double width, bool phone, bool desktop);

private:
    using QObject::QObject;
};

} // namespace vesk::meeting

#pragma once

#include "features/meeting/application/meeting_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// The camera, microphone and share buttons of the toolbar as the attendee rights, a moderator's
// mute and the member's own switches leave them. What is on can always be turned off.
struct MeetingMediaButtons {
    Q_GADGET
    QML_VALUE_TYPE(meetingMediaButtons)
    Q_PROPERTY(bool cameraEnabled MEMBER cameraEnabled)
    Q_PROPERTY(QString cameraTooltip MEMBER cameraTooltip)
    Q_PROPERTY(bool micEnabled MEMBER micEnabled)
    Q_PROPERTY(bool micShownOff MEMBER micShownOff)
    Q_PROPERTY(QString micTooltip MEMBER micTooltip)
    Q_PROPERTY(bool shareEnabled MEMBER shareEnabled)
    Q_PROPERTY(QString shareLabel MEMBER shareLabel)
    Q_PROPERTY(QString shareTooltip MEMBER shareTooltip)
public:
    bool cameraEnabled = true;
    QString cameraTooltip;
    bool micEnabled = true;
    // The muted look: microphone off, or muted by a moderator.
    bool micShownOff = false;
    QString micTooltip;
    bool shareEnabled = true;
    QString shareLabel;
    QString shareTooltip;

    static MeetingMediaButtons of(const AppL10n &l10n, const MeetingState &state);

    friend bool operator==(const MeetingMediaButtons &, const MeetingMediaButtons &) = default;
};

} // namespace vesk::meeting

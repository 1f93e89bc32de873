#pragma once

#include "features/meeting/application/meeting_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// The entries of the toolbar's More menu that a meeting shows, by live or demo meeting and by
// role, with the texts that follow the state. Full screen and device settings are always there.
struct MeetingMoreMenu {
    Q_GADGET
    QML_VALUE_TYPE(meetingMoreMenu)
    Q_PROPERTY(QString fullScreenText MEMBER fullScreenText)
    Q_PROPERTY(bool captions MEMBER captions)
    Q_PROPERTY(bool recordingEntry MEMBER recordingEntry)
    Q_PROPERTY(QString recordingText MEMBER recordingText)
    Q_PROPERTY(bool consent MEMBER consent)
    Q_PROPERTY(bool requestConsent MEMBER requestConsent)
    Q_PROPERTY(bool recordings MEMBER recordings)
    Q_PROPERTY(bool breakout MEMBER breakout)
    Q_PROPERTY(bool entryPolicy MEMBER entryPolicy)
    Q_PROPERTY(bool hostControls MEMBER hostControls)
    Q_PROPERTY(bool lock MEMBER lock)
    Q_PROPERTY(QString lockText MEMBER lockText)
    Q_PROPERTY(bool end MEMBER end)
public:
    // The scene's actions that depend on its services: a meeting without them hides their entries.
    struct Offered {
        bool recordings = false;
        bool breakout = false;
        bool entryPolicy = false;
        bool hostControls = false;
        bool lock = false;
    };

    QString fullScreenText;
    bool captions = false;
    bool recordingEntry = false;
    QString recordingText;
    bool consent = false;
    bool requestConsent = false;
    bool recordings = false;
    bool breakout = false;
    bool entryPolicy = false;
    bool hostControls = false;
    bool lock = false;
    QString lockText;
    bool end = false;

    // What a scene offers for its holder's state: the recordings and the lock in a live meeting,
    // host controls with the service's chat, breakout rooms and the entry policy with a channel.
    static Offered offeredFor(const MeetingState &state);
    static MeetingMoreMenu of(const AppL10n &l10n, const MeetingState &state, bool fullScreen, const Offered &offered);

    friend bool operator==(const MeetingMoreMenu &, const MeetingMoreMenu &) = default;
};

} // namespace vesk::meeting

/*
 * Carries the stage's banners to QML as one plain value. Some flags stand alone, while the ended,
 * connection and presenter banners also carry a text. `of` builds the whole set from the
 * localisation, the meeting state and a realtime flag given apart from that state, so a change of
 * any of the three calls for a new value.
 */
#pragma once

#include "features/meeting/application/meeting_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// Which banners float over the stage for a state, and their texts. Banners follow the state
// only: each shows while its condition holds.
struct MeetingBanners {
    Q_GADGET
    QML_VALUE_TYPE(meetingBanners)
    Q_PROPERTY(bool ended MEMBER ended)
    Q_PROPERTY(QString endedText MEMBER endedText)
    Q_PROPERTY(bool connection MEMBER connection)
    Q_PROPERTY(QString connectionText MEMBER connectionText)
    Q_PROPERTY(bool connectionRetry MEMBER connectionRetry)
    Q_PROPERTY(bool realtimeLost MEMBER realtimeLost)
    Q_PROPERTY(bool weakConnection MEMBER weakConnection)
    Q_PROPERTY(bool sharing MEMBER sharing)
    Q_PROPERTY(bool presenter MEMBER presenter)
    Q_PROPERTY(QString presenterText MEMBER presenterText)
    Q_PROPERTY(bool consent MEMBER consent)
    Q_PROPERTY(bool captions MEMBER captions)
public:
    // Every flag starts false and every text empty, so a default value shows no banner.
    bool ended = false;
    QString endedText;
    bool connection = false;
    QString connectionText;
    bool connectionRetry = false;
    bool realtimeLost = false;
    bool weakConnection = false;
    bool sharing = false;
    bool presenter = false;
    QString presenterText;
    bool consent = false;
    bool captions = false;

    static MeetingBanners of(const AppL10n &l10n, const MeetingState &state, bool realtimeCut);

    // Compares all members, so a field added here counts as a difference without further work.
    friend bool operator==(const MeetingBanners &, const MeetingBanners &) = default;
};

} // namespace vesk::meeting

/*
 * Defines the meeting's state as one comparable value, along with the enums and the reaction
 * record it uses. Screens read it from QML through properties: plain fields directly, optional or
 * computed ones through READ methods that replace a missing value with an empty text or -1. The
 * lists, such as participants and chat messages, have no property here, so QML cannot get them
 * from this value.
 */
#pragma once

#include "core/models/chat_records.h"
#include "core/models/meeting_access.h"
#include "core/models/people.h"
#include "core/models/team_meeting_records.h"
#include "core/settings/app_settings.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/meeting_media.h"
#include "features/meeting/data/meeting_stores.h"
#include "features/meeting/data/meeting_target.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

namespace vesk::meeting {

namespace meetingenums {
// Gives the namespace a meta-object, which the enums need to be known to QML outside a class. Each
// enum also needs its own Q_ENUM_NS line.
Q_NAMESPACE
QML_NAMED_ELEMENT(MeetingEnums)

enum class MeetingLayout { gallery, largeGallery, together, speaker };
Q_ENUM_NS(MeetingLayout)
enum class MeetingConnection { idle, connecting, connected, failed };
Q_ENUM_NS(MeetingConnection)
// The screens look a failure's message up by its position: keep the order.
enum class MeetingConnectionFailure {
    // Positions start at 0 here and end at 8 for permissionsDenied; -1 is taken by "no failure". A
    // new failure belongs at the end, with its message added at the same position.
    noPeer,
    noOnlineMeeting,
    notFound,
    unavailable,
    callRefused,
    mediaFailed,
    notStarted,
    locked,
    permissionsDenied,
};
Q_ENUM_NS(MeetingConnectionFailure)
enum class MeetingSidePanel { none, chat, participants, apps, app };
Q_ENUM_NS(MeetingSidePanel)
// What starting or stopping the recording gave, for the screens' banner.
enum class RecordingOutcome { demarre, arrete, enPause, repris, dejaEnCours, consentementRequis, refus };
Q_ENUM_NS(RecordingOutcome)
} // namespace meetingenums

using meetingenums::MeetingConnection;
using meetingenums::MeetingConnectionFailure;
using meetingenums::MeetingLayout;
using meetingenums::MeetingSidePanel;
using meetingenums::RecordingOutcome;

// One floating reaction shown on the stage.
struct MeetingReaction {
    // Part of the comparison, so two reactions with the same emoji at the same place still count
    // as different.
    qint64 id = 0;
    QString emoji;
    double x = 0.2; // where it rises, as a fraction of the stage's width
    friend bool operator==(const MeetingReaction &, const MeetingReaction &) = default;
};

// Everything the meeting screens draw, as one value; the holder replaces it whole on each change.
struct MeetingState {
    // A gadget has no signals, so its properties cannot announce a change by themselves. QML sees
    // a new value only when the holder's own property hands over a new state.
    Q_GADGET
    QML_VALUE_TYPE(meetingState)
    Q_PROPERTY(QString meetingId READ meetingId)
    Q_PROPERTY(QString title READ titleText)
    Q_PROPERTY(vesk::meeting::meetingenums::MeetingConnection connection MEMBER connection)
    Q_PROPERTY(int connectionFailure READ connectionFailureIndex)
    Q_PROPERTY(QString channelId READ channelIdText)
    Q_PROPERTY(bool micOn MEMBER micOn)
    Q_PROPERTY(bool cameraOn MEMBER cameraOn)
    Q_PROPERTY(bool sharing MEMBER sharing)
    Q_PROPERTY(bool weakConnection MEMBER weakConnection)
    Q_PROPERTY(bool handRaised MEMBER handRaised)
    Q_PROPERTY(QString activeSpeakerId READ activeSpeakerText)
    Q_PROPERTY(bool moderator MEMBER moderator)
    Q_PROPERTY(vesk::meeting::meetingenums::MeetingSidePanel panel MEMBER panel)
    Q_PROPERTY(vesk::meeting::meetingenums::MeetingLayout layout MEMBER layout)
    Q_PROPERTY(int galleryPage READ visibleGalleryPage)
    Q_PROPERTY(int galleryPageCount READ galleryPageCount)
    Q_PROPERTY(int participantCount READ participantCount)
    Q_PROPERTY(QString elapsedLabel READ elapsedShortLabel)
    Q_PROPERTY(bool hasUnreadChat MEMBER hasUnreadChat)
    Q_PROPERTY(bool captionsOn MEMBER captionsOn)
    Q_PROPERTY(bool recording MEMBER recording)
    Q_PROPERTY(bool recordingPaused MEMBER recordingPaused)
    Q_PROPERTY(bool locked MEMBER locked)
    Q_PROPERTY(bool endedByService MEMBER endedByService)
    Q_PROPERTY(bool removedByModerator MEMBER removedByModerator)
    Q_PROPERTY(bool forceMuted MEMBER forceMuted)
    Q_PROPERTY(bool joined MEMBER joined)
    Q_PROPERTY(bool left MEMBER left)
    Q_PROPERTY(bool live MEMBER live)
    Q_PROPERTY(bool rightsApplyToMe MEMBER rightsApplyToMe)
    Q_PROPERTY(bool recordingAllowed MEMBER recordingAllowed)
    Q_PROPERTY(bool consentRequested MEMBER consentRequested)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(int mediaFault READ mediaFaultIndex)
    Q_PROPERTY(bool noMicrophone MEMBER noMicrophone)

public:
    // Shared by the page count and the page slice. It is used as a divisor, so it must stay above
    // zero.
    static constexpr int galleryPageSize = 9;

    MeetingTarget target;
    MeetingConnection connection = MeetingConnection::idle;
    // Empty when nothing failed; QML then reads -1.
    std::optional<MeetingConnectionFailure> connectionFailure;
    std::optional<QString> channelId;
    // The others only: the member's own tile comes from me(), and participantCount adds one for
    // it. The order matters, since presenter() and featured() take the first match.
    QList<MeetingParticipant> participants;
    // The member on this device, from whom me() builds the tile together with the microphone,
    // camera and hand flags below.
    Person person;
    bool micOn = true;
    bool cameraOn = false;
    bool sharing = false;
    bool weakConnection = false;
    bool handRaised = false;
    MeetingAudioDevice audioDevice = MeetingAudioDevice::computer;
    MeetingBackgroundEffect backgroundEffect = MeetingBackgroundEffect::none;
    MeetingAudioMode audioMode = MeetingAudioMode::computer;
    MicrophoneDevice micDevice = MicrophoneDevice::defaultDevice;
    CameraDevice cameraDevice = CameraDevice::defaultDevice;
    // May name someone who is not among the participants; featured() then falls back to the first
    // of them.
    std::optional<QString> activeSpeakerId;
    bool moderator = false;
    MeetingSidePanel panel = MeetingSidePanel::none;
    MeetingLayout layout = MeetingLayout::gallery;
    // The page asked for, which may lie out of range after people leave. The QML property of the
    // same name gives the clamped page instead, so a value written here may differ from the one
    // read there.
    int galleryPage = 0;
    QList<MeetingReaction> reactions;
    // Takes part in the comparison, so two states that differ by one millisecond are unequal even
    // when their labels are the same.
    std::chrono::milliseconds elapsed{0};
    QList<ChatMessage> chatMessages;
    bool hasUnreadChat = false;
    bool captionsOn = false;
    CaptionLanguage captionLanguage = CaptionLanguage::french;
    bool recording = false;
    bool recordingPaused = false;
    std::optional<int> videoSubstream;
    bool recordingPipelineAvailable = false;
    bool recordingAllowed = false;
    QList<CallRecording> recordings;
    // featured() goes by the spotlighted flag of each participant, not by this id, so changing the
    // id alone leaves the stage as it was.
    std::optional<QString> spotlightUserId;
    bool locked = false;
    AttendeeRights attendeeRights;
    bool rightsApplyToMe = false;
    bool endedByService = false;
    bool removedByModerator = false;
    QList<Person> bans;
    bool forceMuted = false;
    std::optional<QString> declinedBy;
    QSet<QString> hosts;
    QList<Person> lobby;
    bool recordingConsentGiven = false;
    bool consentRequested = false;
    QString notes;
    bool joined = false;
    bool left = false;
    // Starts as true, unlike joined and left, so a fresh state already counts as live before any
    // connection.
    bool live = true;
    QList<Person> invited;
    // The latest trouble of the live call's media (a device lost, the media failed); none
    // again at each connection.
    std::optional<MediaFault> mediaFault;
    // No microphone could be opened: the member is in the call with it off.
    bool noMicrophone = false;

    // Derived values.
    MeetingParticipant me() const;
    // When several people share their screen, the first in list order is returned.
    std::optional<MeetingParticipant> presenter() const;
    // Empty only when there are no other participants.
    std::optional<MeetingParticipant> featured() const;
    // Counts the member too: an empty list gives 1.
    int participantCount() const { return int(participants.size()) + 1; }
    int galleryPageCount() const;
    int visibleGalleryPage() const;
    QList<MeetingParticipant> galleryPageParticipants() const;
    QString elapsedShortLabel() const;
    // The participant with that user id, when there is one.
    const MeetingParticipant *participant(const QString &userId) const;
    bool hasParticipant(const QString &userId) const { return participant(userId) != nullptr; }

    // For QML.
    QString meetingId() const { return target.meetingId; }
    QString titleText() const { return target.title.value_or(QString()); }
    // The position of the failure in its enum, so callRefused gives 4.
    int connectionFailureIndex() const { return connectionFailure ? int(*connectionFailure) : -1; }
    // -1 for none, else the position of the `MediaFault` value (device lost, media failed).
    int mediaFaultIndex() const { return mediaFault ? int(*mediaFault) : -1; }
    // A missing channel and an empty id look the same to QML; C++ code that must tell them apart
    // reads the optional.
    QString channelIdText() const { return channelId.value_or(QString()); }
    QString activeSpeakerText() const { return activeSpeakerId.value_or(QString()); }

    // Compares every field, and a field added later joins in by itself, provided its type has an
    // equality operator.
    friend bool operator==(const MeetingState &, const MeetingState &) = default;
};

// "H:MM:SS" from one hour on, else "MM:SS".
QString elapsedShortLabel(std::chrono::milliseconds elapsed);

} // namespace vesk::meeting

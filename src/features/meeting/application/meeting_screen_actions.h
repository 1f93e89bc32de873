#pragma once

#include "features/meeting/application/meeting_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

class MeetingCubit;

// What the meeting screens ask of their holder that takes a while: each operation starts at
// once and reports its outcome through its signal (the holder's state changes as well).
//
//     MeetingScreenActions { id: actions; cubit: page.cubit
//         onModerated: (action, userId, accepted) => { if (!accepted) banner.show() } }
//     onClicked: actions.mute(userId)
class MeetingScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
public:
    explicit MeetingScreenActions(QObject *parent = nullptr);

    MeetingCubit *cubit() const { return m_cubit; }
    void setCubit(MeetingCubit *cubit);

    // Hanging up with the gateway and the call service (the screens' leave road).
    Q_INVOKABLE void quitterLeService();
    Q_INVOKABLE void toggleHand();

    // Moderation: `moderated` names the action ("mute", "unmute", "kick", "role", "spotlight",
    // "liftBan", "admit", "deny", "admitEveryone", "rights", "lock", "end").
    Q_INVOKABLE void mute(const QString &userId);
    Q_INVOKABLE void unmute(const QString &userId);
    Q_INVOKABLE void muteEveryone();
    Q_INVOKABLE void kick(const QString &userId);
    Q_INVOKABLE void setRole(const QString &userId, const QString &role);
    Q_INVOKABLE void toggleSpotlight(const QString &userId);
    Q_INVOKABLE void liftBan(const QString &userId);
    Q_INVOKABLE void admit(const QString &userId);
    Q_INVOKABLE void deny(const QString &userId);
    Q_INVOKABLE void admitEveryone();
    Q_INVOKABLE void setAttendeeRights(bool mic, bool camera, bool screen, bool chat);
    Q_INVOKABLE void toggleLock();
    Q_INVOKABLE void endMeeting();

    // Recording: `recordingActed` names the action ("consentRequest", "consent", "delete",
    // "store", "share").
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void loadRecordings();
    Q_INVOKABLE void requestConsent();
    Q_INVOKABLE void consentToRecording();
    Q_INVOKABLE void deleteRecording(const QString &recordingId);
    Q_INVOKABLE void storeRecording(const QString &recordingId);
    Q_INVOKABLE void shareRecording(const QString &recordingId);

    // Devices: lists as {deviceId, label} records; `deviceChosen` names the kind ("microphone",
    // "camera", "speaker").
    Q_INVOKABLE void listDevices();
    Q_INVOKABLE void chooseMicrophone(const QString &deviceId);
    Q_INVOKABLE void chooseCamera(const QString &deviceId);
    Q_INVOKABLE void chooseSpeaker(const QString &deviceId);
    Q_INVOKABLE void setNoiseSuppression(bool on);
    // 0 low, 1 medium, 2 high, anything else automatic.
    Q_INVOKABLE void setVideoQuality(int layer);

    // Ringing (adding people is the participants panel's `ParticipantsPanel.addPeople`).
    Q_INVOKABLE void ring(const QStringList &userIds);

    // Attendance: records {userId, displayName, role, durationSeconds (-1 unknown)}, or the CSV text.
    Q_INVOKABLE void loadAttendance();
    Q_INVOKABLE void loadAttendanceCsv();

signals:
    void cubitChanged();
    void serviceLeft();
    void handToggled(bool raised);
    void moderated(const QString &action, const QString &userId, bool accepted);
    void everyoneMuted(int count);
    void recordingToggled(vesk::meeting::meetingenums::RecordingOutcome outcome);
    void recordingsLoaded();
    void recordingActed(const QString &action, const QString &recordingId, bool accepted);
    void devicesListed(const QVariantList &microphones, const QVariantList &speakers, const QVariantList &cameras);
    void deviceChosen(const QString &kind, const QString &deviceId, bool chosen);
    void noiseSuppressionSet(bool on);
    void videoQualitySet(int layer);
    void rang(bool accepted, qint64 count);
    void attendanceLoaded(bool available, const QVariantList &entries);
    void attendanceCsvLoaded(bool available, const QString &csv);

private:
    void moderate(const QString &action, const QString &userId, QCoro::Task<bool> task);
    void actOnRecording(const QString &action, const QString &recordingId, QCoro::Task<bool> task);

    QPointer<MeetingCubit> m_cubit;
};

} // namespace vesk::meeting

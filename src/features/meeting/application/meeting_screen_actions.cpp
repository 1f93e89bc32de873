/*
 * Turns calls made from the screens into operations of the cubit, and their outcomes into signals.
 * A call hands the cubit's task to report or reportDone, which await it and run a callback that
 * emits, unless this object was destroyed in the meantime. The yes/no operations go through
 * moderate or actOnRecording, where many operations share one signal and are told apart by an
 * action name. Without a cubit an operation does nothing and emits nothing, except chooseSpeaker,
 * which answers with a refusal.
 */
#include "meeting_screen_actions.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/media_devices.h"

#include <QVariantMap>

namespace vesk::meeting {

namespace {

// Awaits the holder's operation and hands its outcome on while the actions still exist.
template<typename T>
QCoro::Task<> report(const MeetingScreenActions *owner, QCoro::Task<T> task, std::function<void(const T &)> done)
{
    // Taken before the await, while the owner surely exists. Afterwards the owner pointer may
    // dangle, so only the guard is asked, and done, which captures the owner, runs only if it is
    // alive. The task and the callback are taken by value so that they live in the coroutine's
    // frame across the wait.
    const LifetimeGuard guard(owner);
    const T outcome = co_await std::move(task);
    if (guard.alive())
        done(outcome);
}

// The counterpart of report for tasks that yield no value. Callers drop the returned task: a QCoro
// task starts at once and runs to its end even when nobody keeps it.
QCoro::Task<> reportDone(const MeetingScreenActions *owner, QCoro::Task<> task, std::function<void()> done)
{
    const LifetimeGuard guard(owner);
    co_await std::move(task);
    if (guard.alive())
        done();
}

// Flattens the device structs into maps that QML can read by key. The keys are what the screens'
// models bind to, so renaming one breaks them without a build error.
QVariantList devicesOf(const QList<janus::MediaDevice> &devices)
{
    QVariantList list;
    for (const janus::MediaDevice &device : devices)
        list << QVariantMap{{QStringLiteral("deviceId"), device.deviceId}, {QStringLiteral("label"), device.label}};
    return list;
}

} // namespace

MeetingScreenActions::MeetingScreenActions(QObject *parent) : QObject(parent) { }

void MeetingScreenActions::setCubit(MeetingCubit *cubit)
{
    // Setting the same cubit again ends here, so bindings on the property are not evaluated for
    // nothing. Nothing here cancels operations begun on the former cubit; their outcomes still
    // come out through this object's signals.
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void MeetingScreenActions::quitterLeService()
{
    if (m_cubit)
        reportDone(this, m_cubit->quitterLeService(), [this] { emit serviceLeft(); });
}

void MeetingScreenActions::toggleHand()
{
    if (!m_cubit)
        return;
    // The callback reads the cubit that was asked, not m_cubit, which may have been replaced
    // during the wait. The guard covers only this object, hence a QPointer of its own: if that
    // cubit is gone, the signal says false.
    const QPointer<MeetingCubit> cubit = m_cubit;
    reportDone(this, m_cubit->toggleHand(), [this, cubit] { emit handToggled(cubit && cubit->state().handRaised); });
}

// Action and user id are copied into the callback, because the references may no longer be valid
// when the task ends. They are echoed in the signal so that a screen with several operations under
// way can match each answer to its request.
void MeetingScreenActions::moderate(const QString &action, const QString &userId, QCoro::Task<bool> task)
{
    // The type is spelled out because a lambda is not a std::function, so T could not be deduced
    // from the callback.
    report<bool>(this, std::move(task),
        [this, action, userId](const bool &accepted) { emit moderated(action, userId, accepted); });
}

void MeetingScreenActions::mute(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("mute"), userId, m_cubit->muteParticipant(userId));
}

void MeetingScreenActions::unmute(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("unmute"), userId, m_cubit->unmuteParticipant(userId));
}

void MeetingScreenActions::muteEveryone()
{
    // The outcome is a count instead of a yes or no, so this goes past moderate to a signal of its
    // own.
    if (m_cubit)
        report<int>(this, m_cubit->couperToutLeMonde(), [this](const int &count) { emit everyoneMuted(count); });
}

void MeetingScreenActions::kick(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("kick"), userId, m_cubit->kickParticipant(userId));
}

void MeetingScreenActions::setRole(const QString &userId, const QString &role)
{
    if (m_cubit)
        moderate(QStringLiteral("role"), userId, m_cubit->setParticipantRole(userId, role));
}

void MeetingScreenActions::toggleSpotlight(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("spotlight"), userId, m_cubit->toggleSpotlight(userId));
}

void MeetingScreenActions::liftBan(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("liftBan"), userId, m_cubit->leverLeBannissement(userId));
}

void MeetingScreenActions::admit(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("admit"), userId, m_cubit->admettre(userId));
}

void MeetingScreenActions::deny(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("deny"), userId, m_cubit->refuser(userId));
}

void MeetingScreenActions::admitEveryone()
{
    // The action concerns no single person, so the signal carries an empty user id.
    if (m_cubit)
        moderate(QStringLiteral("admitEveryone"), QString(), m_cubit->admettreTous());
}

void MeetingScreenActions::setAttendeeRights(bool mic, bool camera, bool screen, bool chat)
{
    // The rights are filled by position. All four are booleans, so an order that differs from the
    // fields of AttendeeRights would still compile and grant the wrong right.
    if (m_cubit)
        moderate(
            QStringLiteral("rights"), QString(), m_cubit->reglerLesDroits(AttendeeRights{mic, camera, screen, chat}));
}

void MeetingScreenActions::toggleLock()
{
    if (m_cubit)
        moderate(QStringLiteral("lock"), QString(), m_cubit->toggleLock());
}

void MeetingScreenActions::endMeeting()
{
    if (m_cubit)
        moderate(QStringLiteral("end"), QString(), m_cubit->endMeeting());
}

void MeetingScreenActions::toggleRecording()
{
    if (m_cubit)
        report<RecordingOutcome>(this, m_cubit->toggleRecording(),
            [this](const RecordingOutcome &outcome) { emit recordingToggled(outcome); });
}

void MeetingScreenActions::loadRecordings()
{
    if (m_cubit)
        reportDone(this, m_cubit->loadRecordings(), [this] { emit recordingsLoaded(); });
}

// Does for recordingActed what moderate does for moderated. The two consent operations pass an
// empty recording id, since they target no stored recording.
void MeetingScreenActions::actOnRecording(const QString &action, const QString &recordingId, QCoro::Task<bool> task)
{
    report<bool>(this, std::move(task),
        [this, action, recordingId](const bool &accepted) { emit recordingActed(action, recordingId, accepted); });
}

void MeetingScreenActions::requestConsent()
{
    if (m_cubit)
        actOnRecording(QStringLiteral("consentRequest"), QString(), m_cubit->demanderLeConsentement());
}

void MeetingScreenActions::consentToRecording()
{
    if (m_cubit)
        actOnRecording(QStringLiteral("consent"), QString(), m_cubit->consentToRecording());
}

void MeetingScreenActions::deleteRecording(const QString &recordingId)
{
    if (m_cubit)
        actOnRecording(QStringLiteral("delete"), recordingId, m_cubit->deleteRecording(recordingId));
}

void MeetingScreenActions::storeRecording(const QString &recordingId)
{
    if (m_cubit)
        actOnRecording(QStringLiteral("store"), recordingId, m_cubit->storeRecording(recordingId));
}

void MeetingScreenActions::shareRecording(const QString &recordingId)
{
    if (m_cubit)
        actOnRecording(QStringLiteral("share"), recordingId, m_cubit->shareRecording(recordingId));
}

void MeetingScreenActions::listDevices()
{
    if (m_cubit)
        report<janus::MediaDeviceList>(this, m_cubit->peripheriques(), [this](const janus::MediaDeviceList &devices) {
            // The order must follow the signal's parameters: microphones, speakers, cameras. The
            // three lists have the same type, so the compiler would not notice a swap.
            emit devicesListed(
                devicesOf(devices.audioInputs), devicesOf(devices.audioOutputs), devicesOf(devices.videoInputs));
        });
}

void MeetingScreenActions::chooseMicrophone(const QString &deviceId)
{
    if (m_cubit)
        report<bool>(this, m_cubit->choisirMicro(deviceId), [this, deviceId](const bool &chosen) {
            emit deviceChosen(QStringLiteral("microphone"), deviceId, chosen);
        });
}

void MeetingScreenActions::chooseCamera(const QString &deviceId)
{
    if (m_cubit)
        report<bool>(this, m_cubit->choisirCamera(deviceId),
            [this, deviceId](const bool &chosen) { emit deviceChosen(QStringLiteral("camera"), deviceId, chosen); });
}

// Where no cubit is set or device selection is unavailable, the refusal is emitted inside this
// call instead of after a wait, so handlers run before the caller's next statement.
void MeetingScreenActions::chooseSpeaker(const QString &deviceId)
{
    // The output takes an unknown device as keeping the one in use: chosen once it is done.
    if (m_cubit && m_cubit->selectionDePeripheriquesDisponible())
        reportDone(this, m_cubit->choisirSortie(deviceId),
            [this, deviceId] { emit deviceChosen(QStringLiteral("speaker"), deviceId, true); });
    else
        emit deviceChosen(QStringLiteral("speaker"), deviceId, false);
}

void MeetingScreenActions::setNoiseSuppression(bool on)
{
    if (m_cubit)
        reportDone(this, m_cubit->setNoiseSuppression(on), [this, on] { emit noiseSuppressionSet(on); });
}

void MeetingScreenActions::setVideoQuality(int layer)
{
    if (!m_cubit)
        return;
    // Only 0, 1 and 2 go through as a layer. For example 2 is reported back as 2, while 7 or -5
    // becomes no value, meaning automatic, and is reported as -1.
    const std::optional<int> chosen = layer >= 0 && layer <= 2 ? std::optional(layer) : std::nullopt;
    reportDone(this, m_cubit->setVideoQuality(chosen), [this, chosen] { emit videoQualitySet(chosen.value_or(-1)); });
}

void MeetingScreenActions::ring(const QStringList &userIds)
{
    // No value means the ringing was not accepted and gives rang(false, 0); a count of 0 gives
    // rang(true, 0), so the screens must look at the flag before the number.
    if (m_cubit)
        report<std::optional<qint64>>(this, m_cubit->faireSonner(userIds),
            [this](const std::optional<qint64> &count) { emit rang(count.has_value(), count.value_or(0)); });
}

void MeetingScreenActions::loadAttendance()
{
    if (m_cubit)
        report<std::optional<QList<CallAttendanceEntry>>>(
            this, m_cubit->attendanceReport(), [this](const std::optional<QList<CallAttendanceEntry>> &entries) {
                // A missing report and a report without entries both give an empty list; only the
                // signal's first argument tells them apart. Within an entry, a missing name
                // becomes an empty text and a missing duration -1, which keeps it distinct from 0
                // seconds.
                QVariantList list;
                for (const CallAttendanceEntry &entry : entries.value_or(QList<CallAttendanceEntry>()))
                    list << QVariantMap{{QStringLiteral("userId"), entry.userId},
                        {QStringLiteral("displayName"), entry.displayName.value_or(QString())},
                        {QStringLiteral("role"), entry.role},
                        {QStringLiteral("durationSeconds"), entry.durationSeconds.value_or(-1)}};
                emit attendanceLoaded(entries.has_value(), list);
            });
}

void MeetingScreenActions::loadAttendanceCsv()
{
    if (m_cubit)
        report<std::optional<QString>>(this, m_cubit->attendanceReportCsv(), [this](const std::optional<QString> &csv) {
            emit attendanceCsvLoaded(csv.has_value(), csv.value_or(QString()));
        });
}

} // namespace vesk::meeting

/*
 * Edits a local copy of the attendee rights and sends it to the holder on save. Saving and muting
 * everyone share m_busy, so one excludes the other until its answer arrives. Each public method
 * checks and sets that flag, then starts a private coroutine that clears it.
 */
#include "features/meeting/presentation/meeting_attendee_rights_editor.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"

namespace vesk::meeting {

MeetingAttendeeRightsEditor::MeetingAttendeeRightsEditor(QObject *parent) : QObject(parent) { }

void MeetingAttendeeRightsEditor::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    // The rights in force when the dialog opened; later changes of the meeting do not move them.
    m_initial = cubit ? cubit->state().attendeeRights : AttendeeRights{};
    // Both copies start equal, so saving without an edit closes the dialog with no request.
    m_chosen = m_initial;
    emit changed();
}

void MeetingAttendeeRightsEditor::setRight(const QString &word, bool allowed)
{
    if (m_busy)
        return;
    AttendeeRights next = m_chosen;
    if (word == QLatin1String("mic"))
        next.mic = allowed;
    else if (word == QLatin1String("camera"))
        next.camera = allowed;
    else if (word == QLatin1String("screen"))
        next.screen = allowed;
    else if (word == QLatin1String("chat"))
        next.chat = allowed;
    // An unknown word leaves the copy unchanged and ends here too, without a signal.
    if (next == m_chosen)
        return;
    m_chosen = next;
    emit changed();
}

void MeetingAttendeeRightsEditor::save()
{
    if (m_busy)
        return;
    if (m_chosen == m_initial || !m_cubit) {
        emit closeRequested();
        return;
    }
    // Set before the coroutine starts, so the choices cannot change while they are being written.
    m_busy = true;
    m_failure = Failure::None;
    emit changed();
    saveChosen(m_chosen);
}

QCoro::Task<> MeetingAttendeeRightsEditor::saveChosen(AttendeeRights rights)
{
    const LifetimeGuard guard(this);
    QPointer<MeetingCubit> holder = m_cubit;
    const AttendeeRightsWrite written = co_await holder->ecrireLesDroits(rights);
    if (!guard.alive())
        co_return;
    m_busy = false;
    if (written == AttendeeRightsWrite::saved) {
        emit changed();
        emit closeRequested();
        co_return;
    }
    // The choices stay as they are and no close is requested, so save() can be tried again.
    m_failure = written == AttendeeRightsWrite::unsaved ? Failure::Unsaved : Failure::Refused;
    emit changed();
}

void MeetingAttendeeRightsEditor::muteEveryone()
{
    if (m_busy || !m_cubit)
        return;
    m_busy = true;
    emit changed();
    muteAll();
}

QCoro::Task<> MeetingAttendeeRightsEditor::muteAll()
{
    const LifetimeGuard guard(this);
    QPointer<MeetingCubit> holder = m_cubit;
    const int count = co_await holder->couperToutLeMonde();
    if (!guard.alive())
        co_return;
    // Cleared before the signals, so a slot reacting to them can already start another action.
    m_busy = false;
    emit changed();
    emit muted(count);
}

} // namespace vesk::meeting

/*
 * Ends a meeting by racing the hang-up against a timer. start() arms the timer first, then hangs
 * up, and both paths meet in finish(), which runs the exit once and schedules the object's
 * deletion. No parent owns the sequence, so finish() is what frees it.
 */
#include "meeting_leave_sequence.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"

namespace vesk::meeting {

namespace {

QCoro::Task<> awaitHangUp(MeetingLeaveSequence *sequence, QCoro::Task<> hangUp, std::function<void()> done)
{
    // The time limit may have deleted the sequence while the hang-up was pending, and `done`
    // captures it.
    const LifetimeGuard guard(sequence);
    try {
        co_await std::move(hangUp);
    } catch (...) {
        // A failed hang-up still ends the meeting on the screen.
    }
    if (guard.alive())
        done();
}

} // namespace

MeetingLeaveSequence::MeetingLeaveSequence(std::function<void()> exit, std::chrono::milliseconds limit)
    : m_exit(std::move(exit))
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(limit);
    connect(&m_limit, &QTimer::timeout, this, &MeetingLeaveSequence::finish);
}

void MeetingLeaveSequence::start(MeetingCubit *cubit, std::function<void()> exit, std::chrono::milliseconds limit)
{
    auto *sequence = new MeetingLeaveSequence(std::move(exit), limit);
    sequence->m_limit.start();
    sequence->hangUp(cubit);
}

void MeetingLeaveSequence::hangUp(MeetingCubit *cubit)
{
    if (!cubit) {
        finish();
        return;
    }
    // Its failures are not the member's concern: the exit runs all the same.
    awaitHangUp(this, cubit->quitterLeService(), [this] { finish(); });
}

void MeetingLeaveSequence::finish()
{
    if (m_finished)
        return;
    // Set before the exit runs, so a late timeout or hang-up finds it and returns.
    m_finished = true;
    m_limit.stop();
    if (m_exit)
        m_exit();
    deleteLater();
}

} // namespace vesk::meeting

/*
 * Holds a requested close until the count of entered meetings falls to zero.
 */
#include "core/auth/session_close_deferral.h"

namespace vesk {

QCoro::Task<> SessionCloseDeferral::sortir()
{
    if (m_count > 0)
        --m_count;
    if (m_count < 1 && m_pending) {
        // Emptied before the await, so another sortir meanwhile cannot run the action twice.
        m_pending = false;
        Action action = std::exchange(m_pendingAction, {});
        if (action)
            co_await action();
    }
}

QCoro::Task<> SessionCloseDeferral::demander(Action close)
{
    if (m_count < 1) {
        co_await close();
        co_return;
    }
    m_pending = true;
    m_pendingAction = std::move(close);
}

} // namespace vesk

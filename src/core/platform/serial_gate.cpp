#include "core/platform/serial_gate.h"

#include <QTimer>

namespace vesk {

bool SerialGate::Entry::await_ready() noexcept
{
    if (gate.m_busy)
        return false;
    gate.m_busy = true;
    return true;
}

void SerialGate::Entry::await_suspend(std::coroutine_handle<> waiting)
{
    gate.m_waiting.push_back(waiting);
}

void SerialGate::leave()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The gate stays taken and passes straight to the next in line, resumed from the event loop
    // so that it never runs inside the caller that is leaving.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

} // namespace vesk

#pragma once

#include <coroutine>
#include <deque>

namespace vesk {

// An asynchronous turnstile: coroutines pass one at a time, in the order they arrived. A caller
// awaits `enter()`, does its work, and lets the next one in by destroying its `Turn` (so a
// failure never holds up those behind it). The next caller resumes from the event loop, never
// from inside the one that leaves. UI thread only.
class SerialGate {
public:
    class Turn {
    public:
        explicit Turn(SerialGate &gate) : m_gate(&gate) { }
        Turn(Turn &&other) noexcept : m_gate(other.m_gate) { other.m_gate = nullptr; }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn()
        {
            if (m_gate)
                m_gate->leave();
        }

    private:
        SerialGate *m_gate;
    };

    struct Entry {
        SerialGate &gate;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        [[nodiscard]] Turn await_resume() noexcept { return Turn(gate); }
    };

    SerialGate() = default;
    SerialGate(const SerialGate &) = delete;
    SerialGate &operator=(const SerialGate &) = delete;

    // `const auto turn = co_await gate.enter();`
    Entry enter() { return Entry{*this}; }
    bool busy() const { return m_busy; }

private:
    void leave();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace vesk

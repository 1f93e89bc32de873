#pragma once

#include "core/state/lifetime_guard.h"

#include <QObject>
#include <utility>

namespace vesk {

// Untyped half of a state holder: the change signal and the closed flag, so QML and
// coroutines can see them without knowing the state type.
class CubitBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }

    // Stops the holder for good: later emits are ignored and pending work must not publish.
    Q_INVOKABLE virtual void close();

signals:
    void stateChanged();
    void closedChanged();

private:
    bool m_closed = false;
};

// A state holder keeps one immutable state value, replaces it whole on every change and
// tells listeners. Subclasses add Q_OBJECT and a `state` property of their State type:
//
//     Q_PROPERTY(SignInState state READ state NOTIFY stateChanged)
//
// After every co_await a coroutine of the holder checks `LifetimeGuard::alive()` before
// it touches the holder again.
template<typename State>
class Cubit : public CubitBase {
public:
    explicit Cubit(State initial, QObject *parent = nullptr) : CubitBase(parent), m_state(std::move(initial)) { }

    const State &state() const { return m_state; }

protected:
    // Publishes `next` unless the holder is closed or nothing changed.
    void emitState(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        emit stateChanged();
    }

private:
    State m_state;
};

} // namespace vesk

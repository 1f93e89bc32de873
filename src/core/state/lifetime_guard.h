#pragma once

#include <QPointer>

namespace vesk {

class CubitBase;

// The one guard a coroutine of a QObject holds across its awaits. Taken before the first
// co_await, asked after each one: false once the object was destroyed, or, for a state holder,
// closed. A resumed coroutine runs from a posted event, never from inside a destructor, so the
// object is either whole or gone when the guard is asked.
//
//     const LifetimeGuard guard(this);
//     const QJsonObject answer = co_await m_client.getJson(path);
//     if (!guard.alive())
//         co_return;
class LifetimeGuard {
public:
    explicit LifetimeGuard(const QObject *owner);
    bool alive() const;

private:
    QPointer<const QObject> m_owner;
    const CubitBase *m_holder = nullptr; // the owner itself when it is a state holder
};

} // namespace vesk

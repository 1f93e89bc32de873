#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace vesk {

// Postpones a forced close of the session while meetings run: a close asked during a meeting
// runs when the last one ends (only the latest such request, once).
class SessionCloseDeferral {
public:
    using Action = std::function<QCoro::Task<>()>;

    int count() const { return m_count; }
    bool pending() const { return m_pending; }

    void entrer() { ++m_count; }
    QCoro::Task<> sortir();
    QCoro::Task<> demander(Action close);

private:
    int m_count = 0;
    bool m_pending = false;
    Action m_pendingAction;
};

} // namespace vesk

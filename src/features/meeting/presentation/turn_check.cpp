#include "turn_check.h"

#include "core/state/lifetime_guard.h"

namespace vesk::meeting {

TurnCheck::TurnCheck(ProbeMaker makeProbe, QObject *parent) : QObject(parent), m_makeProbe(std::move(makeProbe)) { }

TurnCheck::~TurnCheck() = default;

void TurnCheck::start()
{
    if (m_started)
        return;
    m_started = true;
    emit outcomeChanged();
    run();
}

QCoro::Task<> TurnCheck::run()
{
    std::shared_ptr<TurnProbe> probe(m_makeProbe ? m_makeProbe() : nullptr);
    if (!probe) {
        m_outcome = TurnReachability::unknown;
        emit outcomeChanged();
        co_return;
    }
    const LifetimeGuard guard(this);
    // The probe lives on this frame: a page left before the end drops the outcome, not the test.
    const TurnReachability outcome = co_await probe->tester();
    if (!guard.alive())
        co_return;
    m_outcome = outcome;
    emit outcomeChanged();
}

} // namespace vesk::meeting

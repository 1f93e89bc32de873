#include "core/auth/token_refresher.h"

#include "core/state/lifetime_guard.h"

namespace vesk {

QCoro::Task<bool> SingleFlight::run(std::function<QCoro::Task<bool>()> job)
{
    if (m_current) {
        // Held here too, so the flight's answer reaches this caller even if the owner goes first.
        const std::shared_ptr<Completion<bool>> current = m_current;
        co_return (co_await current->wait()).value_or(false);
    }
    const auto current = std::make_shared<Completion<bool>>();
    m_current = current;
    const LifetimeGuard guard(this);
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await job();
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard.alive())
        m_current.reset();
    current->complete(result);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

} // namespace vesk

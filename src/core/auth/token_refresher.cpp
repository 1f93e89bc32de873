#include "core/auth/token_refresher.h"

#include <QCoro/QCoroSignal>

namespace vesk {

QCoro::Task<bool> SingleFlight::run(std::function<QCoro::Task<bool>()> job)
{
    if (m_running)
        co_return co_await qCoro(this, &SingleFlight::finished);
    m_running = true;
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await job();
    } catch (...) {
        failure = std::current_exception();
    }
    m_running = false;
    emit finished(result);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

} // namespace vesk

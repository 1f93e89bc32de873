#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace vesk::test {

// What `await` throws when the task outlives its bound.
class AwaitTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template<typename T>
QCoro::Task<> drive(
    QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline void spin(QEventLoop &loop, const bool &done, int timeoutMs, const std::source_location &where)
{
    if (done)
        return;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done)
        throw AwaitTimeout(std::string("the task awaited at ") + where.file_name() + ':' + std::to_string(where.line())
            + " did not finish within " + std::to_string(timeoutMs) + " ms");
}

} // namespace detail

// Runs `task` to its end in a nested event loop and gives its result, or rethrows what it threw.
// Unlike QCoro's waitFor it does not hang when the task throws, and a task that outlives
// `timeoutMs` ends the wait with a failure that says so.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = 10000, std::source_location where = std::source_location::current())
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), result, error, done, loop);
    detail::spin(loop, done, timeoutMs, where);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(
    QCoro::Task<> task, int timeoutMs = 10000, std::source_location where = std::source_location::current())
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveVoid(std::move(task), error, done, loop);
    detail::spin(loop, done, timeoutMs, where);
    if (error)
        std::rethrow_exception(error);
}

// The exception of type E that `task` throws; absent when it finished or threw something else.
// A task that outlives its bound is no answer: the time-out goes on to the test.
template<typename E, typename T>
std::optional<E> awaitFailure(
    QCoro::Task<T> task, int timeoutMs = 10000, std::source_location where = std::source_location::current())
{
    try {
        await(std::move(task), timeoutMs, where);
    } catch (const E &failure) {
        return failure;
    } catch (const AwaitTimeout &) {
        throw;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace vesk::test

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// What coroutines await instead of a Qt signal. QCoro's signal awaiter resumes through a
// queued call that it cancels only when that call runs, so a signal emitted twice before the
// event loop turns resumes one frame twice. Here every waiter is a record of its own, shared
// by the waiting frame and whatever may wake it: it is settled once, resumed once, on a later
// turn of the event loop, and only while the frame that waits still exists. UI thread only.

namespace vesk {

namespace async_detail {

// Runs `work` on a later turn of the UI thread's event loop.
void post(std::function<void()> work);

// Waits forever.
inline constexpr std::chrono::milliseconds kNoTimeout{-1};

template<typename T>
struct Waiter {
    std::coroutine_handle<> handle;
    std::optional<T> value;
    bool settled = false;
    std::unique_ptr<QTimer> timer;

    // Gives `value` to the waiter unless it already has its answer; the frame is resumed later,
    // and not at all when it was destroyed meanwhile.
    static void settle(const std::shared_ptr<Waiter> &waiter, std::optional<T> value)
    {
        if (waiter->settled)
            return;
        waiter->settled = true;
        waiter->value = std::move(value);
        if (waiter->timer)
            waiter->timer->stop();
        post([weak = std::weak_ptr<Waiter>(waiter)] {
            const std::shared_ptr<Waiter> alive = weak.lock();
            if (alive && alive->handle)
                std::exchange(alive->handle, {}).resume();
        });
    }
};

} // namespace async_detail

// The coroutines waiting for the next wake-up. `wakeAll` answers those waiting at that moment;
// later waits wait for the next one. Destroying the queue wakes its waiters with nothing.
template<typename T = std::monostate>
class WaitQueue {
    using Waiter = async_detail::Waiter<T>;

public:
    class Awaiter {
    public:
        // `ready` answers at once, without suspending.
        Awaiter(WaitQueue *queue, std::optional<T> ready, std::chrono::milliseconds timeout)
            : m_queue(queue), m_ready(std::move(ready)), m_timeout(timeout)
        {
        }
        Awaiter(Awaiter &&) noexcept = default;
        Awaiter &operator=(Awaiter &&) noexcept = default;

        bool await_ready() const noexcept { return m_ready.has_value(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_waiter = std::make_shared<Waiter>();
            m_waiter->handle = handle;
            if (m_timeout.count() >= 0) {
                m_waiter->timer = std::make_unique<QTimer>();
                m_waiter->timer->setSingleShot(true);
                QObject::connect(m_waiter->timer.get(), &QTimer::timeout, [weak = std::weak_ptr<Waiter>(m_waiter)] {
                    if (const std::shared_ptr<Waiter> waiter = weak.lock())
                        Waiter::settle(waiter, std::nullopt);
                });
                m_waiter->timer->start(m_timeout);
            }
            m_queue->add(m_waiter);
        }
        // Nothing after a time-out or when the queue went away.
        std::optional<T> await_resume()
        {
            if (m_waiter)
                return std::move(m_waiter->value);
            return std::move(m_ready);
        }

    private:
        WaitQueue *m_queue;
        std::optional<T> m_ready;
        std::chrono::milliseconds m_timeout;
        // The only owner: when the waiting frame goes, a wake-up on its way finds nothing.
        std::shared_ptr<Waiter> m_waiter;
    };

    WaitQueue() = default;
    WaitQueue(const WaitQueue &) = delete;
    WaitQueue &operator=(const WaitQueue &) = delete;
    ~WaitQueue() { wakeAll(std::nullopt); }

    // co_await it at once; at most `timeout` (negative: no limit).
    [[nodiscard]] Awaiter wait(std::chrono::milliseconds timeout = async_detail::kNoTimeout)
    {
        return Awaiter(this, std::nullopt, timeout);
    }

    void wakeAll(std::optional<T> value)
    {
        const std::vector<std::weak_ptr<Waiter>> waiting = std::exchange(m_waiters, {});
        for (const std::weak_ptr<Waiter> &weak : waiting) {
            if (const std::shared_ptr<Waiter> waiter = weak.lock())
                Waiter::settle(waiter, value);
        }
    }
    void wakeAll() requires std::is_same_v<T, std::monostate> { wakeAll(std::monostate{}); }

    bool hasWaiters() const
    {
        return std::any_of(m_waiters.cbegin(), m_waiters.cend(), [](const std::weak_ptr<Waiter> &weak) {
            const std::shared_ptr<Waiter> waiter = weak.lock();
            return waiter && !waiter->settled;
        });
    }

private:
    void add(const std::shared_ptr<Waiter> &waiter)
    {
        // Waiters that timed out or whose frame went are dropped here, so a queue waited on in a
        // loop does not grow.
        std::erase_if(m_waiters, [](const std::weak_ptr<Waiter> &weak) {
            const std::shared_ptr<Waiter> held = weak.lock();
            return !held || held->settled;
        });
        m_waiters.push_back(waiter);
    }

    std::vector<std::weak_ptr<Waiter>> m_waiters;
};

// One outcome that any number of coroutines await. The first `complete` decides; later ones
// change nothing. Waiting on a completed one answers at once. Destroying it wakes its waiters
// with nothing, so no frame waits forever for an owner that is gone.
template<typename T = std::monostate>
class Completion {
public:
    Completion() = default;
    Completion(const Completion &) = delete;
    Completion &operator=(const Completion &) = delete;

    // False when it was already complete.
    bool complete(T value)
    {
        if (m_result)
            return false;
        m_result = std::move(value);
        m_waiters.wakeAll(m_result);
        return true;
    }
    bool complete() requires std::is_same_v<T, std::monostate> { return complete(std::monostate{}); }

    bool isComplete() const { return m_result.has_value(); }
    const std::optional<T> &result() const { return m_result; }

    // co_await it at once: the outcome, or nothing after `timeout` (negative: no limit) or when
    // the completion is destroyed first.
    [[nodiscard]] typename WaitQueue<T>::Awaiter wait(std::chrono::milliseconds timeout = async_detail::kNoTimeout)
    {
        if (m_result)
            return typename WaitQueue<T>::Awaiter(nullptr, m_result, timeout);
        return m_waiters.wait(timeout);
    }

private:
    std::optional<T> m_result;
    WaitQueue<T> m_waiters;
};

namespace async_detail {

template<typename... Types>
struct TypeList {
};

// A signal's arguments without the trailing QPrivateSignal tag of signals only their class may
// emit. The tag is private, so it is recognised as what no real argument is: an empty class.
template<typename Kept, typename... Rest>
struct WithoutTag;
template<typename... Kept>
struct WithoutTag<TypeList<Kept...>> {
    using type = TypeList<Kept...>;
};
template<typename... Kept, typename Last>
struct WithoutTag<TypeList<Kept...>, Last> {
    using Bare = std::decay_t<Last>;
    using type = std::conditional_t<std::is_class_v<Bare> && std::is_empty_v<Bare>, TypeList<Kept...>,
        TypeList<Kept..., Last>>;
};
template<typename... Kept, typename First, typename Second, typename... Rest>
struct WithoutTag<TypeList<Kept...>, First, Second, Rest...> {
    using type = typename WithoutTag<TypeList<Kept..., First>, Second, Rest...>::type;
};

template<typename Arguments>
struct SlotTraits;
template<typename... Args>
struct SlotTraits<TypeList<Args...>> {
    using Value = std::conditional_t<sizeof...(Args) == 0, std::monostate,
        std::conditional_t<sizeof...(Args) == 1, std::tuple_element_t<0, std::tuple<std::decay_t<Args>..., void>>,
            std::tuple<std::decay_t<Args>...>>>;

    // A slot that completes `done` with the signal's arguments.
    static auto slot(Completion<std::optional<Value>> &done)
    {
        return [&done](Args... args) {
            if constexpr (sizeof...(Args) == 0)
                done.complete(std::optional<Value>(std::monostate{}));
            else
                done.complete(std::optional<Value>(Value(args...)));
        };
    }
};

template<typename Signal>
struct SignalTraits;
template<typename Sender, typename... Args>
struct SignalTraits<void (Sender::*)(Args...)> : SlotTraits<typename WithoutTag<TypeList<>, Args...>::type> {
};

class ScopedConnection {
public:
    explicit ScopedConnection(QMetaObject::Connection connection) : m_connection(std::move(connection)) { }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;
    ~ScopedConnection() { QObject::disconnect(m_connection); }

private:
    QMetaObject::Connection m_connection;
};

} // namespace async_detail

// What a signal carries: nothing (std::monostate), its one argument, or a tuple of them.
template<typename Signal>
using SignalValueOf = typename async_detail::SignalTraits<Signal>::Value;

// The next emission of `signal` by `sender`, or nothing after `timeout` (negative: no limit) or
// when the sender is destroyed first. It listens from the call on, so call it before starting
// what emits, and await the task after. Further emissions are ignored. For signals of objects
// on the UI thread, whose emitter we do not own; our own classes hold a Completion or a WaitQueue.
template<typename Sender, typename Signal>
QCoro::Task<std::optional<SignalValueOf<Signal>>> nextSignal(
    Sender *sender, Signal signal, std::chrono::milliseconds timeout = async_detail::kNoTimeout)
{
    using Value = SignalValueOf<Signal>;
    if (!sender)
        co_return std::nullopt;
    // Empty inside: the sender went away.
    Completion<std::optional<Value>> outcome;
    const async_detail::ScopedConnection emitted(
        QObject::connect(sender, signal, async_detail::SignalTraits<Signal>::slot(outcome)));
    const async_detail::ScopedConnection gone(
        QObject::connect(sender, &QObject::destroyed, [&outcome] { outcome.complete(std::nullopt); }));
    std::optional<std::optional<Value>> result = co_await outcome.wait(timeout);
    if (!result)
        co_return std::nullopt;
    co_return std::move(*result);
}

} // namespace vesk

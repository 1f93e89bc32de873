#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace vesk::webrtc {

// One thread of the process for GStreamer work that can block: pipelines set to NULL (which
// joins their streaming threads), devices opened to check them, the audio output's sink rebuilt.
// Work runs in the order it was posted, so a device closed here is closed before a later open
// that waited for the worker. The thread starts on first use and lives as long as the process.
class MediaWorker {
public:
    // Any thread.
    static void post(std::function<void()> work);
    // Blocks until everything posted before the call has run, at most `timeout` (tests and
    // benchmarks); false when the worker is still busy then.
    static bool drain(std::chrono::milliseconds timeout);
};

namespace detail {

struct WorkerOutcome {
    std::exception_ptr failure;
};

class WorkerAwaiter {
public:
    explicit WorkerAwaiter(std::function<void()> work) : m_work(std::move(work)) { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const
    {
        if (m_outcome->failure)
            std::rethrow_exception(m_outcome->failure);
    }

private:
    std::function<void()> m_work;
    std::shared_ptr<WorkerOutcome> m_outcome = std::make_shared<WorkerOutcome>();
};

} // namespace detail

// UI thread: runs `work` on the media worker and resumes the awaiting coroutine on the UI
// thread afterwards; an exception of `work` is thrown there. Results travel through what `work`
// captures.
inline detail::WorkerAwaiter onMediaWorker(std::function<void()> work)
{
    return detail::WorkerAwaiter(std::move(work));
}

} // namespace vesk::webrtc

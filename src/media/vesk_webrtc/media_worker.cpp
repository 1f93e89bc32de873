#include "media_worker.h"

#include "core/async/unexpected_failure.h"

#include <QCoreApplication>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vesk::webrtc {

namespace {

class WorkerThread {
public:
    WorkerThread() : m_thread([this] { run(); }) { m_thread.detach(); }

    void post(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(work));
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                work = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Nothing may escape into the thread's start routine; work handed over through `run`
            // keeps its own failure, so whatever arrives here is a fault of ours.
            try {
                work();
            } catch (...) {
                logUnexpectedFailure("a media worker task");
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::thread m_thread;
};

WorkerThread &worker()
{
    // Never destroyed: work may still be posted while the process ends.
    static WorkerThread *thread = new WorkerThread();
    return *thread;
}

} // namespace

void MediaWorker::post(std::function<void()> work)
{
    worker().post(std::move(work));
}

bool MediaWorker::drain(std::chrono::milliseconds timeout)
{
    // Shared with the work: a drain that gave up must not leave it a dangling flag.
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
    };
    auto done = std::make_shared<Done>();
    post([done] {
        std::lock_guard lock(done->mutex);
        done->finished = true;
        done->changed.notify_all();
    });
    std::unique_lock lock(done->mutex);
    return done->changed.wait_for(lock, timeout, [&] { return done->finished; });
}

namespace detail {

void WorkerAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    MediaWorker::post([work = std::move(m_work), outcome = m_outcome, waiter] {
        try {
            work();
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (app)
            QMetaObject::invokeMethod(
                app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    });
}

} // namespace detail

} // namespace vesk::webrtc

#pragma once

#include "features/meeting/vesk_webrtc/media_capture.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesk::test {

// Cameras and microphones stand-ins: GStreamer's test sources, at a small size so tests stay quick.
std::shared_ptr<webrtc::MediaCapture> testSourceCapture();

// Received audio goes nowhere audible (there is no sound device on test machines).
void silenceAudioOutput();

// Waits (running the event loop) until `done` holds or `timeout` passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs);

// Runs a task on the event loop until it ends: its result, or its exception rethrown. A task
// that does not end in time throws std::runtime_error (the task itself is left running).
template<typename T>
struct TaskState {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};
template<>
struct TaskState<void> {
    bool done = false;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

template<typename T>
T run(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto state = std::make_shared<TaskState<T>>();
    driveTask(std::move(task), state);
    if (!waitFor([state] { return state->done; }, timeoutMs))
        throw std::runtime_error("the task did not end in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace vesk::test

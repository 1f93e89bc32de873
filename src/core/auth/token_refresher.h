#pragma once

#include "core/async/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace vesk {

// Runs one asynchronous job at a time: callers that arrive while it runs share its result
// instead of starting another one.
class SingleFlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool running() const { return m_current != nullptr; }
    // Starts `job` unless one runs already; either way answers the running job's result.
    // A job that throws answers false to everyone and rethrows to the caller that started it.
    QCoro::Task<bool> run(std::function<QCoro::Task<bool>()> job);

private:
    // The running job's answer; each flight has its own, so callers of one flight never get
    // the next one's.
    std::shared_ptr<Completion<bool>> m_current;
};

// What renews the access token after a refusal; true when a new token is now held.
// Implementations run one renewal at a time for all callers.
class TokenRefresher {
public:
    virtual ~TokenRefresher() = default;
    virtual QCoro::Task<bool> refresh() = 0;
};

} // namespace vesk

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace vesk {

// Runs one asynchronous job at a time: callers that arrive while it runs share its result
// instead of starting another one.
class SingleFlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool running() const { return m_running; }
    // Starts `job` unless one runs already; either way answers the running job's result.
    // A job that throws answers false to everyone and rethrows to the caller that started it.
    QCoro::Task<bool> run(std::function<QCoro::Task<bool>()> job);

signals:
    void finished(bool result);

private:
    bool m_running = false;
};

// What renews the access token after a refusal; true when a new token is now held.
// Implementations run one renewal at a time for all callers.
class TokenRefresher {
public:
    virtual ~TokenRefresher() = default;
    virtual QCoro::Task<bool> refresh() = 0;
};

} // namespace vesk

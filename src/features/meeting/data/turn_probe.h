#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <chrono>

namespace vesk::meeting {

enum class TurnReachability { relayed, noRelay, unknown };

// One test of whether this computer reaches the service's TURN relays. Never throws.
class TurnProbe {
public:
    virtual ~TurnProbe() = default;
    virtual QCoro::Task<TurnReachability> tester() = 0;
};

} // namespace vesk::meeting

#pragma once

#include "features/meeting/data/turn_probe.h"
#include "media/vesk_webrtc/webrtc_types.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <chrono>
#include <optional>

namespace vesk {
class ApiClient;
}

namespace vesk::meeting {

Q_DECLARE_LOGGING_CATEGORY(lcTurnPreflight)

// Checks once, before a meeting, whether this computer reaches the service's TURN relays: a
// throw-away connection that may only gather relay candidates either gets one within the wait
// (relayed) or not (noRelay); without credentials, or when the test itself fails, the answer is
// unknown. The credential is never logged.
class TurnPreflight final : public TurnProbe {
public:
    static constexpr std::chrono::milliseconds defaultWait{5000};

    explicit TurnPreflight(ApiClient *api, std::chrono::milliseconds wait = defaultWait);

    // Never throws.
    QCoro::Task<TurnReachability> tester() override;

private:
    QCoro::Task<std::optional<webrtc::IceServer>> identifiants();
    QCoro::Task<TurnReachability> collecter(webrtc::IceServer server);

    ApiClient *m_api;
    std::chrono::milliseconds m_wait;
};

} // namespace vesk::meeting

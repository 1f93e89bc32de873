#pragma once

// What the meeting benches share: waiting for a condition by polling it, medians, and the gateway
// lab with a call already started in the stand-in.
#include "features/meeting/data/call_session_repository.h"
#include "gateway_lab.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace vesk::test {

// True once `done` holds, checked every `step`; false when `limit` passed first. The step is the
// bench's resolution: a timing bench polls often, a long-running one seldom.
inline QCoro::Task<bool> waitUntil(
    std::function<bool()> done, std::chrono::milliseconds limit, std::chrono::milliseconds step)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            co_return false;
        co_await QCoro::sleepFor(step);
    }
    co_return true;
}

// The median of the samples taken; a negative sample is one that failed and does not count.
inline double median(QList<double> values)
{
    values.removeIf([](double value) { return value < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Starts `lab`; says why not on the error output.
inline bool startGatewayLab(GatewayLab &lab)
{
    QString reason;
    if (lab.start(&reason) == GatewayLab::Outcome::started)
        return true;
    std::fprintf(stderr, "cannot start the gateway lab: %s\n", qPrintable(reason));
    return false;
}

// A gateway client of its own, as the media layer makes one.
inline std::unique_ptr<janus::LongPollHttpTransport> newGatewayTransport(const QString &gateway)
{
    using namespace std::chrono_literals;
    return std::make_unique<janus::LongPollHttpTransport>(
        std::make_unique<janus::GatewayHttpClient>(gateway, 15s, 60s));
}

// The member behind `api` starts a video call in `channelId` and joins it: the ticket to its room.
inline QCoro::Task<std::optional<meeting::CallMediaTicket>> startedCallTicket(ApiClient &api, QString channelId)
{
    meeting::RemoteCallSessionRepository member(api);
    const std::optional<QString> callId = co_await member.start(channelId, true);
    if (!callId)
        co_return std::nullopt;
    const std::optional<meeting::CallMediaTicket> ticket = co_await member.join(*callId);
    co_return ticket;
}

} // namespace vesk::test

#pragma once

#include "core/api/api_failure.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <type_traits>

namespace vesk::chat {

namespace detail {

template<typename Request>
QCoro::Task<bool> acceptedOrFalse(const Request &request)
{
    try {
        co_await request();
    } catch (const ApiFailure &) {
        co_return false;
    }
    co_return true;
}

template<typename Value, typename Request>
QCoro::Task<std::optional<Value>> valueOrNothing(const Request &request)
{
    std::optional<Value> value;
    try {
        value = co_await request();
    } catch (const ApiFailure &) {
    }
    co_return value;
}

} // namespace detail

// Most chat operations fail neutrally: the screens say "couldn't ..." whether the service refused,
// could not be reached or an identifier named nothing, and the operation answers false (a request
// without a value) or nothing. `request` starts the request and builds its path, so a refused
// identifier falls under the same rule; pass a lambda bound to a local, capturing by reference:
//
//     const auto remove = [&]() -> QCoro::Task<> {
//         const QString path = requiredApiPath(u"/polls/%1", {pollId});
//         co_await m_client.deleteRequest(path);
//     };
//     co_return co_await neutralAnswer(remove);
//
// Any other exception is a fault and goes on.
template<typename Request>
auto neutralAnswer(const Request &request)
{
    using Value = typename std::invoke_result_t<const Request &>::value_type;
    if constexpr (std::is_void_v<Value>)
        return detail::acceptedOrFalse(request);
    else
        return detail::valueOrNothing<Value>(request);
}

} // namespace vesk::chat

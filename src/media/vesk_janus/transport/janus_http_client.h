#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <memory>

namespace vesk::janus {

// The HTTP exchanges the gateway transport makes, relative to one base address. Failures of the
// exchange (connection, time-out, a status outside 2xx) throw ApiFailure, as the project's HTTP
// layer does; the answer's body is returned as it came. One exception: `get` also returns a JSON
// body that came with an error status, because the gateway answers a long poll for a session it
// no longer knows with 404 and its own error object, which the poll must read.
class JanusHttpClient {
public:
    virtual ~JanusHttpClient() = default;

    virtual QCoro::Task<QByteArray> postJson(QString path, QByteArray body) = 0;
    virtual QCoro::Task<QByteArray> get(QString path, QUrlQuery query) = 0;

    // A client with the same base address and headers and the given time-outs.
    virtual std::unique_ptr<JanusHttpClient> derive(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) const = 0;
};

} // namespace vesk::janus

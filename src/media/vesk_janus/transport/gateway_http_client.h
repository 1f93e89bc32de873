#pragma once

#include "janus_http_client.h"

#include "core/api/http_client.h"

#include <memory>

namespace vesk::janus {

// The gateway's HTTP client over the project's HTTP layer: its own base address and time-outs,
// nothing of the REST client (no token, no identity headers, no replay). Requests still in
// flight when it goes are cancelled, so a long poll never outlives its transport.
class GatewayHttpClient : public JanusHttpClient {
public:
    GatewayHttpClient(
        const QString &baseUrl, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout);
    ~GatewayHttpClient() override;

    QCoro::Task<QByteArray> postJson(QString path, QByteArray body) override;
    QCoro::Task<QByteArray> get(QString path, QUrlQuery query) override;
    std::unique_ptr<JanusHttpClient> derive(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) const override;

private:
    QCoro::Task<QByteArray> exchange(HttpRequest request, bool jsonErrorsAreAnswers);

    // Shared with the requests in flight: the HTTP layer's request outlives this object when
    // it is cancelled during its last steps.
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<HttpCancellation> m_cancellation = std::make_shared<HttpCancellation>();
};

} // namespace vesk::janus

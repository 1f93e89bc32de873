/*
 * Sends POST and GET requests to the gateway and returns the raw body of the answer. Both end in
 * exchange(), which attaches the client's one cancellation object and turns an HttpError into an
 * ApiFailure. An error status that comes with a JSON object is an answer for get() but a failure
 * for postJson().
 */
#include "gateway_http_client.h"

#include "core/api/api_failure.h"

namespace vesk::janus {

namespace {

// What a log may say of a failed exchange: never the address, which may carry the gateway token.
QString safeDescription(const HttpFailure &failure)
{
    using Type = HttpFailure::Type;
    switch (failure.type) {
    case Type::connectTimeout: return QStringLiteral("connect time-out");
    case Type::sendTimeout: return QStringLiteral("send time-out");
    case Type::receiveTimeout: return QStringLiteral("receive time-out");
    case Type::connectionError: return QStringLiteral("connection failed");
    case Type::cancelled: return QStringLiteral("cancelled");
    // Without a status code this reads "HTTP 0".
    case Type::badResponse: return QStringLiteral("HTTP %1").arg(failure.statusCode.value_or(0));
    case Type::other: break;
    }
    return QStringLiteral("request failed");
}

} // namespace

GatewayHttpClient::GatewayHttpClient(
    const QString &baseUrl, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout)
{
    HttpClientOptions options;
    options.connectTimeout = connectTimeout;
    options.receiveTimeout = receiveTimeout;
    m_http = std::make_shared<HttpClient>(baseUrl, options);
}

GatewayHttpClient::~GatewayHttpClient()
{
    m_cancellation->cancel();
}

QCoro::Task<QByteArray> GatewayHttpClient::postJson(QString path, QByteArray body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = body;
    request.setHeader("Content-Type", "application/json");
    return exchange(std::move(request), false);
}

QCoro::Task<QByteArray> GatewayHttpClient::get(QString path, QUrlQuery query)
{
    HttpRequest request;
    request.path = path;
    // The pairs are passed on decoded: "a%20b" in the query arrives here as "a b".
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        request.query.append({key, value});
    return exchange(std::move(request), true);
}

QCoro::Task<QByteArray> GatewayHttpClient::exchange(HttpRequest request, bool jsonErrorsAreAnswers)
{
    // The local copy keeps the HttpClient alive until send() ends, even if this object is
    // destroyed during the wait. For the same reason nothing after the co_await touches a member.
    const std::shared_ptr<HttpClient> http = m_http;
    request.cancellation = m_cancellation;
    HttpFailure failure;
    try {
        const HttpResponse response = co_await http->send(std::move(request));
        co_return response.rawBody;
    } catch (const HttpError &error) {
        // The gateway may answer a poll with an error status and its own error object: that is
        // its answer, for the poll to read.
        if (jsonErrorsAreAnswers && error.response && error.response->body.isObject())
            co_return error.response->rawBody;
        failure = error.failure;
    }
    // Must come before the conversion, so that the ApiFailure is built from the fixed text and not
    // from the description the HTTP layer gave.
    failure.description = safeDescription(failure);
    throw ApiFailure::fromHttpFailure(failure);
}

std::unique_ptr<JanusHttpClient> GatewayHttpClient::derive(
    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) const
{
    // The derived client has its own HttpClient and its own cancellation object, so destroying
    // this one does not cancel the other's requests.
    return std::make_unique<GatewayHttpClient>(m_http->baseUrl(), connectTimeout, receiveTimeout);
}

} // namespace vesk::janus

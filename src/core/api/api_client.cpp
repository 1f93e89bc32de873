#include "core/api/api_client.h"

#include "core/api/api_envelope.h"
#include "core/api/client_identity.h"
#include "core/api/network_health.h"
#include "core/auth/token_refresher.h"
#include "core/auth/token_store.h"

#include <QRandomGenerator>

namespace vesk {

namespace {

QByteArray newRequestId()
{
    // One general-purpose generator for the whole process, made at first use.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes.toHex();
}

HttpRequest request(const QByteArray &method, const QString &path, const QueryParams &query = {})
{
    HttpRequest made;
    made.method = method;
    made.path = path;
    made.query = query;
    return made;
}

HttpRequest request(const QByteArray &method, const QString &path, const QJsonValue &body)
{
    HttpRequest made = request(method, path);
    made.setJsonBody(body);
    return made;
}

} // namespace

class ApiClient::Hooks final : public HttpInterceptor {
public:
    explicit Hooks(ApiClient &client) : m_client(client) { }

    // A session that can be resumed but holds no usable token is renewed first: a request sent
    // without its bearer would only earn a 401. When the renewal does not give one, the request
    // is not sent at all.
    QCoro::Task<> beforeSend(const HttpRequest &request) override
    {
        if (!m_client.m_tokens || !m_client.m_refresher || !m_client.m_tokens->attendUnRenouvellement())
            co_return;
        try {
            co_await m_client.m_refresher->refresh();
        } catch (...) {
        }
        if (m_client.m_tokens->attendUnRenouvellement()) {
            HttpFailure failure;
            failure.type = HttpFailure::Type::connectionError;
            failure.description = QStringLiteral("no usable access token: the renewal failed");
            throw HttpError(failure, request);
        }
    }

    void onRequest(HttpRequest &request) override
    {
        request.setHeader("X-Request-Id", newRequestId());
        request.setHeader("X-Quenordrive-Client", ClientIdentity::header());
        if (m_client.m_tokens) {
            const std::optional<QString> token = m_client.m_tokens->accessToken();
            if (token && !token->isEmpty())
                request.setHeader("Authorization", "Bearer " + token->toUtf8());
        }
    }

    void onResponse(const HttpResponse &) override
    {
        if (m_client.m_networkHealth)
            m_client.m_networkHealth->signalerSucces();
    }

    QCoro::Task<std::optional<HttpResponse>> onError(const HttpError &error, HttpClient &http) override
    {
        std::optional<HttpResponse> replayed = co_await replayAfterRefresh(error, http);
        if (replayed)
            co_return replayed;
        if (m_client.m_networkHealth) {
            if (error.response)
                m_client.m_networkHealth->signalerSucces();
            else
                m_client.m_networkHealth->signalerPanne();
        }
        co_return std::nullopt;
    }

private:
    QCoro::Task<std::optional<HttpResponse>> replayAfterRefresh(const HttpError &error, HttpClient &http)
    {
        if (!m_client.m_refresher || !error.response || error.response->statusCode != 401
            || error.request.extras.value(QLatin1String(kReplayMarker)).toBool())
            co_return std::nullopt;
        if (!co_await m_client.m_refresher->refresh())
            co_return std::nullopt;
        const std::optional<QString> token = m_client.m_tokens ? m_client.m_tokens->accessToken() : std::nullopt;
        if (!token || token->isEmpty())
            co_return std::nullopt;
        HttpRequest replay = error.request;
        replay.setHeader("Authorization", "Bearer " + token->toUtf8());
        replay.extras.insert(QLatin1String(kReplayMarker), true);
        try {
            // Through the request hook again (a new request id), but not through this hook.
            HttpResponse response = co_await http.sendDirect(std::move(replay));
            co_return response;
        } catch (const HttpError &) {
            // The caller gets the first 401, not the replay's failure.
            co_return std::nullopt;
        }
    }

    ApiClient &m_client;
};

ApiClient::ApiClient(
    const AppConfig &config, TokenStore *tokens, TokenRefresher *refresher, NetworkHealth *networkHealth)
    : m_tokens(tokens), m_refresher(refresher), m_networkHealth(networkHealth), m_hooks(std::make_unique<Hooks>(*this))
{
    HttpClientOptions options;
    options.connectTimeout = config.connectTimeout();
    options.receiveTimeout = config.receiveTimeout();
    m_http = std::make_unique<HttpClient>(config.baseUrl(), options, m_hooks.get());
}

ApiClient::~ApiClient() = default;

QCoro::Task<HttpResponse> ApiClient::call(HttpRequest request)
{
    // An identifier made only of dots cannot stay one path segment; no such resource exists.
    if (m_http->hasDotSegment(request))
        throw ApiFailure(ApiFailureKind::notFound);
    std::optional<HttpError> failed;
    try {
        co_return co_await m_http->send(std::move(request));
    } catch (const HttpError &error) {
        failed = error;
    }
    const QByteArray sentId = failed->request.header("X-Request-Id");
    throw ApiFailure::fromHttpFailure(
        failed->failure, sentId.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLatin1(sentId)));
}

QCoro::Task<QJsonObject> ApiClient::getJson(const QString &path, const QueryParams &query)
{
    const HttpResponse response = co_await call(request("GET", path, query));
    co_return envelopeObject(response.body);
}

QCoro::Task<QList<QJsonObject>> ApiClient::getJsonList(const QString &path, const QueryParams &query)
{
    const HttpResponse response = co_await call(request("GET", path, query));
    co_return envelopeList(response.body);
}

QCoro::Task<QJsonObject> ApiClient::postJson(
    const QString &path, const QJsonValue &body, const std::optional<QString> &idempotencyKey)
{
    HttpRequest made = request("POST", path, body);
    if (idempotencyKey)
        made.setHeader("Idempotency-Key", idempotencyKey->toUtf8());
    const HttpResponse response = co_await call(std::move(made));
    co_return envelopeObject(response.body);
}

QCoro::Task<QList<QJsonObject>> ApiClient::postJsonList(const QString &path, const QJsonValue &body)
{
    const HttpResponse response = co_await call(request("POST", path, body));
    co_return envelopeList(response.body);
}

QCoro::Task<QJsonObject> ApiClient::putJson(const QString &path, const QJsonValue &body)
{
    const HttpResponse response = co_await call(request("PUT", path, body));
    co_return envelopeObject(response.body);
}

QCoro::Task<QJsonObject> ApiClient::patchJson(const QString &path, const QJsonValue &body)
{
    const HttpResponse response = co_await call(request("PATCH", path, body));
    co_return envelopeObject(response.body);
}

QCoro::Task<> ApiClient::deleteRequest(const QString &path)
{
    co_await call(request("DELETE", path));
}

QCoro::Task<QJsonObject> ApiClient::deleteJson(const QString &path)
{
    const HttpResponse response = co_await call(request("DELETE", path));
    co_return envelopeObject(response.body);
}

} // namespace vesk

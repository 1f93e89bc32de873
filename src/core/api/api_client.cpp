/*
 * Turns JSON operations into HTTP requests, and their outcome into decoded JSON or an ApiFailure.
 * An operation builds its request, sends it through call() and, except in deleteRequest(), reads
 * the body with an envelope reader. Around the exchange, the HTTP client runs the nested Hooks:
 * beforeSend() renews a token when needed, onRequest() adds the headers, and onError() may answer
 * a 401 with a refresh and a replay. The token store, the refresher and the network health are
 * borrowed, may be null, and must outlive the requests that use them.
 */
#include "core/api/api_client.h"

#include "core/api/api_envelope.h"
#include "core/api/client_identity.h"
#include "core/api/network_health.h"
#include "core/async/unexpected_failure.h"
#include "core/auth/token_refresher.h"
#include "core/auth/token_store.h"
#include "core/platform/storage_failure.h"

#include <QRandomGenerator>

namespace vesk {

namespace {

QByteArray newRequestId()
{
    // One general-purpose generator for the whole process, made at first use.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    // The loop writes all 16 bytes, so they need no initial value. The bound 256 is excluded,
    // which gives 0 to 255, and the id is always 32 hexadecimal characters (a byte of 10 becomes
    // "0a").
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
            // The result is ignored because the store is asked again below: a refresh that returns
            // false and one that throws are judged the same way, by whether the store still wants
            // a renewal.
            co_await m_client.m_refresher->refresh();
        } catch (const ApiFailure &) {
            // A failed renewal is told below: the request is not sent without a token.
        } catch (const HttpError &) {
        } catch (const StorageFailure &) {
        } catch (...) {
            logUnexpectedFailure("the token renewal before a request");
        }
        // The failure carries no response, so it reads as a request that got no answer and not as
        // a refused token. Being an HttpError, it is mapped to ApiFailure by call() like the
        // others.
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
            // Read for each request, so a token renewed in the meantime is picked up. An empty
            // token counts as none, which avoids sending a bare "Bearer ".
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

    // Has three outcomes: a returned response replaces the failure, a thrown error takes the place
    // of the first one, and nullopt leaves the first one as it is.
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpError &error, HttpClient &http) override
    {
        const Replay replay = co_await replayAfterRefresh(error, http);
        if (replay.response)
            co_return replay.response;
        // A replay that failed otherwise than with a new 401 is what the caller gets: a 429 or a
        // 5xx there is a passing failure its caller may retry, where the first 401 would read as
        // a refused token. A new 401 leaves the first one standing.
        const bool replayFailedOtherwise
            = replay.failure && (!replay.failure->response || replay.failure->response->statusCode != 401);
        // Both operands are const lvalues, so this binds without a copy. The address comparison
        // below depends on that: it tells whether the replay's failure was chosen.
        const HttpError &failure = replayFailedOtherwise ? *replay.failure : error;
        if (m_client.m_networkHealth) {
            // An answer of whatever status, even a 500, shows that the service was reached. For
            // example, a 401 whose replay then times out is reported as signalerPanne(), and the
            // caller gets the timeout.
            if (failure.response)
                m_client.m_networkHealth->signalerSucces();
            else
                m_client.m_networkHealth->signalerPanne();
        }
        if (&failure != &error)
            throw failure;
        co_return std::nullopt;
    }

private:
    // Both members empty means that no replay was sent; after a replay exactly one is set.
    struct Replay {
        std::optional<HttpResponse> response;
        std::optional<HttpError> failure;
    };

    QCoro::Task<Replay> replayAfterRefresh(const HttpError &error, HttpClient &http)
    {
        // Only a 401 on an unmarked request leads to a refresh. The marker stops a second round
        // when the replay itself earns a 401.
        if (!m_client.m_refresher || !error.response || error.response->statusCode != 401
            || error.request.extras.value(QLatin1String(kReplayMarker)).toBool())
            co_return Replay{};
        if (!co_await m_client.m_refresher->refresh())
            co_return Replay{};
        const std::optional<QString> token = m_client.m_tokens ? m_client.m_tokens->accessToken() : std::nullopt;
        if (!token || token->isEmpty())
            co_return Replay{};
        // The copy keeps what the caller set, such as an Idempotency-Key, so a replayed POST is
        // still recognisable as the same one. The Authorization header must be replaced, as it may
        // hold the refused token.
        HttpRequest replay = error.request;
        replay.setHeader("Authorization", "Bearer " + token->toUtf8());
        replay.extras.insert(QLatin1String(kReplayMarker), true);
        try {
            // Through the request hook again (a new request id), but not through this hook.
            HttpResponse response = co_await http.sendDirect(std::move(replay));
            co_return Replay{std::move(response), std::nullopt};
        } catch (const HttpError &failed) {
            co_return Replay{std::nullopt, failed};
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
    // The HTTP client gets a raw pointer to the hooks. Since m_hooks is declared before m_http,
    // the hooks are made first and destroyed last; keep that order.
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
        // Awaited inside the try, because the task's HttpError surfaces at the co_await.
        // Exceptions of other types pass through unmapped.
        co_return co_await m_http->send(std::move(request));
    } catch (const HttpError &error) {
        failed = error;
    }
    // Taken from the request inside the error, since `request` was moved away. A request without
    // an id passes nullopt on, not an empty text.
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
    // The body is not read, so a successful answer of an unexpected shape does not fail here,
    // unlike in deleteJson().
    co_await call(request("DELETE", path));
}

QCoro::Task<QJsonObject> ApiClient::deleteJson(const QString &path)
{
    const HttpResponse response = co_await call(request("DELETE", path));
    co_return envelopeObject(response.body);
}

} // namespace vesk

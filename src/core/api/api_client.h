#pragma once

#include "core/api/http_client.h"
#include "core/config/app_config.h"

#include <QJsonObject>
#include <QList>
#include <memory>

namespace vesk {

class NetworkHealth;
class TokenRefresher;
class TokenStore;

// The service's JSON client over one base address. Every request gets a new "X-Request-Id",
// the client identity and the bearer token when one is held; a 401 is answered by one refresh
// and one replay; reachability goes to NetworkHealth. The JSON operations fail only with
// ApiFailure. Paths are relative to the base; identifiers in them go through apiPath().
class ApiClient {
public:
    explicit ApiClient(const AppConfig &config, TokenStore *tokens = nullptr, TokenRefresher *refresher = nullptr,
        NetworkHealth *networkHealth = nullptr);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    QCoro::Task<QJsonObject> getJson(const QString &path, const QueryParams &query = {});
    QCoro::Task<QList<QJsonObject>> getJsonList(const QString &path, const QueryParams &query = {});
    QCoro::Task<QJsonObject> postJson(
        const QString &path, const QJsonValue &body, const std::optional<QString> &idempotencyKey = std::nullopt);
    QCoro::Task<QList<QJsonObject>> postJsonList(const QString &path, const QJsonValue &body);
    QCoro::Task<QJsonObject> putJson(const QString &path, const QJsonValue &body);
    QCoro::Task<QJsonObject> patchJson(const QString &path, const QJsonValue &body);
    QCoro::Task<> deleteRequest(const QString &path);
    QCoro::Task<QJsonObject> deleteJson(const QString &path);

    // The underlying HTTP client, for byte downloads and the app-token client: same headers and
    // hooks, but its failures are HttpError, not ApiFailure.
    HttpClient &rawClient() { return *m_http; }
    TokenStore *tokens() const { return m_tokens; }

    // Per-request marker of a replay after a refresh; a marked request is never replayed again.
    static constexpr const char *kReplayMarker = "x-rejeu-apres-renouvellement";

private:
    class Hooks;

    // Runs the request and maps HTTP failures to ApiFailure (the envelope readers throw their own).
    QCoro::Task<HttpResponse> call(HttpRequest request);

    TokenStore *m_tokens;
    TokenRefresher *m_refresher;
    NetworkHealth *m_networkHealth;
    std::unique_ptr<Hooks> m_hooks;
    std::unique_ptr<HttpClient> m_http;
};

} // namespace vesk

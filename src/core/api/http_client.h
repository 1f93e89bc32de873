#pragma once

#include "core/api/api_failure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantHash>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vesk {

// Lets a caller abandon its requests while they are in flight (a long poll whose session ended):
// each fails at once as cancelled, and a request sent after `cancel` fails without being sent.
// One token may serve many requests. UI thread only.
class HttpCancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class HttpClient;
    bool m_cancelled = false;
    QList<QNetworkReply *> m_inFlight;
};

// Query parameters in order; a value that is a list is sent as its key repeated once per element.
using QueryParams = QList<std::pair<QString, QVariant>>;

struct HttpRequest {
    QByteArray method = "GET";
    QString path; // relative to the client's base (already encoded), or absolute
    QueryParams query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    QVariantHash extras; // per-request values that travel with it, replays included
    std::shared_ptr<HttpCancellation> cancellation; // optional
    // The most body bytes the caller will take: a larger declared length fails the request before
    // the body is read, and a body that grows past it is cut off there. No bound when absent.
    std::optional<qint64> maxBodyBytes;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value); // replaces any value already there
    void setJsonBody(const QJsonValue &json);
};

struct HttpResponse {
    int statusCode = 0;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray rawBody;
    QJsonValue body; // JSON when the response says so, else the text; null when empty
    std::optional<QString> sentRequestId; // the "X-Request-Id" the request carried
};

// A request that did not end in a 2xx answer. Raw callers receive it as it is; the JSON
// operations of ApiClient turn it into ApiFailure.
class HttpError : public std::exception {
public:
    HttpError(HttpFailure failure, HttpRequest request) : failure(std::move(failure)), request(std::move(request)) { }

    const char *what() const noexcept override { return "HTTP request failed"; }

    HttpFailure failure;
    HttpRequest request; // as it was sent (headers included)
    std::optional<HttpResponse> response; // when the service answered
};

class HttpClient;

// Hooks that run around every request of one client, replays included.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // Runs before a request is first sent (not before a resend); may wait, or fail the request
    // by throwing HttpError so that it is never sent.
    virtual QCoro::Task<> beforeSend(const HttpRequest &request);
    virtual void onRequest(HttpRequest &request) { Q_UNUSED(request); }
    virtual void onResponse(const HttpResponse &response) { Q_UNUSED(response); }
    // May turn a failure into a response (for example by resending the request); nothing lets
    // the failure go on to the caller.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpError &error, HttpClient &client);
};

struct HttpClientOptions {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{20000};
    QList<std::pair<QByteArray, QByteArray>> defaultHeaders{{"Accept", "application/json"}};
};

// The one HTTP layer: requests relative to a base address over the process's network access
// manager, with our own connect and receive time-outs (reported as time-outs, never as
// cancellations), default headers and one optional interceptor. Runs on the UI thread.
class HttpClient {
public:
    HttpClient(QString baseUrl, HttpClientOptions options = {}, HttpInterceptor *interceptor = nullptr);
    // Requests still on their way fail as cancelled, before the client is gone.
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const QString &baseUrl() const { return m_baseUrl; }
    const HttpClientOptions &options() const { return m_options; }

    // Sends through the interceptor; throws HttpError unless the answer is 2xx.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // Sends without the interceptor's error hook (used by hooks that resend). A request whose
    // connection closed before any answer goes once more, with the request hook run again (a new
    // request id), when repeating it does no harm: its method is idempotent or it carries an
    // "Idempotency-Key". Qt never sends a request with a body again by itself.
    QCoro::Task<HttpResponse> sendDirect(HttpRequest request);

    QUrl urlFor(const HttpRequest &request) const;
    // True when the request's path holds a "." or ".." segment once parsed: such a path would be
    // resolved to another endpoint on the way, so it is never sent.
    bool hasDotSegment(const HttpRequest &request) const;

    // The manager shared by every client of the process (one per thread is Qt's rule).
    static QNetworkAccessManager &network();

    // Requests sent and not yet answered.
    qsizetype requestsInFlight() const { return m_inFlight.size(); }

private:
    // The request as it goes out: default headers, the caller's, then the request hook's.
    HttpRequest prepare(const HttpRequest &request) const;
    // One exchange on the wire; `closedUnanswered` (when given) tells whether it failed because
    // its connection closed before any answer came.
    QCoro::Task<HttpResponse> transmit(HttpRequest request, bool *closedUnanswered = nullptr);

    QString m_baseUrl;
    HttpClientOptions m_options;
    HttpInterceptor *m_interceptor;
    QList<QNetworkReply *> m_inFlight;
    // Cleared by the destructor. A request resumes after an await through a posted event, so it
    // may resume after the client has gone: it checks this before touching the client again, and
    // a request failing once destruction has begun never reaches the interceptor.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Encodes a query the same way for every request: each key and value fully percent-encoded, lists
// repeated under their key.
QByteArray encodeQuery(const QueryParams &query);

// Decodes a body the way the HTTP layer reads it: JSON when the content type says so (a body that
// is not valid JSON stays text), text otherwise; null when empty.
QJsonValue decodeBody(const QByteArray &contentType, const QByteArray &body);

} // namespace vesk

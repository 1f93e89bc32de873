#include "core/api/http_client.h"

#include "core/api/one_shot_body.h"
#include "core/api/proxy_cache.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace vesk {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

void HttpRequest::setJsonBody(const QJsonValue &json)
{
    if (json.isObject())
        body = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    else if (json.isArray())
        body = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else // a scalar: let the document writer quote it, then unwrap it
        body = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    setHeader("Content-Type", "application/json");
}

void HttpCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Aborting finishes each reply at once, and its request removes it from the list.
    const QList<QNetworkReply *> replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QCoro::Task<> HttpInterceptor::beforeSend(const HttpRequest &)
{
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(const HttpError &, HttpClient &)
{
    co_return std::nullopt;
}

namespace {

QByteArray queryText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "true" : "false";
    case QMetaType::QDateTime: return value.toDateTime().toUTC().toString(Qt::ISODateWithMs).toUtf8();
    default: return value.toString().toUtf8();
    }
}

void appendPair(QByteArray &out, const QString &key, const QByteArray &value)
{
    if (!out.isEmpty())
        out += '&';
    out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(value));
}

HttpFailure::Type failureTypeOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: return HttpFailure::Type::cancelled;
    case QNetworkReply::TimeoutError: return HttpFailure::Type::receiveTimeout;
    default: return HttpFailure::Type::connectionError;
    }
}

// An error of the network itself (Qt numbers them below 100, HTTP statuses above) after the
// headers came: the connection broke or the request was cancelled in the middle of the answer.
bool lostRestOfAnswer(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

// Sending such a request twice has the effect of sending it once. Bodies are whole byte arrays,
// so every one can be sent again as it was.
bool idempotentMethod(const QByteArray &method)
{
    static const QByteArrayList idempotent{"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
    return idempotent.contains(method);
}

bool repeatable(const HttpRequest &request)
{
    return idempotentMethod(request.method) || !request.header("Idempotency-Key").isEmpty();
}

} // namespace

QByteArray encodeQuery(const QueryParams &query)
{
    QByteArray out;
    for (const auto &[key, value] : query) {
        if (value.typeId() == QMetaType::QStringList) {
            for (const QString &element : value.toStringList())
                appendPair(out, key, element.toUtf8());
        } else if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &element : value.toList())
                appendPair(out, key, queryText(element));
        } else {
            appendPair(out, key, queryText(value));
        }
    }
    return out;
}

QJsonValue decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    if (body.isEmpty())
        return QJsonValue::Null;
    if (contentType.toLower().contains("json")) {
        QJsonParseError error;
        const QByteArray trimmed = body.trimmed();
        if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
            const QJsonDocument document = QJsonDocument::fromJson(body, &error);
            if (error.error == QJsonParseError::NoError)
                return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        } else if (!trimmed.isEmpty()) {
            // The document parser takes only objects and lists: wrap a top-level scalar in one.
            const QJsonDocument document = QJsonDocument::fromJson("[" + trimmed + "]", &error);
            if (error.error == QJsonParseError::NoError && document.array().size() == 1)
                return document.array().first();
        }
    }
    return QString::fromUtf8(body);
}

HttpClient::HttpClient(QString baseUrl, HttpClientOptions options, HttpInterceptor *interceptor)
    : m_baseUrl(std::move(baseUrl)), m_options(std::move(options)), m_interceptor(interceptor)
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

namespace {

// A request whose client went away while it waited: it ends as cancelled.
HttpError clientGone(const HttpRequest &request)
{
    HttpFailure cancelled;
    cancelled.type = HttpFailure::Type::cancelled;
    cancelled.description = QStringLiteral("cancelled: its client is gone");
    return HttpError(cancelled, request);
}

} // namespace

HttpClient::~HttpClient()
{
    *m_alive = false;
    // Each abort ends its request; the request resumes later and finds the client gone (m_alive).
    const QList<QNetworkReply *> replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QNetworkAccessManager &HttpClient::network()
{
    static QNetworkAccessManager *manager = [] {
        auto *created = new QNetworkAccessManager();
        created->setProxyFactory(new CachingProxyFactory());
        // A redirect would carry our headers, the bearer among them, to wherever it points.
        created->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return created;
    }();
    return *manager;
}

QUrl HttpClient::urlFor(const HttpRequest &request) const
{
    const bool absolute
        = request.path.startsWith(QLatin1String("http://")) || request.path.startsWith(QLatin1String("https://"));
    QString address = absolute ? request.path : m_baseUrl + request.path;
    QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(address, QUrl::TolerantMode);
    if (!request.query.isEmpty())
        url.setQuery(QString::fromLatin1(encodeQuery(request.query)), QUrl::StrictMode);
    return url;
}

bool HttpClient::hasDotSegment(const HttpRequest &request) const
{
    const QStringList segments = urlFor(request).path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    return segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (m_interceptor) {
        co_await m_interceptor->beforeSend(request);
        if (!*alive)
            throw clientGone(request);
    }
    std::optional<HttpError> failed;
    try {
        co_return co_await sendDirect(std::move(request));
    } catch (const HttpError &error) {
        // A client being destroyed takes its interceptor with it: no replay.
        if (!*alive || !m_interceptor)
            throw;
        failed = error;
    }
    // The hook may await, which a catch block does not allow.
    std::optional<HttpResponse> replacement = co_await m_interceptor->onError(*failed, *this);
    if (!*alive)
        throw clientGone(failed->request);
    if (replacement)
        co_return *replacement;
    throw *failed;
}

HttpRequest HttpClient::prepare(const HttpRequest &request) const
{
    HttpRequest prepared;
    prepared.method = request.method;
    prepared.path = request.path;
    prepared.query = request.query;
    prepared.body = request.body;
    prepared.extras = request.extras;
    prepared.cancellation = request.cancellation;
    prepared.maxBodyBytes = request.maxBodyBytes;
    for (const auto &[name, value] : m_options.defaultHeaders)
        prepared.setHeader(name, value);
    for (const auto &[name, value] : request.headers)
        prepared.setHeader(name, value);
    if (m_interceptor)
        m_interceptor->onRequest(prepared);
    return prepared;
}

QCoro::Task<HttpResponse> HttpClient::sendDirect(HttpRequest request)
{
    HttpRequest prepared = prepare(request);
    if (hasDotSegment(prepared)) {
        HttpFailure refused;
        refused.description = QStringLiteral("path with a dot segment not sent");
        throw HttpError(refused, prepared);
    }
    const std::shared_ptr<bool> alive = m_alive;
    // A kept-alive connection that the service closes just as a request goes out is common, and
    // fails the request at once. Once more when repeating does no harm, as a new exchange with
    // its own request id and time-outs; never twice, and never a request that is not repeatable.
    std::optional<HttpResponse> response;
    bool closedUnanswered = false;
    try {
        response = co_await transmit(prepared, &closedUnanswered);
    } catch (const HttpError &) {
        if (!closedUnanswered || !*alive || !repeatable(prepared))
            throw;
    }
    if (!response)
        response = co_await transmit(prepare(request));
    if (!*alive)
        throw clientGone(prepared);
    if (m_interceptor)
        m_interceptor->onResponse(*response);
    co_return *response;
}

QCoro::Task<HttpResponse> HttpClient::transmit(HttpRequest request, bool *closedUnanswered)
{
    if (request.cancellation && request.cancellation->isCancelled()) {
        HttpFailure cancelled;
        cancelled.type = HttpFailure::Type::cancelled;
        cancelled.description = QStringLiteral("cancelled before it was sent");
        throw HttpError(cancelled, request);
    }
    QNetworkRequest networkRequest(urlFor(request));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Our own timers decide time-outs; Qt's transfer time-out stays off.
    networkRequest.setTransferTimeout(0);
    // Never followed: a 3xx is an answer like any other that is not 2xx.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // Qt sends a request again by itself, with the same headers, when its kept-alive connection
    // closes before any answer; it cannot with a body it cannot rewind, and fails it instead.
    // Requests without a body that are idempotent are left to Qt: announcing an empty body on
    // every GET to stop it would change them on the wire.
    QNetworkReply *raw = nullptr;
    if (request.body || !idempotentMethod(request.method)) {
        auto *body = new OneShotBody(request.body.value_or(QByteArray()));
        raw = network().sendCustomRequest(networkRequest, request.method, body);
        body->setParent(raw);
    } else {
        raw = network().sendCustomRequest(networkRequest, request.method);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });

    // Connect time-out until the request is on the wire, then a receive time-out that every
    // sign of progress restarts.
    QTimer timer;
    timer.setSingleShot(true);
    std::optional<HttpFailure::Type> timedOut;
    bool sent = false;
    const auto receiveTimeout = m_options.receiveTimeout;
    const auto restartReceiveTimer = [&] {
        // An abort reports its last progress after the reply has stopped: nothing is left to time.
        if (!raw->isRunning())
            return;
        sent = true;
        timer.start(receiveTimeout);
    };
    QObject::connect(&timer, &QTimer::timeout, raw, [&] {
        // The request resumes a turn after its reply finished: an answer that came is no time-out.
        if (raw->isFinished())
            return;
        timedOut = sent ? HttpFailure::Type::receiveTimeout : HttpFailure::Type::connectTimeout;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::requestSent, &timer, restartReceiveTimer);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &timer, restartReceiveTimer);
    QObject::connect(raw, &QNetworkReply::downloadProgress, &timer, restartReceiveTimer);
    QObject::connect(raw, &QNetworkReply::uploadProgress, &timer, [&] {
        if (sent)
            restartReceiveTimer();
    });
    // A bounded answer is refused on its declared length, or cut off as soon as it has grown past
    // the bound. (A read buffer held to the bound would stall a chunked answer instead.)
    std::optional<qint64> tooLarge;
    if (const std::optional<qint64> bound = request.maxBodyBytes) {
        const auto refuseBeyond = [&, bound = *bound](qint64 bytes) {
            if (bytes <= bound || tooLarge || raw->isFinished())
                return;
            tooLarge = bytes;
            raw->abort();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &timer, [&, refuseBeyond] {
            const QVariant declared = raw->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid())
                refuseBeyond(declared.toLongLong());
        });
        // Each piece that comes is announced at once (progress only every 100 ms); nothing is read
        // from the reply before it ends, so what it holds is all that came.
        QObject::connect(
            raw, &QNetworkReply::readyRead, &timer, [&, refuseBeyond] { refuseBeyond(raw->bytesAvailable()); });
    }
    timer.start(m_options.connectTimeout);

    const std::shared_ptr<HttpCancellation> cancellation = request.cancellation;
    if (cancellation)
        cancellation->m_inFlight.append(raw);
    m_inFlight.append(raw);
    const std::shared_ptr<bool> alive = m_alive;
    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();
    if (cancellation)
        cancellation->m_inFlight.removeOne(raw);
    if (!*alive)
        throw clientGone(request);
    // Also right while the client is being destroyed: its destructor aborts from a copy.
    m_inFlight.removeOne(raw);

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpFailure failure;
    failure.description = raw->errorString();
    if (timedOut) {
        failure.type = *timedOut;
        failure.description = *timedOut == HttpFailure::Type::connectTimeout ? QStringLiteral("connect time-out")
                                                                             : QStringLiteral("receive time-out");
        throw HttpError(failure, request);
    }
    if (tooLarge) {
        failure.type = HttpFailure::Type::other;
        failure.description = QStringLiteral("answer of %1 bytes or more refused: at most %2 are taken")
                                  .arg(*tooLarge)
                                  .arg(*request.maxBodyBytes);
        throw HttpError(failure, request);
    }
    if (!status.isValid()) {
        // The status comes with the whole header block: Qt reports no earlier part of an answer
        // (and sends the request again by itself when its connection closes after a status line).
        // A body Qt could not rewind to send again tells the same: the connection closed first.
        if (closedUnanswered)
            *closedUnanswered = raw->error() == QNetworkReply::RemoteHostClosedError
                || raw->error() == QNetworkReply::ContentReSendError;
        failure.type = failureTypeOf(raw->error());
        throw HttpError(failure, request);
    }
    if (lostRestOfAnswer(raw->error())) {
        failure.type = failureTypeOf(raw->error());
        throw HttpError(failure, request);
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto &[name, value] : raw->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    response.rawBody = raw->readAll();
    response.body = decodeBody(response.headers.value("content-type"), response.rawBody);
    const QByteArray sentId = request.header("X-Request-Id");
    if (!sentId.isEmpty())
        response.sentRequestId = QString::fromLatin1(sentId);

    if (response.statusCode >= 200 && response.statusCode < 300)
        co_return response;

    failure.type = HttpFailure::Type::badResponse;
    failure.statusCode = response.statusCode;
    failure.headers = response.headers;
    failure.body = response.body;
    HttpError error(failure, request);
    error.response = response;
    throw error;
}

} // namespace vesk

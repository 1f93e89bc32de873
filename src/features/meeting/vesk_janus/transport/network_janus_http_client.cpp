/*
 * Sends HTTP requests to a Janus gateway and hands back the response body or throws an ApiFailure.
 * Both request methods build their address with urlFor and pass the reply to exchange(), which
 * awaits it under a TimeoutWatch and sorts the result. Replies in flight are kept in a set so that
 * the destructor can abort them. A shared flag tells an exchange that resumes later whether the
 * client, and with it that set, still exists.
 */
#include "network_janus_http_client.h"

#include "core/api/api_failure.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QTimer>

namespace vesk::janus {

namespace {

// Watches one reply for the two time-outs and aborts it when one passes.
class TimeoutWatch : public QObject {
public:
    // A child of the reply, so it lives exactly as long as the reply does. One timer serves both
    // limits: it first runs for the connect limit, then is restarted with the receive limit once
    // the request is sent.
    TimeoutWatch(QNetworkReply *reply, std::chrono::milliseconds toConnect, std::chrono::milliseconds receive)
        : QObject(reply), m_receive(receive)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            // Recorded before abort(), which finishes the reply, so that exchange() can tell a
            // time-out from a cancellation.
            m_expired = m_sent ? HttpFailure::Type::receiveTimeout : HttpFailure::Type::connectTimeout;
            reply->abort();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_sent = true;
            m_timer.start(m_receive);
        });
        // Restarting on progress makes the receive limit one on silence, not on total time: with
        // 15 s, a body arriving in pieces 10 s apart does not expire.
        const auto progress = [this] {
            if (m_sent)
                m_timer.start(m_receive);
        };
        connect(reply, &QNetworkReply::readyRead, this, progress);
        connect(reply, &QNetworkReply::downloadProgress, this, progress);
        m_timer.start(toConnect);
    }

    std::optional<HttpFailure::Type> expired() const { return m_expired; }

private:
    QTimer m_timer;
    std::chrono::milliseconds m_receive;
    bool m_sent = false;
    std::optional<HttpFailure::Type> m_expired;
};

HttpFailure::Type typeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: return HttpFailure::Type::cancelled;
    case QNetworkReply::TimeoutError: return HttpFailure::Type::receiveTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError: return HttpFailure::Type::connectionError;
    default: return HttpFailure::Type::other;
    }
}

// The error without the request's address: addresses may carry the gateway token.
QString errorName(QNetworkReply::NetworkError error)
{
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    // The key is null for a value the enum does not name; the bare number is reported then.
    return key ? QString::fromLatin1(key) : QStringLiteral("network error %1").arg(int(error));
}

} // namespace

NetworkJanusHttpClient::NetworkJanusHttpClient(
    QUrl baseUrl, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout)
    : m_baseUrl(std::move(baseUrl)), m_connectTimeout(connectTimeout), m_receiveTimeout(receiveTimeout)
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkJanusHttpClient::~NetworkJanusHttpClient()
{
    *m_alive = false;
    // Moved out first, so the loop does not depend on the member while aborts finish replies. The
    // flag is already false, so exchanges that resume leave the set alone.
    const QSet<QNetworkReply *> inFlight = std::exchange(m_inFlight, {});
    for (QNetworkReply *reply : inFlight)
        reply->abort();
}

QUrl NetworkJanusHttpClient::urlFor(const QString &path, const QUrlQuery &query) const
{
    QUrl url = m_baseUrl;
    QString base = url.path();
    // Trailing slashes go because the path brings its own: "/janus/" and "/info" give
    // "/janus/info".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QCoro::Task<QByteArray> NetworkJanusHttpClient::postJson(QString path, QByteArray body)
{
    QNetworkRequest request(urlFor(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return exchange(m_network.post(request, body), false);
}

QCoro::Task<QByteArray> NetworkJanusHttpClient::get(QString path, QUrlQuery query)
{
    return exchange(m_network.get(QNetworkRequest(urlFor(path, query))), true);
}

QCoro::Task<QByteArray> NetworkJanusHttpClient::exchange(QNetworkReply *reply, bool jsonErrorsAreAnswers)
{
    const std::shared_ptr<bool> alive = m_alive;
    m_inFlight.insert(reply);
    auto *watch = new TimeoutWatch(reply, m_connectTimeout, m_receiveTimeout);
    co_await reply;
    if (*alive)
        m_inFlight.remove(reply);
    // Deletion waits for the event loop, so the reply and its watch can still be read below, where
    // nothing more is awaited.
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An aborted reply is closed and cannot be read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    HttpFailure failure;
    // Must come first: the abort also leaves a cancellation error on the reply, which typeFor
    // would report as cancelled.
    if (const auto expired = watch->expired()) {
        failure.type = *expired;
        failure.description = QStringLiteral("no answer in time");
    } else if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        failure.type = typeFor(reply->error());
        failure.description = errorName(reply->error());
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        failure.type = HttpFailure::Type::badResponse;
        failure.statusCode = status.toInt();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // For get(), a JSON object sent with an error status is returned as a normal answer;
        // postJson() throws and carries it in the failure.
        if (jsonErrorsAreAnswers && document.isObject())
            co_return body;
        failure.body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(body));
        failure.description = QStringLiteral("HTTP %1").arg(status.toInt());
    } else if (reply->error() != QNetworkReply::NoError) {
        // Reached when a 2xx status came but the transfer then broke, so a partial body is not
        // returned as complete.
        failure.type = typeFor(reply->error());
        failure.description = errorName(reply->error());
    } else {
        co_return body;
    }
    throw ApiFailure::fromHttpFailure(failure);
}

std::unique_ptr<JanusHttpClient> NetworkJanusHttpClient::derive(
    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) const
{
    // The new client shares only the base address; its requests are tracked apart, so destroying
    // this one does not abort them.
    return std::make_unique<NetworkJanusHttpClient>(m_baseUrl, connectTimeout, receiveTimeout);
}

} // namespace vesk::janus

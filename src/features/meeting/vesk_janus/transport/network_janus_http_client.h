#pragma once

#include "janus_http_client.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

class QNetworkReply;

namespace vesk::janus {

// The gateway's HTTP client over QNetworkAccessManager, with a time-out to connect (until the
// request is sent) and a time-out to receive (the longest silence while the answer comes).
// In-flight requests are aborted when the client goes, so nothing waits for them forever.
class NetworkJanusHttpClient : public JanusHttpClient {
public:
    NetworkJanusHttpClient(
        QUrl baseUrl, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout);
    ~NetworkJanusHttpClient() override;

    QCoro::Task<QByteArray> postJson(QString path, QByteArray body) override;
    QCoro::Task<QByteArray> get(QString path, QUrlQuery query) override;
    std::unique_ptr<JanusHttpClient> derive(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) const override;

    QUrl baseUrl() const { return m_baseUrl; }

private:
    QUrl urlFor(const QString &path, const QUrlQuery &query = {}) const;
    QCoro::Task<QByteArray> exchange(QNetworkReply *reply, bool jsonErrorsAreAnswers);

    QUrl m_baseUrl;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_receiveTimeout;
    QNetworkAccessManager m_network;
    QSet<QNetworkReply *> m_inFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vesk::janus

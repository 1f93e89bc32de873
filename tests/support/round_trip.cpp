#include "round_trip.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace vesk::test {

bool httpRoundTrip(const QUrl &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // Any answer counts, an error status included; only silence or a broken connection does not.
    return reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace vesk::test

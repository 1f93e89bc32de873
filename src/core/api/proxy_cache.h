#pragma once

#include <QHash>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <chrono>

namespace vesk {

// The system's proxy settings, asked once per scheme, host and port a minute. Qt asks the system
// (libproxy) for every request and waits for its answer on the thread that sends, one request
// after another: a leave that sends a dozen requests at once blocked the UI thread for tens of
// milliseconds. The answer for one address does not change from one request to the next.
class CachingProxyFactory final : public QNetworkProxyFactory {
public:
    explicit CachingProxyFactory(std::chrono::milliseconds lifetime = std::chrono::minutes(1));

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query = QNetworkProxyQuery()) override;

    // How many times the system was asked (for tests).
    int systemQueries() const;

private:
    struct Entry {
        QList<QNetworkProxy> proxies;
        qint64 askedAtMs = 0;
    };

    const qint64 m_lifetimeMs;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_systemQueries = 0;
};

} // namespace vesk

/*
 * Answers proxy look-ups from a table kept under a mutex and asks the system when an entry is
 * missing or too old. Two threads missing the same address at once both ask, and the later insert
 * replaces the earlier.
 */
#include "core/api/proxy_cache.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace vesk {

namespace {

qint64 nowMs()
{
    // Monotonic time: changing the wall clock does not age or revive an entry.
    return QDeadlineTimer::current().deadline();
}

} // namespace

CachingProxyFactory::CachingProxyFactory(std::chrono::milliseconds lifetime) : m_lifetimeMs(lifetime.count()) { }

QList<QNetworkProxy> CachingProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(query.queryType()))
                            .arg(query.protocolTag(), query.peerHostName())
                            .arg(query.peerPort());
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(key);
        if (found != m_entries.cend() && nowMs() - found->askedAtMs < m_lifetimeMs)
            return found->proxies;
    }
    // Asked outside the lock: another thread's look-up for another address need not wait.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    const QMutexLocker lock(&m_mutex);
    ++m_systemQueries;
    // The table is emptied whole rather than trimmed, so it holds at most 257 entries.
    if (m_entries.size() > 256)
        m_entries.clear();
    m_entries.insert(key, Entry{proxies, nowMs()});
    return proxies;
}

int CachingProxyFactory::systemQueries() const
{
    const QMutexLocker lock(&m_mutex);
    return m_systemQueries;
}

} // namespace vesk

// What repairs a call: the full reconnection when the gateway session is lost, the rebuilt
// connection when ICE fails, and the renewed join token and TURN credentials.

#include "janus_videoroom_call.h"

#include "core/state/lifetime_guard.h"

#include "media/vesk_webrtc/webrtc_error.h"
#include "transport/janus_error.h"

#include <QCoro/QCoroTimer>

namespace vesk::janus {

void JanusVideoroomCall::setReconnectDelays(std::chrono::milliseconds first, std::chrono::milliseconds ceiling)
{
    m_firstReconnectDelay = first;
    m_reconnectCeiling = ceiling;
}

QCoro::Task<> JanusVideoroomCall::reconnect()
{
    if (m_reconnecting || m_left)
        co_return;
    const LifetimeGuard guard(this);
    m_reconnecting = true;
    setPhase(JanusCallPhase::reconnecting);
    m_keepAlive.stop();
    disconnect(m_eventSubscription);
    m_eventSubscription = {};
    m_publisherHandle.reset();
    if (const std::optional<qint64> old = std::exchange(m_sessionId, std::nullopt); old && m_transport)
        co_await m_transport->destroySession(*old);
    if (!guard.alive())
        co_return;

    // The remote feeds stay known (displays, screen flags, order): they are subscribed again.
    closeSubscriptions();

    std::chrono::milliseconds delay = m_firstReconnectDelay;
    m_reconnectDelay = std::chrono::milliseconds(0);
    for (int attempt = 1; !m_left; ++attempt) {
        try {
            if (const std::optional<qint64> failed = std::exchange(m_sessionId, std::nullopt); failed && m_transport) {
                // What a failed attempt left behind.
                m_keepAlive.stop();
                disconnect(m_eventSubscription);
                m_eventSubscription = {};
                m_publisherHandle.reset();
                co_await m_transport->destroySession(*failed);
                if (!guard.alive())
                    co_return;
            }
            if (!m_transport)
                throw JanusStateError(QStringLiteral("no transport"));
            co_await establishSignalling();
            if (!guard.alive())
                co_return;
            if (m_left)
                break;
            co_await publishLocalMedia(true);
            if (!guard.alive())
                co_return;
            const QList<qint64> feeds = m_publisherOrder;
            for (qint64 feed : feeds) {
                // Gone meanwhile: its departure or the new join's list removed it.
                if (!m_publisherDisplays.contains(feed) || m_left)
                    continue;
                m_videoTrackCounts.insert(feed, 0);
                co_await subscribeRemote(feed, m_publisherDisplays.value(feed));
                if (!guard.alive())
                    co_return;
            }
            if (m_left)
                co_return;
            m_reconnecting = false;
            m_reconnectDelay = std::chrono::milliseconds(0);
            setPhase(JanusCallPhase::connected);
            qCInfo(lcVideoroomCall).noquote()
                << QStringLiteral("Reconnexion signaling reussie (tentative %1)").arg(attempt);
            co_return;
        } catch (const std::exception &failure) {
            if (!guard.alive())
                co_return;
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Reconnexion tentative %1 echouee : %2").arg(attempt).arg(describeFailure(failure));
        }
        if (m_left)
            break;
        m_reconnectDelay = delay;
        co_await QCoro::sleepFor(delay);
        if (!guard.alive())
            co_return;
        delay = std::min(delay * 2, m_reconnectCeiling);
    }
    m_reconnecting = false;
    m_reconnectDelay = std::chrono::milliseconds(0);
}

QCoro::Task<> JanusVideoroomCall::restartPublisherIce()
{
    if (!m_sessionId || !m_publisherHandle || !m_publisherConnection || m_left || m_rebuildingPublisher)
        co_return;
    const LifetimeGuard guard(this);
    m_rebuildingPublisher = true;
    const qint64 session = *m_sessionId;
    const qint64 old = *m_publisherHandle;
    const std::optional<qint64> oldFeed = m_ownFeedId;
    // The old feed may still be listed to the new handle: it is ours, never a participant.
    if (oldFeed)
        m_retiredFeeds.insert(*oldFeed);
    const auto stillOurs = [this, session] { return !m_left && m_sessionId == session; };
    std::chrono::milliseconds delay = m_firstReconnectDelay;
    for (int attempt = 1;; ++attempt) {
        // A new connection cannot take the old one's place on the same handle (the gateway keeps
        // its DTLS session): attach a new handle, publish on it, and only then let the old go.
        std::optional<QString> failed;
        try {
            co_await attachPublisher(session);
            if (!guard.alive())
                co_return;
            if (!stillOurs())
                break;
            co_await publishOnNewConnection(m_localStream && m_localStream->hasVideo());
            if (!guard.alive())
                co_return;
        } catch (const std::exception &failure) {
            if (!guard.alive())
                co_return;
            failed = describeFailure(failure);
        }
        if (!stillOurs())
            break; // a full reconnection (or the leave) took over
        if (!failed) {
            try {
                co_await m_transport->detachPlugin(session, old, m_joinToken);
            } catch (const std::exception &) {
            }
            if (!guard.alive())
                co_return;
            break;
        }
        qCWarning(lcVideoroomCall).noquote()
            << QStringLiteral("Redemarrage ICE publisher echoue (tentative %1) : %2").arg(attempt).arg(*failed);
        // The attempt's own handle goes; the old one stays the publisher until one succeeds.
        if (m_publisherHandle && *m_publisherHandle != old) {
            const qint64 attempted = *m_publisherHandle;
            if (m_ownFeedId && m_ownFeedId != oldFeed)
                m_retiredFeeds.insert(*m_ownFeedId);
            m_publisherHandle = old;
            m_ownFeedId = oldFeed;
            try {
                co_await m_transport->detachPlugin(session, attempted, m_joinToken);
            } catch (const std::exception &) {
            }
            if (!guard.alive())
                co_return;
        }
        if (!stillOurs())
            break;
        co_await QCoro::sleepFor(delay);
        if (!guard.alive())
            co_return;
        if (!stillOurs())
            break;
        delay = std::min(delay * 2, m_reconnectCeiling);
    }
    m_rebuildingPublisher = false;
}

QCoro::Task<> JanusVideoroomCall::restartSubscriberIce(qint64 feed)
{
    if (!m_sessionId || !m_subscriberHandles.contains(feed) || m_left || m_rebuildingFeeds.contains(feed))
        co_return;
    const LifetimeGuard guard(this);
    m_rebuildingFeeds.insert(feed);
    const qint64 session = *m_sessionId;
    // Only the gateway says that a participant left (its departure, or a refused subscription):
    // until then a failed rebuild is tried again.
    const auto worthIt
        = [this, session, feed] { return !m_left && m_sessionId == session && m_publisherDisplays.contains(feed); };
    std::chrono::milliseconds delay = m_firstReconnectDelay;
    for (int attempt = 1; worthIt(); ++attempt) {
        try {
            co_await resubscribe(feed);
            if (!guard.alive())
                co_return;
            break;
        } catch (const std::exception &failure) {
            if (!guard.alive())
                co_return;
            qCWarning(lcVideoroomCall).noquote() << QStringLiteral("Redemarrage ICE abonnement (feed=%1) echoue : %2")
                                                        .arg(feed)
                                                        .arg(describeFailure(failure));
        }
        if (!worthIt())
            break;
        co_await QCoro::sleepFor(delay);
        if (!guard.alive())
            co_return;
        delay = std::min(delay * 2, m_reconnectCeiling);
    }
    m_rebuildingFeeds.remove(feed);
}

void JanusVideoroomCall::updateJoinToken(const QString &token)
{
    m_joinToken = token;
    if (m_transport)
        m_transport->setToken(token);
}

void JanusVideoroomCall::updateTurnCredentials(
    const QStringList &urls, const QString &username, const QString &credential)
{
    m_config.turnUrls = urls;
    m_config.username = username;
    m_config.credential = credential;
    qCInfo(lcVideoroomCall).noquote()
        << QStringLiteral("TURN credentials renewed for the connections to come (%1 addresses)").arg(urls.size());
}

} // namespace vesk::janus

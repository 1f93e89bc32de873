// The remote side of the video-room call: publisher lists, one subscription per remote feed,
// the gateway's offers, received tracks and the simulcast layer that is relayed.

#include "janus_videoroom_call.h"

#include "core/state/lifetime_guard.h"

#include "publisher_entry.h"
#include "transport/janus_error.h"

#include <QJsonArray>

namespace vesk::janus {

// Handles one entry of a publisher list. It can be called repeatedly for the same feed: the first
// time starts a subscription, later entries only add the streams not yet subscribed to.
void JanusVideoroomCall::processPublisher(const QJsonObject &entry)
{
    const PublisherEntry publisher = PublisherEntry::parse(entry);
    const qint64 feed = publisher.feed;
    // Our own camera and screen come back in the lists of our other handle: never receive them.
    // A feed under our own display is ours too (one left behind by an earlier session of ours).
    if (isOwnFeed(feed) || !m_receivesOthers || publisher.display == m_config.display)
        return;
    m_screenPublishers.insert(feed, publisher.isScreenPublisher);
    for (auto it = publisher.descriptions.cbegin(); it != publisher.descriptions.cend(); ++it)
        m_streamDescriptions.insert(it.key(), it.value());
    // The order list takes a feed once, at its first announcement, while the display name is
    // overwritten each time.
    if (!m_publisherDisplays.contains(feed))
        m_publisherOrder << feed;
    m_publisherDisplays.insert(feed, publisher.display);
    // Someone who already spoke when we joined is announced by the list alone. A screen's
    // publisher has no voice of its own.
    if (publisher.talking && !publisher.isScreenPublisher && m_streamsOpen)
        emit talking(JanusTalking{publisher.display, *publisher.talking});

    // One subscription per feed, also when a feed is announced again while its attach is still
    // under way.
    if (!m_subscriberHandles.contains(feed) && !m_subscribing.contains(feed)) {
        // These records must be in place before the subscription starts, because the coroutine
        // runs at once up to its first suspension and handleTrack later reads the flags and the
        // track count.
        m_screenFlags.insert(feed, publisher.screenFlags);
        m_videoTrackCounts.insert(feed, 0);
        m_streamCounts.insert(feed, publisher.streamCount);
        // All announced mids count as subscribed from now on, since joining with the feed alone
        // asks for every stream it has.
        m_subscribedMids.insert(feed, publisher.mids);
        qCDebug(lcVideoroomCall).noquote() << QStringLiteral("feed %1 published: subscribing").arg(feed);
        subscribeInBackground(feed, publisher.display);
        return;
    }
    QStringList newMids;
    const QStringList subscribed = m_subscribedMids.value(feed);
    // With "0" and "1" subscribed, an entry listing "0", "1" and "2" leaves only "2". A mid
    // repeated within the entry is taken once.
    for (const QString &mid : publisher.mids)
        if (!subscribed.contains(mid) && !newMids.contains(mid))
            newMids << mid;
    if (newMids.isEmpty()) {
        // No new mid but another count, for example two streams where there were three: nothing
        // has to be requested, yet the screen flags must match the new list.
        if (publisher.streamCount != m_streamCounts.value(feed)) {
            m_screenFlags.insert(feed, publisher.screenFlags);
            m_streamCounts.insert(feed, publisher.streamCount);
        }
        return;
    }
    // Marked before the request is sent, so that the same entry arriving again meanwhile does not
    // ask for these streams twice.
    m_subscribedMids[feed] << newMids;
    subscribeToNewStreams(feed, newMids, publisher.screenFlags, publisher.streamCount);
}

// processPublisher does not await this, so a failure has no caller to reach and is logged here
// instead.
QCoro::Task<> JanusVideoroomCall::subscribeInBackground(qint64 feed, QString display)
{
    const LifetimeGuard guard(this);
    try {
        co_await subscribeRemote(feed, display);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("Subscription to feed %1 failed : %2").arg(feed).arg(describeFailure(failure));
    }
}

// Attaches a handle, creates the connection, joins as subscriber and answers the offer if the
// reply holds one. It does nothing for a feed that already has a handle or is getting one.
QCoro::Task<> JanusVideoroomCall::subscribeRemote(qint64 feed, QString display)
{
    if (!m_sessionId || !m_transport || m_subscriberHandles.contains(feed) || m_subscribing.contains(feed))
        co_return;
    const LifetimeGuard guard(this);
    const qint64 session = *m_sessionId;
    // removeFeed raises this number, which shows a departure even if the feed is back by the time
    // the handle arrives. Taken as 0 here and found as 1 later, it means this attempt is outdated.
    const quint64 epoch = m_feedEpochs.value(feed);
    QPointer<JanusTransport> transport = m_transport;
    // Covers the time until the handle is stored, when m_subscriberHandles does not show the feed
    // yet. Without it a second announcement would attach a second handle.
    m_subscribing.insert(feed);
    qint64 handle = 0;
    try {
        handle = co_await transport->attachPlugin(session, QString::fromLatin1(plugin), m_joinToken);
    } catch (...) {
        // Released on failure too, or the feed would count as under way for good and a later
        // announcement could not start over.
        if (guard.alive())
            m_subscribing.remove(feed);
        throw;
    }
    if (!guard.alive())
        co_return;
    m_subscribing.remove(feed);
    if (m_left || m_sessionId != session || m_feedEpochs.value(feed) != epoch) {
        // The call left, the session changed or the feed left while the handle was made.
        if (transport && m_sessionId == session) {
            try {
                co_await transport->detachPlugin(session, handle, m_joinToken);
            } catch (const std::exception &) {
            }
        }
        co_return;
    }
    // The two maps mirror each other, feed to handle and handle to feed, and have to be changed
    // together.
    m_subscriberHandles.insert(feed, handle);
    m_handleFeeds.insert(handle, feed);
    m_subscriptionOrder << feed;

    // Has to exist before the join is sent, because the negotiation looks the connection up by
    // feed and gives up when there is none.
    m_subscriberConnections.insert(feed, createSubscriberConnection(feed, handle, display));

    const QJsonObject joinRequest{{QStringLiteral("request"), QStringLiteral("join")},
        {QStringLiteral("ptype"), QStringLiteral("subscriber")}, {QStringLiteral("room"), m_config.room},
        {QStringLiteral("feed"), feed}};
    const QJsonObject reply = co_await sendOn(handle, joinRequest);
    if (!guard.alive())
        co_return;
    if (reply.value(QLatin1String("jsep")).isObject())
        co_await completeSubscriberNegotiation(handle, reply.value(QLatin1String("jsep")).toObject());
}

// Builds the connection and wires its signals; storing it in m_subscriberConnections is left to
// the caller. The handle is captured by value, so candidates of this connection keep going to the
// handle it was made for, even after resubscribe has moved the feed to another.
webrtc::PeerConnection *JanusVideoroomCall::createSubscriberConnection(
    qint64 feed, qint64 handle, const QString &display)
{
    webrtc::PeerConnection *connection = createConnection();
    watchMediaFailure(connection);
    connect(connection, &webrtc::PeerConnection::iceCandidate, this,
        [this, handle](const webrtc::IceCandidate &candidate) { handleLocalCandidate(handle, candidate); });
    connect(connection, &webrtc::PeerConnection::iceConnectionStateChanged, this,
        [this, feed, connection](webrtc::IceConnectionState state) {
            qCDebug(lcVideoroomCall).noquote()
                << QStringLiteral("[WEBRTC] subscriber %1 ICE: %2").arg(feed).arg(webrtc::stateName(state));
            // A connection that was replaced or removed is no longer the one in the map, so its
            // late failure does not restart ICE on its successor.
            if (state == webrtc::IceConnectionState::failed && m_subscriberConnections.value(feed) == connection)
                restartSubscriberIce(feed);
        });
    connect(
        connection, &webrtc::PeerConnection::connectionStateChanged, this, [feed](webrtc::PeerConnectionState state) {
            qCDebug(lcVideoroomCall).noquote()
                << QStringLiteral("[WEBRTC] subscriber %1 CONNECTION: %2").arg(feed).arg(webrtc::stateName(state));
        });
    connect(connection, &webrtc::PeerConnection::signalingStateChanged, this, [feed](webrtc::SignalingState state) {
        qCDebug(lcVideoroomCall).noquote()
            << QStringLiteral("[WEBRTC] subscriber %1 SIGNALING: %2").arg(feed).arg(webrtc::stateName(state));
    });
    connect(
        connection, &webrtc::PeerConnection::iceGatheringStateChanged, this, [feed](webrtc::IceGatheringState state) {
            qCDebug(lcVideoroomCall).noquote()
                << QStringLiteral("[WEBRTC] subscriber %1 ICE gathering: %2").arg(feed).arg(webrtc::stateName(state));
        });
    connect(connection, &webrtc::PeerConnection::trackReceived, this,
        [this, feed, display](const webrtc::TrackEvent &event) { handleTrack(feed, display, event); });
    return connection;
}

// Answers the gateway's offer: remote description, answer, local description, then a "start"
// request carrying the answer. One offer is answered per handle until the handle is taken out of
// m_negotiatedHandles, as subscribeToNewStreams does before asking for more.
QCoro::Task<> JanusVideoroomCall::completeSubscriberNegotiation(qint64 handle, QJsonObject offer)
{
    if (m_negotiatedHandles.contains(handle))
        co_return; // that offer was answered
    // Entered before the first suspension, so a second delivery of the offer during the
    // negotiation is turned away as well.
    m_negotiatedHandles.insert(handle);
    if (!m_handleFeeds.contains(handle))
        co_return;
    const qint64 feed = m_handleFeeds.value(handle);
    QPointer<webrtc::PeerConnection> connection = m_subscriberConnections.value(feed);
    if (!connection)
        co_return;
    const LifetimeGuard guard(this);
    const webrtc::SessionDescription remote{
        offer.value(QLatin1String("type")).toString(), offer.value(QLatin1String("sdp")).toString()};
    co_await connection->setRemoteDescription(remote);
    // The feed can be removed during any of these waits, which closes and deletes its connection.
    // Both the call and the connection are therefore checked after each step.
    if (!guard.alive() || !connection)
        co_return;
    const webrtc::SessionDescription answer = co_await connection->createAnswer();
    if (!guard.alive() || !connection)
        co_return;
    co_await connection->setLocalDescription(answer);
    if (!guard.alive() || !connection)
        co_return;
    const QJsonObject start{
        {QStringLiteral("request"), QStringLiteral("start")}, {QStringLiteral("room"), m_config.room}};
    co_await sendOn(handle, start, jsepOf(answer));
    if (!guard.alive())
        co_return;
    // 2 is the top of the range setPreferredSubstream allows. Only a lower choice is sent, and
    // only after the start request, once the subscription is negotiated.
    if (m_preferredSubstream != 2)
        co_await askForLayer(handle);
}

// Finds or makes the stream a received track belongs to, decides whether it is a screen, and
// records and announces the result. It runs once for each track, so a feed with camera and
// microphone passes here twice.
void JanusVideoroomCall::handleTrack(qint64 feed, const QString &display, const webrtc::TrackEvent &event)
{
    webrtc::MediaStreamTrack *track = event.track;
    if (!track)
        return;
    webrtc::MediaStream *stream = event.streams.isEmpty() ? nullptr : event.streams.first().data();
    if (!stream) {
        // Tracks that name no stream share one stream per feed, so a feed's camera and
        // microphone stay together.
        QPointer<webrtc::MediaStream> &shared = m_feedStreams[feed];
        // Created on the first such track, and again if the earlier stream has been destroyed,
        // since the QPointer is then null.
        if (!shared)
            shared = new webrtc::MediaStream(QStringLiteral("janus-feed-%1").arg(feed), track->parent());
        shared->addTrack(track, false);
        stream = shared;
    }
    const bool isVideo = track->isVideo();
    const bool screenByPublisher = m_screenPublishers.value(feed, false);
    bool screenByPosition = false;
    if (isVideo) {
        // Counts the video tracks of this feed since the last reset. With flags {false, true} the
        // first track has position 0 and is a camera, the second has position 1 and is a screen. A
        // position past the end of the list counts as no screen.
        const int position = m_videoTrackCounts.value(feed, 0);
        m_videoTrackCounts.insert(feed, position + 1);
        const QList<bool> flags = m_screenFlags.value(feed);
        screenByPosition = position < flags.size() && flags.at(position);
    }
    const bool screenByMid
        = !event.mid.isEmpty() && m_streamDescriptions.value(event.mid).contains(QLatin1String("screen"));
    // Any one of the three signs is enough: the publisher as a whole, the position among its video
    // tracks, or the description of the mid.
    const JanusRemoteStream remote{
        feed, display, stream, isVideo, screenByPublisher || screenByPosition || screenByMid};
    m_remoteStreams.insert(feed, remote);
    // The stream is recorded above in either case; only the signal depends on streams being open.
    if (m_streamsOpen)
        emit remoteStream(remote);
}

// Three cases: an attach still under way needs just the new flags, a feed without handle or
// session goes through subscribeAgain, and a live subscription is extended on its own handle.
// Failures are logged here, since processPublisher does not await this either.
QCoro::Task<> JanusVideoroomCall::subscribeToNewStreams(
    qint64 feed, QStringList mids, QList<bool> flags, int streamCount)
{
    if (m_left)
        co_return;
    const LifetimeGuard guard(this);
    try {
        if (m_subscribing.contains(feed)) {
            // The join still to come asks for every stream the feed has.
            m_screenFlags.insert(feed, flags);
            m_streamCounts.insert(feed, streamCount);
            co_return;
        }
        if (!m_subscriberHandles.contains(feed) || !m_sessionId) {
            co_await subscribeAgain(
                feed, m_publisherDisplays.value(feed, QStringLiteral("unknown")), flags, streamCount);
            co_return;
        }
        m_screenFlags.insert(feed, flags);
        m_streamCounts.insert(feed, streamCount);
        const qint64 handle = m_subscriberHandles.value(feed);
        // The new streams bring a new offer on the same handle. Were the handle still listed,
        // completeSubscriberNegotiation would drop that offer as already answered.
        m_negotiatedHandles.remove(handle);
        QJsonArray streams;
        for (const QString &mid : mids)
            streams.append(QJsonObject{{QStringLiteral("feed"), feed}, {QStringLiteral("mid"), mid}});
        const QJsonObject subscribe{
            {QStringLiteral("request"), QStringLiteral("subscribe")}, {QStringLiteral("streams"), streams}};
        co_await sendOn(handle, subscribe);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCWarning(lcVideoroomCall).noquote()
                << QStringLiteral("New streams of feed %1 not received : %2").arg(feed).arg(describeFailure(failure));
    }
}

// Drops whatever is left of the subscription and starts a new one. removeFeed erases the
// participant's records as well, so the screen mark and the place in the order are read first and
// written back afterwards.
QCoro::Task<> JanusVideoroomCall::subscribeAgain(qint64 feed, QString display, QList<bool> flags, int streamCount)
{
    if (m_left)
        co_return;
    const LifetimeGuard guard(this);
    // Only the subscription goes: the participant stays known as it was.
    const bool screenPublisher = m_screenPublishers.value(feed);
    const qsizetype position = m_publisherOrder.indexOf(feed);
    // Passing false keeps remoteGone from being emitted for someone who has not left.
    co_await removeFeed(feed, false);
    if (!guard.alive() || m_left)
        co_return;
    m_publisherDisplays.insert(feed, display);
    m_screenPublishers.insert(feed, screenPublisher);
    // In the order 7, 8, 9, feed 8 has position 1 and returns between 7 and 9. The minimum matters
    // when others left during the wait: with an empty list the position becomes 0 instead of lying
    // past the end.
    if (position >= 0 && !m_publisherOrder.contains(feed))
        m_publisherOrder.insert(std::min(position, m_publisherOrder.size()), feed);
    m_screenFlags.insert(feed, flags);
    m_videoTrackCounts.insert(feed, 0);
    m_streamCounts.insert(feed, streamCount);
    co_await subscribeRemote(feed, display);
}

// Clears the records of what the feed publishes. Handles, connection and subscription order are
// left to removeFeed, and the epoch must survive, because attaches still pending compare against
// it.
void JanusVideoroomCall::forgetFeed(qint64 feed)
{
    m_remoteStreams.remove(feed);
    m_publisherDisplays.remove(feed);
    m_publisherOrder.removeAll(feed);
    m_screenFlags.remove(feed);
    m_videoTrackCounts.remove(feed);
    m_streamCounts.remove(feed);
    m_subscribedMids.remove(feed);
    m_screenPublishers.remove(feed);
    m_feedStreams.remove(feed);
}

// Rebuilds a subscription that exists, on a new handle and connection. The new handle is attached
// before the old one is given up, so a failed attach throws and leaves the old subscription as it
// was.
QCoro::Task<> JanusVideoroomCall::resubscribe(qint64 feed)
{
    if (!m_sessionId || !m_transport || !m_subscriberHandles.contains(feed))
        throw JanusStateError(QStringLiteral("no subscription to rebuild"));
    const LifetimeGuard guard(this);
    const qint64 session = *m_sessionId;
    const quint64 epoch = m_feedEpochs.value(feed);
    const QString display = m_publisherDisplays.value(feed, QStringLiteral("unknown"));
    QPointer<JanusTransport> transport = m_transport;
    const qint64 handle = co_await transport->attachPlugin(session, QString::fromLatin1(plugin), m_joinToken);
    if (!guard.alive())
        co_return;
    // The same test as in subscribeRemote, with one addition: the feed must still have a handle to
    // replace.
    if (m_left || m_sessionId != session || m_feedEpochs.value(feed) != epoch || !m_subscriberHandles.contains(feed)) {
        // The feed or the session went while the handle was made.
        if (transport && m_sessionId == session) {
            try {
                co_await transport->detachPlugin(session, handle, m_joinToken);
            } catch (const std::exception &) {
            }
        }
        co_return;
    }
    // Switch: the feed is received on the new handle and connection from here on; its
    // participant stays as it is (nothing is emitted on `remoteGone`).
    const qint64 old = m_subscriberHandles.value(feed);
    m_subscriberHandles.insert(feed, handle);
    // With the reverse entry gone, a late offer on the old handle no longer leads to this feed.
    m_handleFeeds.remove(old);
    m_negotiatedHandles.remove(old);
    m_handleFeeds.insert(handle, feed);
    // The new connection delivers its tracks from the start. Without the reset a single camera
    // would be counted at position 1 and matched with the wrong screen flag.
    m_videoTrackCounts.insert(feed, 0);
    // Taken out of the map before it is closed, so state changes caused by closing are not treated
    // as those of the current connection.
    if (const QPointer<webrtc::PeerConnection> previous = m_subscriberConnections.take(feed)) {
        previous->close();
        previous->deleteLater();
    }
    m_subscriberConnections.insert(feed, createSubscriberConnection(feed, handle, display));
    try {
        co_await transport->detachPlugin(session, old, m_joinToken);
    } catch (const std::exception &) {
    }
    // During the detach the feed may have been removed or rebuilt once more. A handle other than
    // ours means a newer attempt has taken over, and this one stops.
    if (!guard.alive() || m_left || m_subscriberHandles.value(feed) != handle)
        co_return;
    const QJsonObject joinRequest{{QStringLiteral("request"), QStringLiteral("join")},
        {QStringLiteral("ptype"), QStringLiteral("subscriber")}, {QStringLiteral("room"), m_config.room},
        {QStringLiteral("feed"), feed}};
    const QJsonObject reply = co_await sendOn(handle, joinRequest);
    if (!guard.alive())
        co_return;
    if (reply.value(QLatin1String("jsep")).isObject())
        co_await completeSubscriberNegotiation(handle, reply.value(QLatin1String("jsep")).toObject());
}

// Ends the subscription and forgets the feed. The local state is cleared before the detach is
// awaited, so a feed announced again in that time is treated as new. The announce flag decides
// whether remoteGone may be emitted.
QCoro::Task<> JanusVideoroomCall::removeFeed(qint64 feed, bool announce)
{
    const LifetimeGuard guard(this);
    // Raised first, so that an attach now waiting in subscribeRemote or resubscribe finds its
    // number outdated.
    m_feedEpochs[feed] += 1;
    if (const QPointer<webrtc::PeerConnection> connection = m_subscriberConnections.take(feed)) {
        connection->close();
        connection->deleteLater();
    }
    forgetFeed(feed);
    m_subscriptionOrder.removeAll(feed);
    if (m_subscriberHandles.contains(feed)) {
        const qint64 handle = m_subscriberHandles.take(feed);
        m_handleFeeds.remove(handle);
        m_negotiatedHandles.remove(handle);
        // Without a session there is nothing to detach from, and the local cleanup alone is
        // enough. A failed detach does not keep the departure from being announced.
        if (m_sessionId && m_transport) {
            try {
                co_await m_transport->detachPlugin(*m_sessionId, handle, m_joinToken);
            } catch (const std::exception &) {
            }
            if (!guard.alive())
                co_return;
        }
    }
    // Our own replaced publisher leaving is no participant's departure.
    if (announce && m_streamsOpen && !m_retiredFeeds.contains(feed))
        emit remoteGone(feed);
}

// Expects a complete list of those present: each known feed not in it is removed, so an empty list
// removes them all. The list is read to its end before the first removal, which is why one
// unreadable entry leaves everything unchanged.
QCoro::Task<> JanusVideoroomCall::dropFeedsMissingFrom(QJsonArray publishers)
{
    const LifetimeGuard guard(this);
    QSet<qint64> present;
    for (const QJsonValue &entry : std::as_const(publishers)) {
        const QJsonValue id = entry.toObject().value(QLatin1String("id"));
        if (!id.isDouble())
            co_return; // a list we cannot read whole removes nobody
        present.insert(id.toInteger(qint64(id.toDouble())));
    }
    // A copy, because removeFeed changes m_publisherOrder while the loop runs.
    const QList<qint64> known = m_publisherOrder;
    for (qint64 feed : known) {
        // The second test skips a feed that went away while an earlier removal was waiting.
        if (present.contains(feed) || !m_publisherDisplays.contains(feed))
            continue;
        co_await removeFeed(feed);
        if (!guard.alive())
            co_return;
    }
}

QCoro::Task<> JanusVideoroomCall::setPreferredSubstream(int layer)
{
    // Values outside the range are pulled to its ends: 5 becomes 2 and -1 becomes 0. Asking for 5
    // when 2 is set therefore changes nothing and sends nothing.
    const int clamped = std::clamp(layer, 0, 2);
    if (clamped == m_preferredSubstream)
        co_return;
    // Kept even without a session; subscriptions negotiated later read it in
    // completeSubscriberNegotiation.
    m_preferredSubstream = clamped;
    if (!m_sessionId)
        co_return;
    const LifetimeGuard guard(this);
    // Copied because subscriptions can come and go during the waits below. For the same reason
    // each feed is checked for a handle just before it is used.
    const QList<qint64> feeds = m_subscriptionOrder;
    for (qint64 feed : feeds) {
        if (!m_subscriberHandles.contains(feed))
            continue;
        co_await askForLayer(m_subscriberHandles.value(feed));
        if (!guard.alive())
            co_return;
    }
}

// Sends the wanted layer on one handle. A failure is only logged, so one refused request neither
// stops the loop in setPreferredSubstream nor spoils a finished negotiation.
QCoro::Task<> JanusVideoroomCall::askForLayer(qint64 handle)
{
    const LifetimeGuard guard(this);
    try {
        const QJsonObject configure{{QStringLiteral("request"), QStringLiteral("configure")},
            {QStringLiteral("substream"), m_preferredSubstream}};
        co_await sendOn(handle, configure);
    } catch (const std::exception &failure) {
        if (guard.alive())
            qCDebug(lcVideoroomCall).noquote() << QStringLiteral("Choix de couche simulcast ignore (handle=%1) : %2")
                                                      .arg(handle)
                                                      .arg(describeFailure(failure));
    }
}

} // namespace vesk::janus

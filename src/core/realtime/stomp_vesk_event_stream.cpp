/*
 * Keeps one STOMP link alive and turns what arrives on it into Qt signals. `connect` creates a
 * client once an address and an open session exist; a lost link goes through `onLinkLost` to the
 * back-off timer, which calls `connect` again, while a refused one first renews the token. The
 * watched channel, the followed call and the media flags are kept apart from the client, so
 * `onConnected` can restore them on each new link. `m_client` marks the current client, and
 * reports from another one are ignored. Signals can re-enter this object, which is why some checks
 * are repeated after an emit.
 */
#include "core/realtime/stomp_vesk_event_stream.h"

#include "core/api/json_read.h"
#include "core/auth/session.h"
#include "core/auth/token_refresher.h"
#include "core/platform/ui_thread.h"
#include "core/realtime/sockjs_framing.h"
#include "core/realtime/stomp_client.h"
#include "core/state/lifetime_guard.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

namespace vesk {

namespace {

constexpr int kLongestDelayInUnits = 30;

const QByteArray kEmptyObject = QByteArrayLiteral("{}");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString channelTopic(const QString &channelId)
{
    return QStringLiteral("/topic/channel.") + channelId;
}

} // namespace

StompVeskEventStream::StompVeskEventStream(
    AppConfig config, TokenRefresher *refresher, Session *session, RealtimeTimings timings, QObject *parent)
    : VeskEventStream(parent),
      m_config(std::move(config)),
      m_refresher(refresher),
      m_session(session),
      m_timings(timings)
{
    // One timeout makes one attempt; a further one happens only if that attempt fails and
    // `planReconnection` starts the timer again.
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { connect(); });
}

StompVeskEventStream::~StompVeskEventStream()
{
    m_disposed = true;
    releaseClient();
}

std::optional<QUrl> StompVeskEventStream::endpoint() const
{
    // `m_session` is a QPointer, so it reads as null once the session has been destroyed.
    const std::optional<QString> address = m_config.realtimeUrl();
    if (!address || !m_session || !m_session->isOpen())
        return std::nullopt;
    return QUrl(*address);
}

bool StompVeskEventStream::peutEmettre() const
{
    return !m_disposed && m_client && m_client->isConnected();
}

void StompVeskEventStream::connect()
{
    VESK_ASSERT_UI_THREAD();
    // A client exists from the start of an attempt, not just once connected, so calling this again
    // during an attempt does nothing.
    if (m_disposed || m_client)
        return;
    // A flag and not a count: several calls while held become one attempt at the release.
    if (m_connectionHeld) {
        m_connectPending = true;
        return;
    }
    const std::optional<QUrl> address = endpoint();
    if (!address) {
        // No address, no token or an expired one: renewing is the only way forward.
        refreshThenRetry();
        return;
    }
    // `endpoint` has just found the session open, so the token is dereferenced without another
    // test.
    const QString rawToken = m_session->token()->raw;

    // Set when an attempt starts, not when CONNECTED arrives, so a retry after a failed first
    // attempt also emits `reprises`. The signal goes out before the new client exists.
    if (m_connectedBefore) {
        emit reprises();
        // A listener may have started an attempt or ended everything meanwhile.
        if (m_disposed || m_client)
            return;
    }
    m_connectedBefore = true;

    StompClientSettings settings;
    settings.url = sockjs::websocketUrl(*address, *QRandomGenerator::global()).value_or(QUrl());
    // The token is read anew for each attempt, so a client created after a renewal carries the
    // renewed one, both in the handshake and in CONNECT.
    const QByteArray bearer = "Bearer " + rawToken.toUtf8();
    settings.connectHeaders = {{"Authorization", bearer}};
    settings.handshakeHeaders = {{"Authorization", bearer}};
    settings.heartBeat = m_timings.heartBeat;
    settings.connectTimeout = m_timings.connectTimeout.value_or(m_config.connectTimeout());

    auto *client = new StompClient(settings, this);
    // Reports of a client that is no longer ours (released after a refusal, or at dispose) are
    // dropped here, so they can neither forget a newer client nor plan a second reconnection.
    QObject::connect(client, &StompClient::connected, this, [this, client] { onConnected(client); });
    QObject::connect(client, &StompClient::errorFrame, this,
        [this, client](const StompFrame &frame) { onErrorFrame(client, frame.header("message"), frame.body); });
    QObject::connect(client, &StompClient::closed, this, [this, client] {
        if (client != m_client)
            return;
        qInfo().noquote() << "[STOMP] DISCONNECTED";
        onLinkLost(client);
    });
    QObject::connect(client, &StompClient::failed, this, [this, client](const QString &error) {
        if (client != m_client)
            return;
        qInfo().noquote() << QStringLiteral("[STOMP] ERROR: ") + error;
        onLinkLost(client);
    });
    // Set before activation, because the handlers above compare their client with `m_client` and
    // would drop its reports otherwise.
    m_client = client;
    client->activate();
}

void StompVeskEventStream::onConnected(StompClient *client)
{
    if (client != m_client || m_disposed)
        return;
    qInfo().noquote() << "[STOMP] CONNECTED";
    // The service accepted the token, so the next refusal may again be followed by an immediate
    // retry.
    m_renewalsSinceConnected = 0;
    announce(false);
    // A listener of `coupures` may have disconnected or disposed the stream during the call above.
    if (client != m_client || m_disposed)
        return;

    // The ids of these queues are not kept: unlike the channel and call topics they don't change
    // during a link, and they end with the client.
    for (const char *queue : {"/user/queue/conversations", "/user/queue/calls", "/user/queue/scheduled"})
        subscribe(QLatin1String(queue), Handling::event);
    subscribeChannel();
    subscribeCall();
    // The complete merged flags are sent again on a new link, including those declared while it
    // was down, but only if they belong to the call now followed.
    if (m_followedCall && m_followedCall->callId == m_mediaCallId && !m_mediaState.isEmpty()) {
        sendFrame(QStringLiteral("/app/calls/%1/media-state").arg(m_mediaCallId),
            compact(QJsonObject{{QStringLiteral("mediaState"), m_mediaState}}));
    }
    // Emitted last, so listeners that send in response find the subscriptions already requested.
    emit connectee();
}

void StompVeskEventStream::onErrorFrame(StompClient *client, const QByteArray &message, const QByteArray &body)
{
    if (client != m_client || m_disposed)
        return;
    qInfo().noquote() << QStringLiteral("[STOMP] ERROR: ") + QString::fromUtf8(message.left(200));
    if (!isRefusal(message, body))
        return; // the server closes the socket next, which plans the reconnection
    // Must come before the renewal: it clears `m_client`, without which the `connect` that follows
    // would return at once, and it makes the old client's later reports ignored.
    releaseClient();
    refreshThenRetry();
}

// A missing or expired token makes any error a refusal, whatever its text. Otherwise the header
// and body are searched together in lower case, so "Access Denied" in either one matches "access
// denied".
bool StompVeskEventStream::isRefusal(const QByteArray &message, const QByteArray &body) const
{
    const std::optional<AccessToken> token = m_session ? m_session->token() : std::nullopt;
    if (!token || token->isExpired())
        return true;
    const QString text = QString::fromUtf8(message + ' ' + body).toLower();
    for (const char *word : {"unauthorized", "authentication", "access denied", "forbidden", "token"}) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Shared end of `closed` and `failed`. The client is released before the delay is planned, since
// `connect` does nothing while one is set.
void StompVeskEventStream::onLinkLost(StompClient *client)
{
    if (client != m_client)
        return;
    // The watched channel and the followed call stay: the next connection subscribes them again.
    releaseClient();
    if (!m_disposed)
        planReconnection();
}

// Subscription ids belong to one client, so they are forgotten with it. `m_client` is cleared
// before `release` is called, and the client is not deleted here because it lets itself go once
// its socket has closed.
void StompVeskEventStream::releaseClient()
{
    m_channelSubscriptions.clear();
    m_callSubscriptions.clear();
    if (StompClient *client = std::exchange(m_client, nullptr))
        client->release();
}

// Renews the token, then picks one of three ways on: connect at once, wait for the back-off, or
// announce the outage. After announcing it plans nothing, so another `connect` has to come from
// outside.
QCoro::Task<> StompVeskEventStream::refreshThenRetry()
{
    // A refresher can renew without a refresh token (the relayed token of a call window, the
    // device credential), so it is asked whenever there is one.
    if (!m_refresher || !m_session) {
        announce(true);
        co_return;
    }
    const LifetimeGuard guard(this);
    // Taken before the wait, because this object, the session and its member can all change while
    // the renewal runs; the values are compared afterwards.
    const quint64 generation = m_generation;
    const QPointer<Session> session = m_session;
    const quint64 sessionGeneration = session->generation();
    bool renewed = false;
    // An exception counts as a failed renewal. The callers drop the returned task, so one that
    // escaped would leave neither a retry planned nor an outage announced.
    try {
        renewed = co_await m_refresher->refresh();
    } catch (...) {
        renewed = false;
    }
    // Signed out meanwhile (by the stream's reset or by the session's close): drop it all.
    if (!guard.alive() || m_disposed || generation != m_generation || !session
        || session->generation() != sessionGeneration)
        co_return;
    if (renewed) {
        // The test reads the count before raising it: the first renewal since CONNECTED sees 0 and
        // connects at once, the second sees 1 and waits.
        if (m_renewalsSinceConnected++ == 0)
            connect();
        else
            planReconnection();
        co_return;
    }
    // With a refresh token still present the failure may be temporary, so another try is planned.
    // Without one, waiting would not help.
    const std::optional<QString> refreshToken = m_session ? m_session->refreshToken() : std::nullopt;
    if (!refreshToken || refreshToken->isEmpty())
        announce(true);
    else
        planReconnection();
}

void StompVeskEventStream::planReconnection()
{
    if (m_disposed)
        return;
    const auto unit = m_timings.backoffUnit;
    // With a unit of 1000 ms the delay goes from 0 to 1000, then doubles up to 16000; the next
    // doubling gives 32000, which is cut to 30000, and 60000 is cut likewise. Starting a running
    // timer restarts it, so one attempt at most is pending.
    const auto doubled = m_currentDelay.count() == 0 ? unit : m_currentDelay * 2;
    m_currentDelay = std::clamp(doubled, unit, unit * kLongestDelayInUnits);
    m_reconnectTimer.start(m_currentDelay);
}

void StompVeskEventStream::announce(bool lost)
{
    // Only a change is signalled, so repeated failures give one outage. The flag is stored before
    // the emit, so a listener that reads `coupe` sees the new value.
    if (lost == m_coupe || m_disposed)
        return;
    m_coupe = lost;
    emit coupures(lost);
}

QByteArray StompVeskEventStream::subscribe(const QString &destination, Handling handling)
{
    if (!m_client)
        return {};
    // The handler carries its `handling` along, so `handle` knows the kind of message without
    // looking at the destination.
    return m_client->subscribe(
        destination.toUtf8(), [this, handling](const StompFrame &message) { handle(handling, message.body); });
}

void StompVeskEventStream::subscribeChannel()
{
    // Doing nothing while the link is down loses nothing: the channel stays in `m_watchedChannel`
    // and `onConnected` calls this again.
    if (!m_watchedChannel || !peutEmettre())
        return;
    const QString topic = channelTopic(*m_watchedChannel);
    const QList<std::pair<QString, Handling>> topics{{topic, Handling::event},
        {topic + QStringLiteral(".reactions"), Handling::event}, {topic + QStringLiteral(".pins"), Handling::event},
        {topic + QStringLiteral(".participants"), Handling::event},
        {topic + QStringLiteral(".typing"), Handling::typing}};
    for (const auto &[destination, handling] : topics) {
        const QByteArray id = subscribe(destination, handling);
        // An empty id means that nothing was sent, so there is nothing to unsubscribe later.
        if (!id.isEmpty())
            m_channelSubscriptions.append(id);
    }
}

void StompVeskEventStream::subscribeCall()
{
    if (!m_followedCall || !peutEmettre())
        return;
    // For channel "c1" and call "k1" this gives "/topic/channel.c1.calls" for the lifecycle,
    // shared by the channel's calls, and "/topic/channel.c1.calls.k1" followed by ".state" or
    // ".events" for the call itself.
    const QString calls = channelTopic(m_followedCall->channelId) + QStringLiteral(".calls");
    const QString call = calls + QLatin1Char('.') + m_followedCall->callId;
    const QList<std::pair<QString, Handling>> topics{{call + QStringLiteral(".state"), Handling::mediaState},
        {call + QStringLiteral(".events"), Handling::activeSpeaker}, {calls, Handling::lifecycle}};
    for (const auto &[destination, handling] : topics) {
        const QByteArray id = subscribe(destination, handling);
        if (!id.isEmpty())
            m_callSubscriptions.append(id);
    }
}

void StompVeskEventStream::unsubscribeAll(QList<QByteArray> &handles)
{
    if (m_client) {
        for (const QByteArray &id : std::as_const(handles))
            m_client->unsubscribe(id);
    }
    // Cleared even without a client, since the ids would mean nothing to the next one.
    handles.clear();
}

void StompVeskEventStream::watch(const std::optional<QString> &channelId)
{
    // An empty id counts as no channel. Asking for the channel already watched returns below,
    // without a needless unsubscribe and subscribe.
    const std::optional<QString> next
        = channelId && !channelId->isEmpty() ? channelId : std::optional<QString>(std::nullopt);
    if (next == m_watchedChannel)
        return;
    unsubscribeAll(m_channelSubscriptions);
    m_watchedChannel = next;
    subscribeChannel();
}

void StompVeskEventStream::suivreAppel(const QString &channelId, const QString &callId)
{
    const FollowedCall next{channelId, callId};
    if (m_followedCall == next)
        return;
    // Only one call is followed at a time, so the topics of the previous one are dropped before
    // the new call is stored.
    cesserDeSuivreAppel();
    m_followedCall = next;
    subscribeCall();
}

// The declared media flags are kept, so following the same call again still lets a reconnection
// restore them.
void StompVeskEventStream::cesserDeSuivreAppel()
{
    unsubscribeAll(m_callSubscriptions);
    m_followedCall.reset();
}

void StompVeskEventStream::handle(Handling handling, const QByteArray &body)
{
    // Done before the body is looked at, so even an empty or unreadable message counts. CONNECTED
    // alone doesn't reset the delay: a service that accepts links and drops them at once meets
    // growing waits.
    if (handling == Handling::event)
        m_currentDelay = std::chrono::milliseconds(0); // the only place that resets the back-off
    if (body.isEmpty() || m_disposed)
        return;
    if (handling == Handling::event) {
        if (const std::optional<VeskEvent> event = VeskEvent::parse(body))
            emit events(*event);
        return;
    }
    const std::optional<QJsonObject> frame = json::objectFromText(body);
    if (!frame)
        return;
    switch (handling) {
    case Handling::typing: {
        // Only an explicit JSON false means that typing stopped; a frame without the field counts
        // as typing.
        if (frame->value(QLatin1String("isTyping")) == QJsonValue(false))
            return;
        const QString userId = json::textForm(frame->value(QLatin1String("userId")));
        if (!userId.isEmpty())
            emit saisies(userId);
        return;
    }
    case Handling::mediaState:
        if (const std::optional<CallMediaState> state = CallMediaState::depuisTrame(*frame))
            emit etatsMedia(*state);
        return;
    case Handling::activeSpeaker:
        if (const std::optional<ActiveSpeaker> speaker = ActiveSpeaker::depuisTrame(*frame))
            emit orateurs(*speaker);
        return;
    case Handling::lifecycle:
        if (const std::optional<CallLifecycleSignal> lifecycle = CallLifecycleSignal::depuisTrame(*frame))
            emit cycleDeVie(*lifecycle);
        return;
    case Handling::event: return;
    }
}

bool StompVeskEventStream::sendFrame(const QString &destination, const QByteArray &body)
{
    return peutEmettre() && m_client->send(destination.toUtf8(), body);
}

bool StompVeskEventStream::signalerSaisie(const QString &channelId)
{
    return sendFrame(QStringLiteral("/app/channel/%1/typing").arg(channelId), kEmptyObject);
}

bool StompVeskEventStream::battre()
{
    return sendFrame(QStringLiteral("/app/presence/heartbeat"), kEmptyObject);
}

bool StompVeskEventStream::declarerStatut(const QString &status)
{
    return sendFrame(QStringLiteral("/app/presence/status"), compact(QJsonObject{{QStringLiteral("status"), status}}));
}

bool StompVeskEventStream::declarerEtatMedia(const QString &callId, const MediaFlags &flags)
{
    // Holds only the flags given in this call. These are what is sent now, while `m_mediaState`
    // gathers them for reconnections: after audioMuted and then videoOff, the second frame carries
    // videoOff alone, but a new link sends both.
    QJsonObject given;
    if (flags.audioMuted)
        given.insert(QStringLiteral("audioMuted"), *flags.audioMuted);
    if (flags.videoOff)
        given.insert(QStringLiteral("videoOff"), *flags.videoOff);
    if (flags.screenSharing)
        given.insert(QStringLiteral("screenSharing"), *flags.screenSharing);
    if (given.isEmpty())
        return false;
    // Flags of another call must not leak into this one, so the merged state starts empty.
    if (m_mediaCallId != callId) {
        m_mediaCallId = callId;
        m_mediaState = QJsonObject();
    }
    // Merged before sending, so a false answer still leaves the flags remembered for the next
    // link.
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        m_mediaState.insert(it.key(), it.value());
    return sendFrame(QStringLiteral("/app/calls/%1/media-state").arg(callId),
        compact(QJsonObject{{QStringLiteral("mediaState"), given}}));
}

void StompVeskEventStream::holdConnection()
{
    m_connectionHeld = true;
}

void StompVeskEventStream::releaseConnection()
{
    m_connectionHeld = false;
    // The pending mark is cleared before connecting, so a held request is made once; without one,
    // the release starts nothing.
    if (std::exchange(m_connectPending, false))
        connect();
}

void StompVeskEventStream::deconnecter()
{
    if (m_disposed)
        return;
    m_connectPending = false;
    ++m_generation;
    m_reconnectTimer.stop();
    // Has to precede `releaseClient`, which empties the lists and clears the client needed to send
    // the unsubscriptions.
    unsubscribeAll(m_channelSubscriptions);
    unsubscribeAll(m_callSubscriptions);
    releaseClient();
    m_connectedBefore = false;
    m_currentDelay = std::chrono::milliseconds(0);
    m_renewalsSinceConnected = 0;
    m_watchedChannel.reset();
    m_followedCall.reset();
    m_mediaCallId.clear();
    m_mediaState = QJsonObject();
    // Comes last, so a listener that connects again from this signal finds the old state already
    // gone. A hold on the connection is not lifted here.
    announce(false);
}

QCoro::Task<> StompVeskEventStream::dispose()
{
    if (m_disposed)
        co_return;
    // Set first, so `connect`, `planReconnection` and `announce` do nothing from now on and a
    // renewal still running stops after its wait. Unsubscribing still works because it tests only
    // the client.
    m_disposed = true;
    m_reconnectTimer.stop();
    unsubscribeAll(m_channelSubscriptions);
    unsubscribeAll(m_callSubscriptions);
    releaseClient();
}

} // namespace vesk

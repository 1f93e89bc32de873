/*
 * Speaks to the gateway over HTTP: requests go out as POSTs through m_requestClient, while a
 * coroutine per listened-to session repeats a long GET through m_pollClient and hands the answers
 * to that session's event stream. createSession comes first, since it registers the stream;
 * connecting to the stream's event signal starts the loop, and destroySession or dispose stops it.
 * The loops share the token and one disconnected flag. A coroutine can outlive the transport, so
 * those that touch members after a wait check a LifetimeGuard first.
 */
#include "long_poll_http_transport.h"

#include "janus_error.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace vesk::janus {

Q_LOGGING_CATEGORY(lcLongPollTransport, "vesk.janus.LongPollHttpTransport")

namespace {

constexpr std::chrono::seconds longPollTimeout{60};
constexpr int sessionUnknown = 458;

QString newTransaction()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonValue tokenValue(const std::optional<QString> &token)
{
    // Without a token the key is still sent, with a JSON null, unlike withTransportToken, which
    // leaves it out.
    return token ? QJsonValue(*token) : QJsonValue(QJsonValue::Null);
}

// "data"."id" of a create or attach reply.
qint64 idFrom(const QJsonObject &reply, const char *what)
{
    // A missing "data" or "id" ends up as an undefined value here, so both fail the number check
    // below.
    const QJsonValue id = reply.value(QLatin1String("data")).toObject().value(QLatin1String("id"));
    if (!id.isDouble())
        throw JanusFormatError(QStringLiteral("the %1 reply has no numeric data.id").arg(QLatin1String(what)));
    // Integer ids are read exactly, even above 2^53 where a double would round; the fallback
    // serves only a fractional number, so 12.5 gives 12.
    return id.toInteger(qint64(id.toDouble()));
}

QList<QJsonObject> eventsFrom(const QByteArray &body)
{
    // Accepts a single event or an array of them. An empty or malformed body gives an empty list,
    // which pollLoop treats as a successful poll without events.
    QList<QJsonObject> events;
    if (body.trimmed().isEmpty())
        return events;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        events << document.object();
    } else if (document.isArray()) {
        for (const QJsonValue &value : document.array())
            if (value.isObject())
                events << value.toObject();
    }
    return events;
}

bool isError(const QJsonObject &event)
{
    return event.value(QLatin1String("janus")).toString() == QLatin1String("error");
}

int errorCode(const QJsonObject &event)
{
    const QJsonValue code = event.value(QLatin1String("error")).toObject().value(QLatin1String("code"));
    return code.isDouble() ? code.toInt(-1) : -1;
}

} // namespace

// m_pollClient is declared before m_requestClient, so derive runs while requestClient still owns
// the client; swapping the two members would call it on a moved-from pointer.
LongPollHttpTransport::LongPollHttpTransport(std::unique_ptr<JanusHttpClient> requestClient, QObject *parent)
    : JanusTransport(parent),
      m_pollClient(requestClient->derive(longPollTimeout, longPollTimeout)),
      m_requestClient(std::move(requestClient))
{
}

LongPollHttpTransport::~LongPollHttpTransport()
{
    for (auto &polling : m_polling)
        polling = false;
}

// A running loop takes the new ceiling at its next doubling, but the new first delay only after a
// poll that needs no pause.
void LongPollHttpTransport::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds ceiling)
{
    m_firstRetryDelay = first;
    m_retryCeiling = ceiling;
}

QString LongPollHttpTransport::sessionPath(qint64 sessionId)
{
    return QStringLiteral("/%1").arg(sessionId);
}

QString LongPollHttpTransport::handlePath(qint64 sessionId, qint64 handleId)
{
    return QStringLiteral("/%1/%2").arg(sessionId).arg(handleId);
}

OrderedJsonObject LongPollHttpTransport::withTransportToken(OrderedJsonObject body) const
{
    // OrderedJsonObject::add does not replace an existing key, so without the contains check a
    // token already in the body would be written twice.
    if (m_token && !body.contains(QStringLiteral("token")))
        body.add(QStringLiteral("token"), *m_token);
    return body;
}

QString LongPollHttpTransport::redacted(const QString &text) const
{
    // Replacing an empty string would insert the asterisks between all the characters of the text.
    if (!m_token || m_token->isEmpty())
        return text;
    QString result = text;
    return result.replace(*m_token, QStringLiteral("***"));
}

QCoro::Task<QJsonObject> LongPollHttpTransport::post(QString path, OrderedJsonObject body)
{
    // An answer that is not a JSON object becomes an empty one and passes as a success;
    // createSession and attachPlugin then fail in idFrom.
    const QByteArray answer = co_await m_requestClient->postJson(path, body.toJson());
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    if (isError(reply)) {
        const QJsonObject error = reply.value(QLatin1String("error")).toObject();
        const QJsonValue code = error.value(QLatin1String("code"));
        const QJsonValue reason = error.value(QLatin1String("reason"));
        throw JanusError(
            code.isDouble() ? code.toInt(-1) : -1, reason.isString() ? reason.toString() : QStringLiteral("unknown"));
    }
    co_return reply;
}

QCoro::Task<qint64> LongPollHttpTransport::createSession()
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("create")).add(QStringLiteral("transaction"), newTransaction());
    const LifetimeGuard guard(this);
    const QJsonObject reply = co_await post(QStringLiteral("/"), withTransportToken(body));
    const qint64 sessionId = idFrom(reply, "create");
    // A live stream already registered under this id is kept, with its listeners. If the transport
    // died during the request, the id is still returned but nothing is registered.
    if (guard.alive() && !m_streams.value(sessionId)) {
        m_streams.insert(sessionId,
            new JanusEventStream(
                sessionId, [this, sessionId] { startPoll(sessionId); }, this));
    }
    co_return sessionId;
}

JanusEventStream *LongPollHttpTransport::events(qint64 sessionId)
{
    JanusEventStream *stream = m_streams.value(sessionId);
    if (!stream)
        throw JanusStateError(QStringLiteral("Session %1 inconnue. Appelle createSession() d'abord.").arg(sessionId));
    return stream;
}

QCoro::Task<qint64> LongPollHttpTransport::attachPlugin(qint64 sessionId, QString plugin, std::optional<QString> token)
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("attach"))
        .add(QStringLiteral("plugin"), plugin)
        .add(QStringLiteral("transaction"), newTransaction())
        .add(QStringLiteral("token"), tokenValue(token));
    // The caller's token is the one sent here; the transport's own goes only into create,
    // keepalive, destroy and the polls.
    const QJsonObject reply = co_await post(sessionPath(sessionId), body);
    co_return idFrom(reply, "attach");
}

QCoro::Task<QJsonObject> LongPollHttpTransport::send(qint64 sessionId, qint64 handleId, QJsonObject message,
    std::optional<QString> token, std::optional<QJsonObject> jsep)
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("message")).add(QStringLiteral("body"), message);
    if (jsep)
        body.add(QStringLiteral("jsep"), *jsep);
    body.add(QStringLiteral("token"), tokenValue(token)).add(QStringLiteral("transaction"), newTransaction());
    co_return co_await post(handlePath(sessionId, handleId), body);
}

QCoro::Task<> LongPollHttpTransport::trickle(
    qint64 sessionId, qint64 handleId, QJsonObject candidate, std::optional<QString> token)
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("trickle"))
        .add(QStringLiteral("candidate"), candidate)
        .add(QStringLiteral("token"), tokenValue(token))
        .add(QStringLiteral("transaction"), newTransaction());
    co_await post(handlePath(sessionId, handleId), body);
}

QCoro::Task<> LongPollHttpTransport::keepAlive(qint64 sessionId)
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("keepalive")).add(QStringLiteral("transaction"), newTransaction());
    co_await post(sessionPath(sessionId), withTransportToken(body));
}

QCoro::Task<> LongPollHttpTransport::detachPlugin(qint64 sessionId, qint64 handleId, std::optional<QString> token)
{
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("detach"))
        .add(QStringLiteral("token"), tokenValue(token))
        .add(QStringLiteral("transaction"), newTransaction());
    co_await post(handlePath(sessionId, handleId), body);
}

QCoro::Task<> LongPollHttpTransport::destroySession(qint64 sessionId)
{
    // Cleared before the request, so the loop does not start another poll while the gateway is
    // tearing the session down.
    m_polling.insert(sessionId, false);
    m_failures.remove(sessionId);
    const LifetimeGuard guard(this);
    OrderedJsonObject body;
    body.add(QStringLiteral("janus"), QStringLiteral("destroy")).add(QStringLiteral("transaction"), newTransaction());
    try {
        co_await post(sessionPath(sessionId), withTransportToken(body));
    } catch (const std::exception &failure) {
        // redacted reads m_token, so the failure can be logged only while the transport is alive.
        if (guard.alive())
            qCDebug(lcLongPollTransport).noquote()
                << "Destroy session=" << sessionId << " ignored:" << redacted(describeFailure(failure));
    }
    if (!guard.alive())
        co_return;
    // Reached whether the request succeeded or failed. Taking the stream out makes events() throw
    // for this id from now on, and deleteLater lets slots that are still running on the stream
    // finish first.
    if (const QPointer<JanusEventStream> stream = m_streams.take(sessionId)) {
        stream->close();
        stream->deleteLater();
    }
}

void LongPollHttpTransport::dispose()
{
    // Set for good: startPoll refuses from here on, and a poll in flight drops its answer when it
    // returns.
    m_disposed = true;
    for (auto &polling : m_polling)
        polling = false;
    closeStateStream();
}

void LongPollHttpTransport::startPoll(qint64 sessionId)
{
    if (m_polling.value(sessionId) || m_disposed)
        return;
    m_polling.insert(sessionId, true);
    m_failures.insert(sessionId, 0);
    // Tells apart loops of the same session. If loop 1 sleeps while the session is stopped and
    // started again, m_polling is true once more, and only 1 != 2 shows loop 1 that it must leave.
    const quint64 generation = m_nextGeneration++;
    m_pollGenerations.insert(sessionId, generation);
    // The task is not awaited: the loop ends by itself through its guard and the current() check.
    pollLoop(sessionId, generation);
}

QCoro::Task<> LongPollHttpTransport::pollLoop(qint64 sessionId, quint64 generation)
{
    const LifetimeGuard guard(this);
    std::chrono::milliseconds pause = m_firstRetryDelay;
    // A loop whose session was stopped and started again while it waited leaves the polling
    // to the newer loop: one poll per session at a time.
    const auto current = [&] {
        // The guard has to come first: the other two operands read members, which are gone once
        // the transport is.
        return guard.alive() && m_polling.value(sessionId) && m_pollGenerations.value(sessionId) == generation;
    };
    while (current()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("maxev"), QString::number(pollBatch));
        query.addQueryItem(QStringLiteral("rid"), QString::number(QDateTime::currentMSecsSinceEpoch()));
        // Read afresh for each poll, so a token given to setToken takes effect on the next one
        // without a restart.
        if (m_token)
            query.addQueryItem(QStringLiteral("token"), *m_token);
        // Carries the need for a pause out of the try block, because C++ does not allow co_await
        // inside a catch handler.
        bool mustWait = false;
        try {
            QElapsedTimer waited;
            waited.start();
            const QByteArray body = co_await m_pollClient->get(sessionPath(sessionId), query);
            // After dispose nothing is delivered: the poll in flight was only left to end.
            if (!guard.alive() || m_disposed)
                co_return;
            bool sessionGone = false;
            const QList<QJsonObject> events = eventsFrom(body);
            qCDebug(lcLongPollTransport).noquote() << QStringLiteral("session=%1 poll: %2 events after %3 ms")
                                                          .arg(sessionId)
                                                          .arg(events.size())
                                                          .arg(waited.elapsed());
            for (const QJsonObject &event : events) {
                if (isError(event)) {
                    // The gateway refused the poll itself (unknown session, bad token): asking
                    // again at once would only spin.
                    mustWait = true;
                    sessionGone = sessionGone || errorCode(event) == sessionUnknown;
                }
                // Looked up again for each event, since a listener may have destroyed the stream
                // during the previous one; without a stream the event is dropped. Error events are
                // delivered too.
                if (const QPointer<JanusEventStream> stream = m_streams.value(sessionId))
                    stream->add(event);
                // A listener may also have deleted the transport, after which neither the map nor
                // the announcements below may be touched.
                if (!guard.alive())
                    co_return;
            }
            // Only code 458 counts as a lost session. Another error, say 403, still proves that
            // the gateway answers, so the count returns to 0 and `connected` may be announced,
            // while mustWait keeps the pause.
            if (sessionGone) {
                announceDisconnected();
            } else {
                m_failures.insert(sessionId, 0);
                announceConnected();
            }
        } catch (const std::exception &failure) {
            if (!guard.alive())
                co_return;
            qCWarning(lcLongPollTransport).noquote()
                << QStringLiteral("Long-poll session=%1 : %2").arg(sessionId).arg(redacted(describeFailure(failure)));
            // Counts failures in a row: with a limit of 3, the first two only cause a pause and
            // the third announces. A poll that brings an answer without a 458 starts the count
            // again from 0.
            const int failures = m_failures.value(sessionId) + 1;
            m_failures.insert(sessionId, failures);
            // The gateway answers a poll for a session it no longer knows with a bare 404: as
            // sure a sign as an error 458, so it is not waited for twice more.
            const auto *http = dynamic_cast<const ApiFailure *>(&failure);
            const bool sessionGone = http && http->statusCode() == 404;
            if (failures >= failuresBeforeDisconnected || sessionGone)
                announceDisconnected();
            mustWait = true;
        }
        // After a good poll the next one starts at once, as the waiting takes place inside the
        // request; the backoff also returns to its first step.
        if (!mustWait) {
            pause = m_firstRetryDelay;
            continue;
        }
        co_await QCoro::sleepFor(pause);
        if (!guard.alive())
            co_return;
        // Doubled after the sleep, so the first pause is the plain first delay. With the defaults
        // the pauses are 1, 2, 4, 8, 16 and then 30 s, as 32 is cut to the ceiling.
        pause = std::min(pause * 2, m_retryCeiling);
    }
}

// The flag belongs to the whole transport: one failing session sets it, and a good poll of any
// session clears it.
void LongPollHttpTransport::announceDisconnected()
{
    if (m_disconnected)
        return;
    // Set before the signal, so a slot that leads back here finds the new state and does not
    // announce it twice.
    m_disconnected = true;
    emitTransportState(JanusTransportState::disconnected);
}

void LongPollHttpTransport::announceConnected()
{
    // The first successful poll of a fresh transport is silent: `connected` is announced only as a
    // recovery from `disconnected`.
    if (!m_disconnected)
        return;
    m_disconnected = false;
    emitTransportState(JanusTransportState::connected);
}

} // namespace vesk::janus

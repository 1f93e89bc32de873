/*
 * Runs a local HTTP server that answers from a list of routes and records what it was asked. A
 * request is turned into a plain record, matched against the routes and answered by the next
 * scripted reply, else by the route's handler, else with a 404. The reply then goes out through
 * one path that adds delays, cuts the connection or streams chunks as the reply demands. WebSocket
 * upgrades skip the routes and are left to the realtime endpoint. Routes are searched from the
 * newest back, so the order of registration matters.
 */
#include "standin_service.h"

#include "realtime_endpoint.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace vesk::standin {

// An empty body, text that does not parse or a bare scalar yields a null value, so handlers need
// no error path of their own.
QJsonValue Request::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return {};
}

QStringList Request::queryValues(const QString &key) const
{
    return query.allQueryItemValues(key, QUrl::FullyDecoded);
}

// Only objects and arrays are written out; another value leaves the body empty, though the JSON
// content type is still sent.
Reply Reply::json(const QJsonValue &body, int status)
{
    Reply reply;
    reply.status = status;
    if (body.isObject())
        reply.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        reply.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    reply.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return reply;
}

// Empty arguments are left out of the body, so a failure with neither code nor message sends an
// empty object.
Reply Reply::failure(int status, const QString &code, const QString &message)
{
    QJsonObject body;
    if (!code.isEmpty())
        body.insert(QStringLiteral("error"), code);
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    return envelope(status, body);
}

Reply Reply::envelope(int status, const QJsonObject &body)
{
    return json(body, status);
}

Reply Reply::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return reply;
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

Reply Reply::dropped()
{
    Reply reply;
    reply.dropConnection = true;
    return reply;
}

// This and the setters below change the reply in place and return it, so they can be chained on a
// temporary. Keep the result by value, since a reference to the temporary ends with the
// expression.
Reply &Reply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

Reply &Reply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

Reply &Reply::cutAfter(qsizetype bodyBytes)
{
    cutAt = bodyBytes;
    return *this;
}

// The body becomes one chunk that is sent `chunks` times. Zero still gives a chunked answer, only
// without content. The count must not be negative, and the body must not be empty, because a chunk
// of length zero ends the answer.
Reply &Reply::streamed(int chunks)
{
    chunkCount = chunks;
    return *this;
}

// Compares part by part: ":id" takes one segment that is not empty, and a final "*" takes whatever
// is left, even nothing. "users/:id" accepts users/42 with id = 42 but not users/42/x, which the
// size check at the end turns down. `params` may be null, and can hold leftovers after a failed
// match.
bool matchPattern(const QStringList &parts, const QStringList &segments, QHash<QString, QString> *params)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String("*") && i == parts.size() - 1)
            return true;
        if (i >= segments.size())
            return false;
        if (part.startsWith(QLatin1Char(':'))) {
            if (segments.at(i).isEmpty())
                return false;
            if (params)
                params->insert(part.mid(1), segments.at(i));
        } else if (part != segments.at(i)) {
            return false;
        }
    }
    return parts.size() == segments.size();
}

namespace {

// Drops the empty piece before a leading slash, as describe() does for requests, so that both
// lists line up. A trailing slash does leave an empty last part.
QStringList splitPattern(const QString &pattern)
{
    QStringList parts = pattern.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.constFirst().isEmpty())
        parts.removeFirst();
    return parts;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

Request describe(const QHttpServerRequest &request)
{
    Request result;
    result.method = methodName(request.method());
    result.rawPath = request.url().path(QUrl::FullyEncoded).toLatin1();
    result.path = request.url().path(QUrl::FullyDecoded);
    // Split while still encoded and decoded afterwards, so an escaped slash stays inside its
    // segment: /files/a%2Fb gives "files" and "a/b".
    QStringList segments = QString::fromLatin1(result.rawPath).split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.constFirst().isEmpty())
        segments.removeFirst();
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    result.segments = segments;
    result.query = request.query();
    // Names are stored in lower case, so lookups have to use lower case as well.
    for (const auto &[name, value] : request.headers())
        result.headers.insert(name.toLower(), value);
    result.body = request.body();
    return result;
}

bool isWebSocketUpgrade(const Request &request)
{
    return request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

StandInService::StandInService(QObject *parent)
    : QAbstractHttpServer(parent), m_realtime(std::make_unique<RealtimeEndpoint>())
{
    // One signal may stand for several waiting connections, hence the loop.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            m_realtime->accept(nextPendingWebSocketConnection());
    });
    // SockJS clients may ask for the server's description first.
    route("GET", QStringLiteral("/ws/vesk/info"), [](const Request &) {
        return Reply::json(QJsonObject{{QStringLiteral("websocket"), true}, {QStringLiteral("cookie_needed"), false},
            {QStringLiteral("origins"), QJsonArray{QStringLiteral("*:*")}}, {QStringLiteral("entropy"), 4242}});
    });
}

// Defined here because deleting the realtime endpoint needs its full type.
StandInService::~StandInService() = default;

// Listens on the loopback address only. Port 0 lets the system pick a free one, and listen()
// returns 0 on failure; the URLs below are usable only after this has succeeded.
bool StandInService::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl StandInService::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl StandInService::apiBaseUrl() const
{
    return QUrl(origin().toString() + QStringLiteral("/api/v1"));
}

// Compares the pattern's text, not what it would match: "/a/:x" and "/a/:y" are two routes. The
// pointer goes into the list and holds only until routes are added or removed.
StandInService::Route *StandInService::findRoute(const QByteArray &method, const QString &pattern)
{
    for (Route &route : m_routes) {
        if (route.method == method && route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

// Registering the same method and pattern again swaps the handler but keeps the route's place in
// the search order and its queued replies.
void StandInService::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    if (Route *existing = findRoute(method, pattern)) {
        existing->handler = std::move(handler);
        return;
    }
    m_routes.append(Route{method, pattern, splitPattern(pattern), std::move(handler), {}});
}

void StandInService::routeJson(const QByteArray &method, const QString &pattern, const QJsonValue &body, int status)
{
    route(method, pattern, [body, status](const Request &) { return Reply::json(body, status); });
}

void StandInService::removeRoute(const QByteArray &method, const QString &pattern)
{
    m_routes.removeIf([&](const Route &route) { return route.method == method && route.pattern == pattern; });
}

// Replies are added behind those still queued. A route created here has no handler, so it answers
// 404 once its queue is used up, and being the newest it also hides broader routes registered
// earlier.
void StandInService::script(const QByteArray &method, const QString &pattern, const QList<Reply> &replies)
{
    Route *existing = findRoute(method, pattern);
    if (!existing) {
        route(method, pattern, {});
        existing = findRoute(method, pattern);
    }
    existing->scripted.append(replies);
}

void StandInService::clearScripts()
{
    for (Route &route : m_routes)
        route.scripted.clear();
}

// Looks at all recorded requests, including those that no route answered.
QList<Request> StandInService::requestsTo(const QByteArray &method, const QString &pattern) const
{
    const QStringList parts = splitPattern(pattern);
    QList<Request> result;
    for (const Request &request : m_requests) {
        if (request.method == method && matchPattern(parts, request.segments, nullptr))
            result.append(request);
    }
    return result;
}

StandInService::Route *StandInService::match(const Request &request, QHash<QString, QString> *params)
{
    // Later registrations win, so a test can override a broader route with a narrower one.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        Route &route = m_routes[i];
        // A fresh map for each route keeps names captured by a failed attempt out of the result.
        QHash<QString, QString> found;
        if (route.method == request.method && matchPattern(route.parts, request.segments, &found)) {
            *params = found;
            return &route;
        }
    }
    return nullptr;
}

bool StandInService::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request = describe(httpRequest);
    if (isWebSocketUpgrade(request)) {
        m_requests.append(request);
        emit requestReceived(request);
        // The realtime side gets the request now, as the socket follows later through
        // newWebSocketConnection.
        m_realtime->expectUpgrade(request);
        if (m_realtime->refusesUpgrades()) {
            answer(httpRequest, socket, Reply::failure(503, QStringLiteral("unavailable")));
            return true;
        }
        // Writing nothing lets the server hand the socket to its WebSocket side.
        return request.path.startsWith(QLatin1String("/ws/vesk/"));
    }

    // Matched before it is recorded, so the stored copy carries the path parameters too.
    Route *route = match(request, &request.params);
    m_requests.append(request);
    emit requestReceived(request);

    Reply reply;
    if (!route) {
        reply = Reply::failure(404, QStringLiteral("not_found"),
            QStringLiteral("No route for %1 %2").arg(QString::fromLatin1(request.method), request.path));
    } else if (!route->scripted.isEmpty()) {
        // Each queued reply serves one request; the handler takes over when none are left.
        reply = route->scripted.takeFirst();
    } else if (route->handler) {
        reply = route->handler(request);
    } else {
        reply = Reply::failure(404, QStringLiteral("not_found"), QStringLiteral("No handler"));
    }
    answer(httpRequest, socket, reply);
    return true;
}

// Reached when handleRequest() returns false, which it does for an upgrade outside /ws/vesk/.
void StandInService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    answer(request, socket, Reply::failure(404, QStringLiteral("not_found")));
}

// Negative values become 0 and an upper bound below the lower one is raised to it: 200 and 50 give
// 200 for both. Two zeros turn the extra latency off.
void StandInService::setAnswerLatency(std::chrono::milliseconds least, std::chrono::milliseconds most)
{
    m_leastLatency = std::max(least, std::chrono::milliseconds(0));
    m_mostLatency = std::max(most, m_leastLatency);
}

namespace {
constexpr qint64 kStreamBacklog = 64 * 1024;
} // namespace

// Each call sets one timer, which sends a chunk and calls again with `written` one higher. The
// captured responder stays alive that way until the end. `streamEnded` is emitted once for a
// stream, with true only after the closing chunk has been written.
void StandInService::stream(const QString &path, const std::shared_ptr<QHttpServerResponder> &responder,
    const QPointer<QTcpSocket> &socket, const QByteArray &chunk, int count, int written)
{
    // One chunk per timer tick rather than per turn, so that the client, in this same thread in
    // the tests, reads (and may give up) while the answer grows: a chain of zero-time timers left
    // the reply's own notifications waiting until the whole answer had been written.
    QTimer::singleShot(1, this, [this, path, responder, socket, chunk, count, written] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            emit streamEnded(path, written, false);
            return;
        }
        if (written == count) {
            responder->writeBody(QByteArray("0\r\n\r\n"));
            emit streamEnded(path, written, true);
            return;
        }
        // Only as fast as the connection takes it, as a service writes: what the client does
        // not read stays unsent, so a client that gives up is seen going.
        if (socket->bytesToWrite() > kStreamBacklog) {
            // `written` stays as it is, so the same chunk is tried again once the backlog has
            // shrunk.
            QTimer::singleShot(1, this, [this, path, responder, socket, chunk, count, written] {
                stream(path, responder, socket, chunk, count, written);
            });
            return;
        }
        // Chunk sizes are hexadecimal: 26 bytes are announced as "1a".
        responder->writeBody(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        stream(path, responder, socket, chunk, count, written + 1);
    });
}

// Sending may happen long after this returns, so the lambda holds copies of the path and the reply
// instead of the request. The responder cannot be copied and is therefore shared, and the socket
// is watched through a QPointer that turns null when it is deleted.
void StandInService::answer(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply)
{
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const QPointer<QTcpSocket> alive(socket);
    auto send = [this, path = request.url().path(), responder, alive, reply] {
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) {
            emit answerDue(path, false);
            return;
        }
        emit answerDue(path, true);
        // Checked before anything is written, so the client sees the connection end without a
        // status line.
        if (reply.dropConnection) {
            alive->abort();
            return;
        }
        responder->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        bool typed = false;
        bool sized = false; // a length the test declares itself, whatever the body holds
        for (const auto &[name, value] : reply.headers) {
            typed = typed || name.compare("content-type", Qt::CaseInsensitive) == 0;
            sized = sized || name.compare("content-length", Qt::CaseInsensitive) == 0;
            responder->writeHeader(name, value);
        }
        if (!typed && !reply.body.isEmpty())
            responder->writeHeader("Content-Type", "application/octet-stream");
        // Comes before the length header, as a chunked answer must not be given one; a cut set on
        // the same reply has no effect here.
        if (reply.chunkCount) {
            responder->writeHeader("Transfer-Encoding", "chunked");
            stream(path, responder, alive, reply.body, *reply.chunkCount, 0);
            return;
        }
        if (!sized)
            responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        if (reply.cutAt) {
            // The full length is announced, part of the body comes, then the connection closes.
            responder->writeBody(reply.body.left(*reply.cutAt));
            // Lets the bytes already written go out before closing, where abort() would discard
            // them.
            alive->disconnectFromHost();
            return;
        }
        responder->writeBody(reply.body);
    };
    std::chrono::milliseconds delay = reply.delay;
    // Added on top of the reply's own delay. The upper bound of bounded() is exclusive, hence the
    // 1: limits of 100 and 300 give 100 to 300 inclusive.
    if (m_mostLatency.count() > 0)
        delay += std::chrono::milliseconds(
            QRandomGenerator::global()->bounded(qint64(m_leastLatency.count()), qint64(m_mostLatency.count()) + 1));
    // With `this` as context, a waiting answer is dropped when the service is destroyed. Without a
    // delay the reply is sent, or its stream started, before this method returns.
    if (delay.count() > 0)
        QTimer::singleShot(delay, this, send);
    else
        send();
}

} // namespace vesk::standin

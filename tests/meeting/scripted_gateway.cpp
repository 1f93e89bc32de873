/*
 * Plays the server side of a gateway's HTTP interface, on a loopback port the system picks.
 * handleRequest records each request and announces it, then answers POSTs and the info request at
 * once, while other GETs are parked as held polls. flushPolls pairs held polls with scripted
 * answers or queued events, so it runs whenever either side gains something: a new poll, push or
 * scriptPolls. A poll that nothing reaches is ended by its timer with a keep-alive. start has to
 * succeed before url names a usable port.
 */
#include "scripted_gateway.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace vesk::test {

namespace {

// The id sits one level down, so the first create is answered with
// {"janus":"success","data":{"id":1000}}.
QJsonObject success(qint64 id)
{
    return QJsonObject{{QStringLiteral("janus"), QStringLiteral("success")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}}}};
}

QJsonObject plain(const QString &janus)
{
    return QJsonObject{{QStringLiteral("janus"), janus}};
}

} // namespace

ScriptedGateway::Answer ScriptedGateway::Answer::json(const QJsonObject &object, int status)
{
    return Answer{status, QJsonDocument(object).toJson(QJsonDocument::Compact), false};
}

ScriptedGateway::Answer ScriptedGateway::Answer::dropped()
{
    // The status 0 is never written, because answer aborts the socket before it gets to the status
    // line.
    return Answer{0, {}, true};
}

ScriptedGateway::ScriptedGateway(QObject *parent) : QAbstractHttpServer(parent) { }

ScriptedGateway::~ScriptedGateway() = default;

bool ScriptedGateway::start()
{
    // Port 0 asks the system for a free one; listen gives back 0 when it fails.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl ScriptedGateway::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/janus").arg(m_port));
}

void ScriptedGateway::push(qint64 session, const QJsonObject &event)
{
    // Events may be pushed before the session polls: the queue is created here and waits.
    m_pending[session].append(event);
    flushPolls();
}

bool ScriptedGateway::caughtUp(qint64 session) const
{
    // value() reads without adding an entry for an unknown session, which operator[] would do.
    return m_pending.value(session).isEmpty()
        && std::any_of(
            m_held.cbegin(), m_held.cend(), [session](const HeldPoll &held) { return held.session == session; });
}

void ScriptedGateway::scriptPolls(const QList<Answer> &answers)
{
    m_scriptedPolls << answers;
    flushPolls();
}

void ScriptedGateway::scriptPosts(const QList<Answer> &answers)
{
    m_scriptedPosts << answers;
}

QList<ScriptedGateway::Request> ScriptedGateway::posts(const QString &janus) const
{
    QList<Request> result;
    for (const Request &request : m_requests)
        if (request.method == "POST" && request.janus() == janus)
            result << request;
    return result;
}

QList<ScriptedGateway::Request> ScriptedGateway::messages(const QString &request) const
{
    QList<Request> result;
    for (const Request &each : posts(QStringLiteral("message")))
        if (each.request() == request)
            result << each;
    return result;
}

bool ScriptedGateway::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request;
    request.method = httpRequest.method() == QHttpServerRequest::Method::Post ? "POST" : "GET";
    QString path = httpRequest.url().path();
    // Cut by length: "/janus/1000/2000" leaves the segments "1000" and "2000".
    path.remove(0, QStringLiteral("/janus").size());
    request.segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    request.query = QUrlQuery(httpRequest.url());
    request.body = httpRequest.body();
    // A body that is not a JSON object becomes an empty one, so janus() is then an empty string.
    request.json = QJsonDocument::fromJson(request.body).object();
    m_requests << request;
    // Emitted before the answer is chosen, so a directly connected slot can still script the
    // answer to this very request.
    emit received(request);

    // Shared because a poll's responder must outlive this call, in both m_held and the timer's
    // lambda.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));
    const QPointer<QTcpSocket> alive(socket);
    if (request.method == "GET" && request.segments == QStringList{QStringLiteral("info")}) {
        answer(responder, alive, Answer::json(plain(QStringLiteral("server_info"))));
        return true;
    }
    if (request.method == "GET") {
        ++m_polls;
        const qint64 session = request.segments.value(0).toLongLong();
        m_held << HeldPoll{session, responder, alive};
        flushPolls();
        // Answered with a keep-alive when nothing came meanwhile.
        QTimer::singleShot(m_pollHold, this, [this, responder] {
            // The timer is not cancelled when the poll is answered earlier; the search then finds
            // no such responder and nothing happens.
            for (qsizetype i = 0; i < m_held.size(); ++i) {
                if (m_held.at(i).responder == responder) {
                    const HeldPoll held = m_held.takeAt(i);
                    answer(held.responder, held.socket, Answer::json(plain(QStringLiteral("keepalive"))));
                    return;
                }
            }
        });
        return true;
    }
    answer(responder, alive, handlePost(request));
    return true;
}

void ScriptedGateway::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    answer(responder, socket, Answer{404, {}, false});
}

ScriptedGateway::Answer ScriptedGateway::handlePost(const Request &request)
{
    // Scripted answers win over normal behaviour, those for any POST before those for one verb. A
    // scripted create therefore uses up no session id.
    if (!m_scriptedPosts.isEmpty())
        return m_scriptedPosts.takeFirst();
    const QString janus = request.janus();
    if (m_scriptedByVerb.contains(janus))
        return m_scriptedByVerb.take(janus);
    if (janus == QLatin1String("create"))
        return Answer::json(success(m_nextSession++));
    if (janus == QLatin1String("attach"))
        return Answer::json(success(m_nextHandle++));
    if (janus == QLatin1String("message") && m_messageHandler) {
        if (const std::optional<QJsonObject> reply = m_messageHandler(request))
            return Answer::json(*reply);
    }
    if (janus == QLatin1String("message") || janus == QLatin1String("trickle") || janus == QLatin1String("keepalive"))
        return Answer::json(plain(QStringLiteral("ack")));
    return Answer::json(plain(QStringLiteral("success")));
}

void ScriptedGateway::flushPolls()
{
    // The index moves on only when a poll stays held, since takeAt shifts the next one into its
    // place.
    for (qsizetype i = 0; i < m_held.size();) {
        const HeldPoll &held = m_held.at(i);
        if (!m_scriptedPolls.isEmpty()) {
            const HeldPoll taken = m_held.takeAt(i);
            answer(taken.responder, taken.socket, m_scriptedPolls.takeFirst());
            continue;
        }
        QList<QJsonObject> &pending = m_pending[held.session];
        if (pending.isEmpty()) {
            ++i;
            continue;
        }
        QJsonArray batch;
        // One poll carries at most ten events: of twelve, two wait for the session's next poll.
        while (!pending.isEmpty() && batch.size() < 10)
            batch.append(pending.takeFirst());
        const HeldPoll taken = m_held.takeAt(i);
        answer(taken.responder, taken.socket, Answer{200, QJsonDocument(batch).toJson(QJsonDocument::Compact), false});
    }
}

void ScriptedGateway::answer(
    const std::shared_ptr<QHttpServerResponder> &responder, const QPointer<QTcpSocket> &socket, const Answer &answer)
{
    // The client may have hung up while its poll was held.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (answer.drop) {
        // abort closes without an HTTP answer, so the client meets a network error and not a
        // status.
        socket->abort();
        return;
    }
    responder->writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    if (!answer.body.isEmpty())
        responder->writeHeader("Content-Type", "application/json");
    responder->writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder->writeBody(answer.body);
}

} // namespace vesk::test

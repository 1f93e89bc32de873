#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class QHttpServerResponder;
class QTcpSocket;

namespace vesk::standin {

class RealtimeEndpoint;

// One request as the stand-in received it.
struct Request {
    QByteArray method; // "GET", "POST", ...
    QString path; // decoded path, for reading
    QByteArray rawPath; // path exactly as sent, percent-encoding included
    QStringList segments; // raw path split on "/", each segment decoded on its own
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QHash<QString, QString> params; // values of the route's ":name" segments

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
    QStringList queryValues(const QString &key) const;
};

// What the stand-in answers; the helpers build the usual shapes.
struct Reply {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false; // close the connection without an answer
    std::optional<qsizetype> cutAt; // close the connection after this many bytes of the body
    // The body sent this many times as chunks of a chunked answer (no length announced), one
    // chunk per turn of the event loop while the connection lasts.
    std::optional<int> chunkCount;

    static Reply json(const QJsonValue &body, int status = 200);
    // The service's failure envelope: {"error": code, "message": message} when given.
    static Reply failure(int status, const QString &code = {}, const QString &message = {});
    static Reply envelope(int status, const QJsonObject &body);
    static Reply text(const QByteArray &body, int status = 200, const QByteArray &contentType = "text/plain");
    static Reply empty(int status = 204);
    static Reply dropped();

    Reply &withHeader(const QByteArray &name, const QByteArray &value);
    Reply &after(std::chrono::milliseconds wait);
    Reply &cutAfter(qsizetype bodyBytes);
    Reply &streamed(int chunks);
};

using Handler = std::function<Reply(const Request &)>;

// A loopback stand-in of the remote service: real HTTP and a real WebSocket (SockJS framing
// carrying STOMP) on one port. Tests register routes, script answers and failures, and read back
// every request. Paths are matched segment by segment: ":name" takes one segment (decoded on its
// own, so an encoded "/" stays inside it) and a final "*" takes the rest.
class StandInService : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit StandInService(QObject *parent = nullptr);
    ~StandInService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when it could not.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl origin() const; // http://127.0.0.1:<port>
    QUrl apiBaseUrl() const; // origin + "/api/v1"

    // Registers (or replaces) the handler for one method and path pattern.
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    void routeJson(const QByteArray &method, const QString &pattern, const QJsonValue &body, int status = 200);
    void removeRoute(const QByteArray &method, const QString &pattern);
    // Queues answers that the next matching requests get, one each, before the route's handler.
    void script(const QByteArray &method, const QString &pattern, const QList<Reply> &replies);
    // Forgets every scripted answer not given yet.
    void clearScripts();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &method, const QString &pattern) const;
    void clearRequests() { m_requests.clear(); }

    // Every answer comes a random time between `least` and `most` later than it would (on top of
    // its own delay), so answers to requests in flight come late and out of order. None by default.
    void setAnswerLatency(std::chrono::milliseconds least, std::chrono::milliseconds most);

    // The SockJS and STOMP side at "/ws/vesk".
    RealtimeEndpoint *realtime() const { return m_realtime.get(); }

signals:
    void requestReceived(const vesk::standin::Request &request);
    // The moment an answer was due (after its delay): `delivered` is false when its connection
    // had gone by then, so tests can wait for a late answer to have come.
    void answerDue(const QString &path, bool delivered);
    // A streamed answer stopped: all its chunks went out, or its connection closed first.
    void streamEnded(const QString &path, int chunksWritten, bool complete);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QByteArray method;
        QString pattern;
        QStringList parts;
        Handler handler;
        QList<Reply> scripted;
    };

    Route *findRoute(const QByteArray &method, const QString &pattern);
    Route *match(const Request &request, QHash<QString, QString> *params);
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply);
    void stream(const QString &path, const std::shared_ptr<QHttpServerResponder> &responder,
        const QPointer<QTcpSocket> &socket, const QByteArray &chunk, int count, int written);

    quint16 m_port = 0;
    std::chrono::milliseconds m_leastLatency{0};
    std::chrono::milliseconds m_mostLatency{0};
    QList<Route> m_routes;
    QList<Request> m_requests;
    std::unique_ptr<RealtimeEndpoint> m_realtime;
};

bool matchPattern(const QStringList &parts, const QStringList &segments, QHash<QString, QString> *params);

} // namespace vesk::standin

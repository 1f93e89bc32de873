#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>

class QHttpServerResponder;

namespace vesk::test {

// A scripted stand-in of the video-room gateway's HTTP interface on loopback: sessions and
// handles with increasing ids, acks for plugin messages, long polls held until the test pushes
// events, "GET /janus/info" answered at once (a round trip that is no poll), and failures on
// demand. Every request is recorded with its raw body.
class ScriptedGateway : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QStringList segments; // after "/janus"
        QUrlQuery query;
        QByteArray body;
        QJsonObject json;
        QString janus() const { return json.value(QLatin1String("janus")).toString(); }
        QJsonObject message() const { return json.value(QLatin1String("body")).toObject(); }
        QString request() const { return message().value(QLatin1String("request")).toString(); }
        qint64 handle() const { return segments.size() > 1 ? segments.at(1).toLongLong() : 0; }
    };
    // A canned answer: a status with a body, or a dropped connection.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool drop = false;
        static Answer json(const QJsonObject &object, int status = 200);
        static Answer dropped();
    };
    using MessageHandler = std::function<std::optional<QJsonObject>(const Request &)>;

    explicit ScriptedGateway(QObject *parent = nullptr);
    ~ScriptedGateway() override;

    bool start();
    QUrl url() const; // http://127.0.0.1:<port>/janus

    // Events the next poll of `session` returns (a held poll is answered at once).
    void push(qint64 session, const QJsonObject &event);
    // The next polls answer these instead (one each), whatever is queued.
    void scriptPolls(const QList<Answer> &answers);
    // The next POST requests answer these (one each) before the normal behaviour.
    void scriptPosts(const QList<Answer> &answers);
    // The next POST whose "janus" is `janus` answers this.
    void scriptPost(const QString &janus, const Answer &answer) { m_scriptedByVerb.insert(janus, answer); }
    // How plugin messages are answered (an ack when the handler gives nothing).
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // How long a poll without events is held before a keep-alive answers it.
    void setPollHold(std::chrono::milliseconds hold) { m_pollHold = hold; }

    QList<Request> requests() const { return m_requests; }
    QList<Request> posts(const QString &janus) const;
    QList<Request> messages(const QString &request) const;
    int pollCount() const { return m_polls; }
    int heldPolls() const { return int(m_held.size()); } // polls not answered yet
    // True once every event pushed for `session` went out and the client polls again: it has
    // dispatched them (what their handlers do before they first wait is done).
    bool caughtUp(qint64 session) const;
    void clear() { m_requests.clear(); }

    qint64 nextSession() const { return m_nextSession; }
    qint64 nextHandle() const { return m_nextHandle; }

signals:
    void received(const vesk::test::ScriptedGateway::Request &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct HeldPoll {
        qint64 session;
        std::shared_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };
    void answer(const std::shared_ptr<QHttpServerResponder> &responder, const QPointer<QTcpSocket> &socket,
        const Answer &answer);
    Answer handlePost(const Request &request);
    void flushPolls();

    quint16 m_port = 0;
    qint64 m_nextSession = 1000;
    qint64 m_nextHandle = 2000;
    QList<Request> m_requests;
    QHash<qint64, QList<QJsonObject>> m_pending;
    QList<HeldPoll> m_held;
    QList<Answer> m_scriptedPolls;
    QList<Answer> m_scriptedPosts;
    QHash<QString, Answer> m_scriptedByVerb;
    MessageHandler m_messageHandler;
    std::chrono::milliseconds m_pollHold{300};
    int m_polls = 0;
};

} // namespace vesk::test

// The stand-in is what every client test stands on, so it is tested with plain Qt clients.
#include "realtime_endpoint.h"
#include "standin_service.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebSocket>

using namespace vesk::standin;

namespace {

// Runs the event loop until the reply finishes or 5 seconds pass, then hands the same pointer
// back, finished or not. The isFinished() check matters because a reply that is already done does
// not signal again, and the wait would last its full time. The caller owns the reply.
QNetworkReply *waitFor(QNetworkReply *reply)
{
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(5000);
    return reply;
}

} // namespace

// Each test builds its own StandInService inside the test process, so routes, scripts and recorded
// requests do not carry over from one test to another. Requests go over real local connections,
// and what the service recorded is then compared with what the client sent and received.
class TestStandIn : public QObject {
    Q_OBJECT

private slots:
    void servesRoutesAndRecordsRequests()
    {
        StandInService service;
        QVERIFY(service.start());
        // The pattern is written with the full path, while the client's URL starts from
        // apiBaseUrl(), which already contains /api/v1. The segment matched by ":id" is found in
        // params under "id".
        service.route("POST", QStringLiteral("/api/v1/channels/:id/messages"), [](const Request &request) {
            return Reply::json(
                QJsonObject{{QStringLiteral("channel"), request.params.value(QStringLiteral("id"))}}, 201);
        });

        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(service.apiBaseUrl().toString() + QStringLiteral("/channels/c%2F1/messages?tag=a&tag=b")));
        request.setRawHeader("Idempotency-Key", "k-1");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Declared after the manager, so the reply is deleted first. The manager is its parent and
        // would otherwise delete it a second time.
        std::unique_ptr<QNetworkReply> reply(waitFor(network.post(request, QByteArrayLiteral(R"({"text":"hi"})"))));

        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        // An encoded "/" stays inside its segment.
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("channel")).toString(),
            QStringLiteral("c/1"));
        // Requests are looked up by the route's pattern, not by the path that was called. rawPath
        // keeps the encoding as sent and leaves out the query, which is read through
        // queryValues().
        const QList<Request> seen = service.requestsTo("POST", QStringLiteral("/api/v1/channels/:id/messages"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().rawPath, QByteArray("/api/v1/channels/c%2F1/messages"));
        QCOMPARE(seen.first().header("Idempotency-Key"), QByteArray("k-1"));
        // A key given twice keeps both values, in the order sent.
        QCOMPARE(
            seen.first().queryValues(QStringLiteral("tag")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(seen.first().json().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("hi"));
    }

    void scriptedFailuresComeFirstThenTheRoute()
    {
        StandInService service;
        QVERIFY(service.start());
        service.routeJson(
            "GET", QStringLiteral("/api/v1/me"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
        // Scripted answers are used up one per request, in order, before the route is reached: the
        // three identical requests below get 429, 503 and then 200.
        service.script("GET", QStringLiteral("/api/v1/me"),
            {Reply::failure(429, QStringLiteral("slow_down"), QStringLiteral("Too many"))
                    .withHeader("Retry-After", "7"),
                Reply::failure(503)});

        QNetworkAccessManager network;
        const QNetworkRequest request(QUrl(service.apiBaseUrl().toString() + QStringLiteral("/me")));
        std::unique_ptr<QNetworkReply> limited(waitFor(network.get(request)));
        QCOMPARE(limited->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
        QCOMPARE(limited->rawHeader("Retry-After"), QByteArray("7"));
        QCOMPARE(QJsonDocument::fromJson(limited->readAll()).object().value(QStringLiteral("error")).toString(),
            QStringLiteral("slow_down"));

        std::unique_ptr<QNetworkReply> unavailable(waitFor(network.get(request)));
        QCOMPARE(unavailable->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        std::unique_ptr<QNetworkReply> routed(waitFor(network.get(request)));
        QCOMPARE(routed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Scripted answers are recorded like routed ones: two failures and one success make three.
        QCOMPARE(service.requests().size(), 3);
    }

    void dropsConnectionsWithoutAnswering()
    {
        StandInService service;
        QVERIFY(service.start());
        // Qt resends a request whose connection closed before any answer, so drop every time.
        service.route("GET", QStringLiteral("/gone"), [](const Request &) { return Reply::dropped(); });
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(
            waitFor(network.get(QNetworkRequest(QUrl(service.origin().toString() + QStringLiteral("/gone"))))));
        // waitFor() also returns after a timeout, so this rules out a request that is merely still
        // hanging. The missing status below then shows that no HTTP answer came, not even an error
        // one.
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }

    void delaysAnswersAndAnswersUnknownPathsWith404()
    {
        StandInService service;
        QVERIFY(service.start());
        // A script is enough by itself; no route is registered for this path.
        service.script(
            "GET", QStringLiteral("/slow"), {Reply::json(QJsonObject{}).after(std::chrono::milliseconds(300))});
        QNetworkAccessManager network;

        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QNetworkReply> slow(
            waitFor(network.get(QNetworkRequest(QUrl(service.origin().toString() + QStringLiteral("/slow"))))));
        // The answer is held back for 300 ms; the 50 ms of slack allows for a timer that fires a
        // little early.
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(slow->error(), QNetworkReply::NoError);

        std::unique_ptr<QNetworkReply> missing(
            waitFor(network.get(QNetworkRequest(QUrl(service.origin().toString() + QStringLiteral("/nowhere"))))));
        QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    void speaksSockJsAndStompOverItsWebSocket()
    {
        StandInService service;
        QVERIFY(service.start());
        RealtimeEndpoint *realtime = service.realtime();

        QWebSocket socket;
        QStringList received;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &text) { received << text; });
        // SockJS paths end in a server id, a session id and the transport, here 123, abcdef and
        // websocket.
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/vesk/123/abcdef/websocket").arg(service.port())));
        // value(0) gives an empty string while nothing has arrived, where at(0) would assert. "o"
        // is the SockJS open frame.
        QTRY_COMPARE(received.value(0), QStringLiteral("o"));

        // A SockJS client sends a JSON array of strings, here with one encoded STOMP frame in each
        // string.
        const auto sendFrames = [&](const QList<QByteArray> &frames) {
            QJsonArray array;
            for (const QByteArray &frame : frames)
                array.append(QString::fromUtf8(frame));
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        };
        sendFrames({StompFrame{"CONNECT", {{"accept-version", "1.2"}, {"Authorization", "Bearer t"}}, {}}.encode()});
        QTRY_COMPARE(received.size(), 2);
        // The check is on the text as sent, where JSON escapes the line break, so it looks for a
        // backslash followed by "n".
        QVERIFY(received.at(1).startsWith(QStringLiteral("a[\"CONNECTED\\n")));

        sendFrames({StompFrame{"SUBSCRIBE", {{"id", "sub-0"}, {"destination", "/user/queue/events"}}, {}}.encode()});
        // The subscription has to be registered before the push, or there would be nobody to
        // deliver to. The 1 that push() returns matches this one subscription.
        QTRY_COMPARE(realtime->subscriptions().size(), 1);
        QCOMPARE(realtime->push("/user/queue/events", R"({"type":"PING"})"), 1);
        QTRY_COMPARE(received.size(), 3);
        // Unwraps the layers in turn: mid(1) drops the leading "a", the rest is a JSON array, and
        // its first string holds the STOMP frame.
        const QJsonArray frames = QJsonDocument::fromJson(received.at(2).mid(1).toUtf8()).array();
        const QList<StompFrame> messages = StompFrame::decodeAll(frames.at(0).toString().toUtf8());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().command, QByteArray("MESSAGE"));
        QCOMPARE(messages.first().header("subscription"), QByteArray("sub-0"));
        QCOMPARE(messages.first().body, QByteArray(R"({"type":"PING"})"));

        sendFrames({StompFrame{"SEND", {{"destination", "/app/typing"}}, "{}"}.encode()});
        // Nothing comes back to the client for a SEND, so the test polls the service. The CONNECT
        // frame needs no polling, as its answer has already been received.
        QTRY_COMPARE(realtime->receivedFrames("SEND").size(), 1);
        QCOMPARE(realtime->receivedFrames("CONNECT").first().header("Authorization"), QByteArray("Bearer t"));
        QCOMPARE(realtime->upgradeRequests().first().path, QStringLiteral("/ws/vesk/123/abcdef/websocket"));

        // The spy has to exist before closeAll(), so that the disconnection cannot be missed. The
        // close frame must arrive as the last text message before the socket goes down.
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        realtime->closeAll(3000, "Go away!");
        QVERIFY(closed.wait(5000));
        QCOMPARE(received.last(), QStringLiteral("c[3000,\"Go away!\"]"));
        QTRY_COMPARE(realtime->sessionCount(), 0);
    }

    void refusesConnectWhenToldTo()
    {
        StandInService service;
        QVERIFY(service.start());
        // Set before the client connects. The socket still opens and gets its "o"; the refusal
        // comes only as the answer to the STOMP CONNECT frame.
        service.realtime()->refuseConnect("Invalid token");
        QWebSocket socket;
        QStringList received;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &text) { received << text; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/vesk/1/x/websocket").arg(service.port())));
        QTRY_COMPARE(received.size(), 1);
        socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(StompFrame{"CONNECT", {}, {}}.encode())})
                                  .toJson(QJsonDocument::Compact)));
        QTRY_COMPARE(received.size(), 2);
        // Only the start is compared, which leaves the service free to add further headers or a
        // body after the message.
        QVERIFY(received.at(1).startsWith(QStringLiteral("a[\"ERROR\\nmessage:Invalid token")));
    }
};

VESK_TEST_MAIN(TestStandIn)
#include "tst_standin.moc"

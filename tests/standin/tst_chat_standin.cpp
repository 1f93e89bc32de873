// The stand-in's chat service is the contract the chat client is built against, so its
// behaviour is checked here over real sockets with plain Qt clients.
#include "chat_endpoints.h"
#include "core/desktop/deep_link.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "sample_chat.h"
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

// One HTTP reply reduced to what the tests compare. A status of 0 means no HTTP status arrived,
// for instance because the request ran into the time limit in ChatRig::call.
struct Answer {
    int status = 0;
    QJsonValue json;
    // Converting the wrong kind of JSON yields an empty container rather than a failure, so a test
    // that expects an object but gets an array sees missing fields, not a crash.
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    // Reads the machine-readable code of a refusal. It is empty when the answer is an array or has
    // no "error" field, which lets success rows expect an empty code.
    QString error() const { return object().value(QStringLiteral("error")).toString(); }
};

// One member's STOMP session on the stand-in's realtime side.
class StompSession {
public:
    // Opens the socket and queues the CONNECT frame without waiting for either. The caller can
    // subscribe straight away, because everything sent before the connection is up is held in
    // m_pending in order.
    StompSession(quint16 port, const QString &token)
    {
        // The handler captures this, so the session has to stay at one address while its socket
        // lives. The tests keep sessions as locals and never move them.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString &text) {
            // The endpoint speaks SockJS framing, where a leading letter gives the kind of packet.
            // Only "a" packets carry messages; the open packet and heartbeats are dropped here.
            if (!text.startsWith(QLatin1Char('a')))
                return;
            // Behind the letter is a JSON array of strings, and one string may hold several STOMP
            // frames. An incoming a["X","Y"] therefore goes through decodeAll twice, and the
            // results are appended in the order they arrived.
            for (const QJsonValue &part : QJsonDocument::fromJson(text.mid(1).toUtf8()).array()) {
                for (const StompFrame &frame : StompFrame::decodeAll(part.toString().toUtf8()))
                    frames.append(frame);
            }
        });
        // SockJS puts a server segment and a session segment before the transport name. Here they
        // are fixed, so two sessions on one service share the same path and differ by their
        // connection and token.
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/vesk/042/abcdefgh/websocket").arg(port)));
        // The token travels in the STOMP CONNECT frame, not in the HTTP upgrade request. It has to
        // be the first frame queued, since a STOMP client must connect before it subscribes.
        send(StompFrame{"CONNECT", {{"accept-version", "1.2"}, {"Authorization", "Bearer " + token.toUtf8()}}, {}});
    }

    // Queues the frame first and then decides when to write it, so frames from before and after
    // the connection go through the same list and cannot overtake each other.
    void send(const StompFrame &frame)
    {
        m_pending.append(frame);
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            // A one-shot connection is added for every frame sent early. With CONNECT and four
            // subscriptions there are five: the first to fire writes all five frames in one
            // packet, and the other four find the list empty in flush().
            QObject::connect(
                &m_socket, &QWebSocket::connected, &m_socket, [this] { flush(); }, Qt::SingleShotConnection);
            return;
        }
        flush();
    }
    // Gives each subscription of this session its own id, sub-1, sub-2 and so on, as STOMP
    // requires. It returns before the server has registered anything, so a test has to wait for
    // the service's subscription list before it causes events.
    void subscribe(const QByteArray &destination)
    {
        send(StompFrame{
            "SUBSCRIBE", {{"id", "sub-" + QByteArray::number(++m_subscriptions)}, {"destination", destination}}, {}});
    }
    // Decodes the MESSAGE frames received so far for one destination, oldest first. Nothing is
    // taken out of frames, so the sizes are running totals: a second event on a queue shows up as
    // size 2. It does no waiting itself and is meant to be polled with QTRY_COMPARE.
    QList<QJsonObject> eventsOn(const QByteArray &destination) const
    {
        QList<QJsonObject> out;
        for (const StompFrame &frame : frames) {
            if (frame.command == "MESSAGE" && frame.header("destination") == destination)
                out.append(QJsonDocument::fromJson(frame.body).object());
        }
        return out;
    }

    // All frames received in arrival order, including those that are not MESSAGE, such as the
    // reply to CONNECT.
    QList<StompFrame> frames;

private:
    void flush()
    {
        // Several one-shot connections can call this for the same batch. Without the check, the
        // later ones would send an empty array.
        if (m_pending.isEmpty())
            return;
        // The client side of SockJS sends a bare JSON array of strings, without the leading letter
        // that the server uses. Each string is one encoded STOMP frame.
        QJsonArray array;
        for (const StompFrame &frame : std::as_const(m_pending))
            array.append(QString::fromUtf8(frame.encode()));
        m_pending.clear();
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    }

    QWebSocket m_socket;
    // Frames queued but not yet written. It is filled by send() and emptied by flush(), so once
    // the socket is connected it is empty between calls.
    QList<StompFrame> m_pending;
    int m_subscriptions = 0;
};

// The chat service with two members and a few conversations, and a plain HTTP client.
struct ChatRig {
    // The declaration order matters: identity is built on service, and chat on both. Members are
    // destroyed in reverse, so chat goes first and service outlives the two that refer to it.
    StandInService service;
    IdentityEndpoints identity{service};
    ChatEndpoints chat{service, identity};
    QNetworkAccessManager network;
    // Access tokens of the two members. call() puts them in when it is given the short names "ada"
    // and "bo".
    QString ada;
    QString bo;

    ChatRig()
    {
        service.start();
        ada = identity.signIn(QStringLiteral("u-ada")).first;
        bo = identity.signIn(QStringLiteral("u-bo")).first;
        chat.people.insert(QStringLiteral("u-bo"),
            ChatPerson{QStringLiteral("u-bo"), QStringLiteral("Bo"), QStringLiteral("Marsh"), {}});
        // Membership is what the tests lean on: both members share c1, so one can write while the
        // other watches unread counts or live events. It starts without messages, and several
        // tests count from zero.
        chat.addChannel(QStringLiteral("c1"), QStringLiteral("PUBLIC"), QStringLiteral("general"),
            {QStringLiteral("u-ada"), QStringLiteral("u-bo")});
        // Ada is left out on purpose of the test data: requests she makes here are refused with
        // not_a_member, as opposed to channel_not_found for an id that does not exist.
        chat.addChannel(
            QStringLiteral("c-other"), QStringLiteral("PRIVATE"), QStringLiteral("secret"), {QStringLiteral("u-bo")});
        // Ada belongs to this channel and still may not post in it. addChannel returns a reference
        // to the channel, so the flag set on the result is the one the service checks. The member
        // order differs from the other shared channels: Bo comes first.
        chat.addChannel(QStringLiteral("c-ro"), QStringLiteral("PUBLIC"), QStringLiteral("news"),
                {QStringLiteral("u-bo"), QStringLiteral("u-ada")})
            .readOnly
            = true;
        // The one meeting of the rig. Later tests rely on Ada being allowed to admit people from
        // its lobby and to change its access, while Bo, also a member, gets not_allowed when he
        // tries to admit.
        chat.addChannel(QStringLiteral("c-meet"), QStringLiteral("EVENT"), QStringLiteral("Sync"),
            {QStringLiteral("u-ada"), QStringLiteral("u-bo")});
    }

    // Makes one request and blocks until it is answered, so tests read as a plain sequence. The
    // wait runs the event loop, which also lets open StompSession sockets send and receive in the
    // meantime.
    Answer call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
        const QString &token = QStringLiteral("ada"), const QByteArray &idempotencyKey = {})
    {
        // The path is joined on as text, query included, so callers must percent-encode reserved
        // characters in it themselves, as the unfurl tests do.
        QNetworkRequest request(QUrl(service.apiBaseUrl().toString() + path));
        // "ada" and "bo" are replaced by their tokens and any other text is sent as it is. That is
        // how a made-up token, an expired one or a third person's token gets through. An empty
        // text leaves the Authorization header out altogether.
        const QString bearer = token == QLatin1String("ada") ? ada : token == QLatin1String("bo") ? bo : token;
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        if (!idempotencyKey.isEmpty())
            request.setRawHeader("Idempotency-Key", idempotencyKey);
        QByteArray payload;
        // The default body is a null value, which sends no payload and no content type. An empty
        // object is different: it passes this test and is sent as JSON, which is why some calls
        // pass QJsonObject{} explicitly.
        if (body.isObject() || body.isArray()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            payload
                = body.isObject() ? QJsonDocument(body.toObject()).toJson() : QJsonDocument(body.toArray()).toJson();
        }
        // sendCustomRequest takes the verb as data, so GET, PATCH, PUT and DELETE share this one
        // path. The caller owns the reply, and the unique_ptr frees it once its data has been
        // copied out.
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, payload));
        // The spy is set up before the check so that a finish during the wait is noticed. A reply
        // that is already finished would not emit again, and waiting for it would cost the full
        // five seconds.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(5000);
        // An empty or unreadable payload parses to a null document, which ends up as an empty
        // object below. A 204 answer can thus be handled like the others.
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object())};
    }

    // Posts to a channel as Ada. An empty key sends no Idempotency-Key header, so repeated calls
    // without one store separate messages.
    Answer send(const QString &channel, const QString &text, const QByteArray &key = {})
    {
        return call("POST", QStringLiteral("/channels/%1/messages").arg(channel),
            QJsonObject{{QStringLiteral("body"), text}}, QStringLiteral("ada"), key);
    }

    // Asks as Ada for the events of one channel after a sequence number. The endpoint takes a list
    // of cursors, so the answer is a list too, and with this single cursor the tests read its
    // entry 0.
    Answer resync(const QString &channel, qint64 afterSeq)
    {
        return call("POST", QStringLiteral("/vesk/resync"),
            QJsonObject{{QStringLiteral("cursors"),
                QJsonArray{
                    QJsonObject{{QStringLiteral("channelId"), channel}, {QStringLiteral("afterSeq"), afterSeq}}}}});
    }
};

// Collects one field from each object in an array, keeping order and length. A value that is
// missing or not a string becomes an empty string instead of being skipped, so the size of the
// result equals the number of entries.
QStringList texts(const QJsonArray &messages, const QString &key = QStringLiteral("body"))
{
    QStringList out;
    for (const QJsonValue &message : messages)
        out.append(message.toObject().value(key).toString());
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the one it is named after. Each test builds its own ChatRig, so nothing carries over from one
// test or row to the next.
class TestChatStandIn : public QObject {
    Q_OBJECT

private slots:
    void refusesRequestsWithoutAValidBearer_data()
    {
        // The rows hold what is passed to ChatRig::call, not finished headers. "ada" is resolved
        // there, while "expired" is a marker the test itself replaces, because a token can be
        // issued only once a rig exists.
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << QString() << 401 << QStringLiteral("invalid_token");
        QTest::newRow("never issued") << QStringLiteral("e30.e30.forged") << 401 << QStringLiteral("invalid_token");
        QTest::newRow("expired") << QStringLiteral("expired") << 401 << QStringLiteral("token_expired");
        QTest::newRow("issued") << QStringLiteral("ada") << 200 << QString();
    }
    void refusesRequestsWithoutAValidBearer()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, code);
        ChatRig rig;
        // The negative lifetime makes the token expired from the start, so the row needs no
        // waiting. It is issued by this rig's own identity service, which sets it apart from the
        // row with a token that was never issued.
        if (token == QLatin1String("expired"))
            token = rig.identity.newAccessToken(QStringLiteral("u-ada"), -60);
        // One list of channels, one read inside a channel and one personal read, so the bearer
        // check is seen to cover different kinds of routes and not just one handler.
        for (const auto &[method, path] : {std::pair{QByteArray("GET"), QStringLiteral("/channels")},
                 std::pair{QByteArray("GET"), QStringLiteral("/channels/c1/messages")},
                 std::pair{QByteArray("GET"), QStringLiteral("/me/vesk/unread-counts")}}) {
            const Answer answer = rig.call(method, path, {}, token);
            QCOMPARE(answer.status, status);
            if (status == 401) {
                QCOMPARE(answer.error(), code);
                // Besides the code, a refusal has to carry some text in "message". The wording
                // itself is left open.
                QVERIFY(!answer.object().value(QStringLiteral("message")).toString().isEmpty());
            }
        }
        // A refused write stores nothing.
        QCOMPARE(rig.send(QStringLiteral("c1"), QStringLiteral("hi")).status, 201);
        // Ada's valid write just before leaves exactly one message. This second write uses the
        // row's token, so the count stays at 1 for the refused rows and becomes 2 for the issued
        // one. The first write also shows that the channel itself accepts messages.
        rig.call("POST", QStringLiteral("/channels/c1/messages"),
            QJsonObject{{QStringLiteral("body"), QStringLiteral("x")}}, token);
        QCOMPARE(rig.chat.channel(QStringLiteral("c1"))->messages.size(), status == 401 ? 1 : 2);
    }

    void validatesLikeTheService_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The three helpers keep each row to one line: this one builds a message body, row
        // converts plain literals to the column types, and pair builds an object with two fields.
        const auto text = [](const QString &body) { return QJsonObject{{QStringLiteral("body"), body}}; };
        const auto row = [](const char *name, const char *method, const char *path, const QJsonObject &body, int status,
                             const char *code) {
            QTest::newRow(name) << QByteArray(method) << QString::fromUtf8(path) << body << status
                                << QString::fromUtf8(code);
        };
        const auto pair = [](const char *a, const QJsonValue &x, const char *b, const QJsonValue &y) {
            return QJsonObject{{QString::fromUtf8(a), x}, {QString::fromUtf8(b), y}};
        };
        // Each row breaks one rule on an otherwise acceptable request, so the expected code points
        // at that rule. All of them are sent as Ada.
        row("unknown channel", "GET", "/channels/nope/messages", {}, 404, "channel_not_found");
        row("not a member", "POST", "/channels/c-other/messages", text(QStringLiteral("hi")), 403, "not_a_member");
        // Spaces and line breaks alone count as no text. The next row has a number in place of the
        // text and gets a different code, so a wrong type is not treated as an empty message.
        row("empty text", "POST", "/channels/c1/messages", text(QStringLiteral("  \n ")), 400, "empty_message");
        row("text of another type", "POST", "/channels/c1/messages", QJsonObject{{QStringLiteral("body"), 5}}, 400,
            "invalid_body");
        row("unknown level", "POST", "/channels/c1/messages",
            pair("body", QStringLiteral("x"), "deliveryLevel", QStringLiteral("LOUD")), 400, "invalid_delivery_level");
        // The rig starts without messages, so m-0 cannot exist. The same id serves the row that
        // edits an unknown message, where it gives 404 rather than 400.
        row("quote of nothing", "POST", "/channels/c1/messages",
            pair("body", QStringLiteral("x"), "replyToId", QStringLiteral("m-0")), 400, "unknown_reply_target");
        row("read-only channel", "POST", "/channels/c-ro/messages", text(QStringLiteral("hi")), 403,
            "channel_read_only");
        // A limit that is too large is refused, not quietly reduced to the largest page.
        row("page too large", "GET", "/channels/c1/messages?limit=500", {}, 400, "invalid_limit");
        row("unknown message", "PATCH", "/messages/m-0", text(QStringLiteral("x")), 404, "message_not_found");
        row("poll of one choice", "POST", "/channels/c1/polls",
            pair("question", QStringLiteral("Q?"), "options", QJsonArray{QStringLiteral("a")}), 400, "invalid_options");
        row("schedule in the past", "POST", "/channels/c1/scheduled-messages",
            pair("body", QStringLiteral("x"), "scheduledFor", QStringLiteral("2001-01-01T00:00:00.000Z")), 400,
            "scheduled_in_past");
        // 8001 characters is over the limit, so the longest accepted draft is at most 8000.
        row("draft too long", "PUT", "/channels/c1/draft", text(QString(8001, QLatin1Char('x'))), 400,
            "draft_too_long");
        row("shortcode with capitals", "POST", "/custom-emojis",
            pair("shortcode", QStringLiteral("Parrot"), "fileRef", QStringLiteral("f")), 400, "invalid_shortcode");
        // c1 is a public channel, not a meeting. Ada may read it, yet its lobby is answered as not
        // found.
        row("no lobby outside meetings", "GET", "/channels/c1/lobby/waiting", {}, 404, "lobby_not_found");
        // The address is percent-encoded so that its colon and slashes stay inside the query
        // value. Decoded it is a well-formed ftp address, so the scheme is what gets it refused.
        row("unfurl of another scheme", "GET", "/vesk/unfurl?url=ftp%3A%2F%2Fx.test%2Fa", {}, 400, "invalid_url");
        row("unknown meeting", "POST", "/meetings/join",
            QJsonObject{{QStringLiteral("meetingNumber"), QStringLiteral("1")}}, 404, "meeting_not_found");
    }
    void validatesLikeTheService()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ChatRig rig;
        // Rows with an empty body object are sent without any payload, since a GET should not
        // carry "{}". The null value makes call() leave out the content type too.
        const Answer answer = rig.call(method, path, body.isEmpty() ? QJsonValue() : QJsonValue(body));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error(), code);
        QVERIFY(!answer.object().value(QStringLiteral("message")).toString().isEmpty());
        // No row may leave a trace: c1 has no messages after the refusal, even where the request
        // was a post to it with just one bad field.
        QCOMPARE(rig.chat.channel(QStringLiteral("c1"))->messages.size(), 0);
    }

    void refusesAnEntryPolicyAboveTheOrganisationsCapWithItsCode()
    {
        ChatRig rig;
        // This refusal has its own form: status 422 with the code under meta.errorCode, not in the
        // top-level "error" field that Answer::error() reads. A client has to look in both places.
        const Answer capped = rig.call("PATCH", QStringLiteral("/channels/c-meet/meeting-access"),
            QJsonObject{{QStringLiteral("lobbyBypass"), QStringLiteral("EVERYONE")}});
        QCOMPARE(capped.status, 422);
        QCOMPARE(capped.object().value(QStringLiteral("meta")).toObject().value(QStringLiteral("errorCode")).toString(),
            QStringLiteral("MEETING_LOBBY_BYPASS_CAPPED"));
        // NOBODY is within the cap, so the same request with that value succeeds. The GET that
        // follows shows the value was stored and not merely echoed in the answer.
        const Answer saved = rig.call("PATCH", QStringLiteral("/channels/c-meet/meeting-access"),
            QJsonObject{{QStringLiteral("lobbyBypass"), QStringLiteral("NOBODY")}});
        QCOMPARE(saved.status, 200);
        QCOMPARE(rig.call("GET", QStringLiteral("/channels/c-meet/meeting-access"))
                     .object()
                     .value(QStringLiteral("lobbyBypass"))
                     .toString(),
            QStringLiteral("NOBODY"));
    }

    void pagesComeInOrder()
    {
        ChatRig rig;
        ChatChannel &general = *rig.chat.channel(QStringLiteral("c1"));
        // The messages go straight into the channel, which is quicker than 60 requests and allows
        // chosen times. They are one second apart and all in the past: number 1 is 99 seconds old
        // and number 60 is 40 seconds old.
        for (int i = 1; i <= 60; ++i) {
            ChatMessageRecord message;
            message.authorId = QStringLiteral("u-bo");
            message.body = QString::number(i);
            message.createdAt = QDateTime::currentDateTimeUtc().addSecs(i - 100);
            rig.chat.addHistory(general, message);
        }
        // A page without a cursor holds the newest messages but lists them oldest first. With 60
        // messages and a limit of 50, it skips 1 to 10 and runs from 11 to 60; with a limit of 3
        // it is 58, 59, 60.
        QStringList expected;
        for (int i = 11; i <= 60; ++i)
            expected.append(QString::number(i));
        QCOMPARE(texts(rig.call("GET", QStringLiteral("/channels/c1/messages?limit=50"))
                           .object()
                           .value(QStringLiteral("messages"))
                           .toArray()),
            expected);
        QCOMPARE(texts(rig.call("GET", QStringLiteral("/channels/c1/messages?limit=3"))
                           .object()
                           .value(QStringLiteral("messages"))
                           .toArray()),
            (QStringList{QStringLiteral("58"), QStringLiteral("59"), QStringLiteral("60")}));

        // Three more members make five, an odd number, so pages of two end in a short one. general
        // refers to the service's own channel, so the additions are visible to the next request.
        for (const char *name : {"u-cy", "u-dee", "u-eli"})
            general.members.append(ChatMember{.userId = QString::fromLatin1(name)});
        QStringList walked;
        QList<bool> lasts;
        // Pages count from 0 and hold 2, 2 and 1 members. Joined together they must give the
        // members once each, in the order they were added, and "last" may be true just for the
        // third.
        for (int page = 0; page < 3; ++page) {
            const QJsonObject answer
                = rig.call("GET", QStringLiteral("/channels/c1/members?limit=2&page=%1").arg(page)).object();
            walked += texts(answer.value(QStringLiteral("content")).toArray(), QStringLiteral("userId"));
            lasts.append(answer.value(QStringLiteral("last")).toBool());
        }
        QCOMPARE(walked,
            (QStringList{QStringLiteral("u-ada"), QStringLiteral("u-bo"), QStringLiteral("u-cy"),
                QStringLiteral("u-dee"), QStringLiteral("u-eli")}));
        QCOMPARE(lasts, (QList<bool>{false, false, true}));
    }

    void theSameIdempotencyKeyStoresOneMessageAndRepeatsTheFirstAnswer()
    {
        ChatRig rig;
        // A refused attempt is not remembered: the corrected retry with the same key goes through.
        QCOMPARE(rig.send(QStringLiteral("c1"), QStringLiteral("   "), "key-1").status, 400);
        // The two attempts share a key but differ in text. The second is answered with the first
        // message, unchanged, so the key decides and the new text is ignored. A client that lost
        // the first answer can repeat the request without posting twice.
        const Answer first = rig.send(QStringLiteral("c1"), QStringLiteral("hello"), "key-1");
        const Answer again = rig.send(QStringLiteral("c1"), QStringLiteral("hello, edited in flight"), "key-1");
        QCOMPARE(first.status, 201);
        QCOMPARE(again.status, 201);
        QCOMPARE(again.object(), first.object());
        // The key comes back as clientId, which lets a client match the stored message to the one
        // it is still showing as being sent.
        QCOMPARE(first.object().value(QStringLiteral("clientId")).toString(), QStringLiteral("key-1"));
        // The same text under a new key is a new message; equal text alone does not make a
        // duplicate.
        QCOMPARE(rig.send(QStringLiteral("c1"), QStringLiteral("hello"), "key-2").status, 201);
        // The key belongs to its sender: Bo's own "key-1" is another message.
        QCOMPARE(rig.call("POST", QStringLiteral("/channels/c1/messages"),
                        QJsonObject{{QStringLiteral("body"), QStringLiteral("hi Ada")}}, QStringLiteral("bo"), "key-1")
                     .status,
            201);
        // Of the five attempts, the blank one was refused and one was a repeat, which leaves three
        // messages.
        QCOMPARE(texts(rig.call("GET", QStringLiteral("/channels/c1/messages"))
                           .object()
                           .value(QStringLiteral("messages"))
                           .toArray()),
            (QStringList{QStringLiteral("hello"), QStringLiteral("hello"), QStringLiteral("hi Ada")}));
        // The sequence number has moved three times as well, so neither the refused attempt nor
        // the repeated one used up a number or left a gap.
        QCOMPARE(rig.chat.channel(QStringLiteral("c1"))->seq, qint64(3));

        // Thread replies honour the key the same way.
        const QString root = first.object().value(QStringLiteral("id")).toString();
        const QString thread = QStringLiteral("/channels/c1/messages/%1/thread/messages").arg(root);
        const QJsonObject reply{{QStringLiteral("body"), QStringLiteral("in thread")}};
        const Answer inThread = rig.call("POST", thread, reply, QStringLiteral("ada"), "key-3");
        // Sends the reply a second time with the same key and expects the identical answer. The
        // reads below confirm it: the thread holds one message, and the root's replyCount is 1 and
        // not 2.
        QCOMPARE(rig.call("POST", thread, reply, QStringLiteral("ada"), "key-3").object(), inThread.object());
        const QJsonObject read = rig.call("GET", QStringLiteral("/channels/c1/messages/%1/thread").arg(root)).object();
        QCOMPARE(read.value(QStringLiteral("messages")).toArray().size(), 1);
        QCOMPARE(read.value(QStringLiteral("root")).toObject().value(QStringLiteral("replyCount")).toInt(), 1);
    }

    void theJournalReplaysAfterACursor_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("afterSeq");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("nextSeq");
        QTest::addColumn<bool>("hasMore");
        // The events the test's writes produce, in order, with sequence numbers 1 to 6. The rows
        // cut their expectation out of this list: after cursor 3 the rest is all.mid(3), numbers 4
        // to 6.
        const QStringList all{QStringLiteral("MESSAGE_POSTED"), QStringLiteral("MESSAGE_POSTED"),
            QStringLiteral("REACTION_ADDED"), QStringLiteral("MESSAGE_EDITED"), QStringLiteral("MESSAGE_PINNED"),
            QStringLiteral("MESSAGE_DELETED")};
        QTest::newRow("from the start") << 100 << 0 << all << 6 << false;
        QTest::newRow("after the reaction") << 100 << 3 << all.mid(3) << 6 << false;
        // With nothing new, nextSeq stays at the cursor that was sent, so a client can store it
        // without a special case.
        QTest::newRow("up to date") << 100 << 6 << QStringList() << 6 << false;
        // These two rows form one walk. A batch of 4 from cursor 0 gives events 1 to 4, nextSeq 4
        // and hasMore true; asking again after 4 gives events 5 and 6 and ends it.
        QTest::newRow("in batches") << 4 << 0 << all.mid(0, 4) << 4 << true;
        QTest::newRow("the next batch") << 4 << 4 << all.mid(4) << 6 << false;
    }
    void theJournalReplaysAfterACursor()
    {
        QFETCH(int, batch);
        QFETCH(int, afterSeq);
        QFETCH(QStringList, types);
        QFETCH(int, nextSeq);
        QFETCH(bool, hasMore);
        ChatRig rig;
        rig.chat.resyncBatch = batch;
        // From here to the DELETE, each request adds exactly one journal entry, so their order
        // must match the list in the data function. The deletion hits the second message, which
        // leaves the first for the reaction, edit and pin.
        const QString first
            = rig.send(QStringLiteral("c1"), QStringLiteral("one")).object().value(QStringLiteral("id")).toString();
        const QString second
            = rig.send(QStringLiteral("c1"), QStringLiteral("two")).object().value(QStringLiteral("id")).toString();
        rig.call("POST", QStringLiteral("/messages/%1/reactions").arg(first),
            QJsonObject{{QStringLiteral("emoji"), QStringLiteral("👍")}});
        rig.call("PATCH", QStringLiteral("/messages/%1").arg(first),
            QJsonObject{{QStringLiteral("body"), QStringLiteral("one!")}});
        rig.call("POST", QStringLiteral("/messages/%1/pin").arg(first), QJsonObject{});
        rig.call("DELETE", QStringLiteral("/messages/%1").arg(second));

        const QJsonObject entry = rig.resync(QStringLiteral("c1"), afterSeq)
                                      .object()
                                      .value(QStringLiteral("channels"))
                                      .toArray()
                                      .at(0)
                                      .toObject();
        QCOMPARE(entry.value(QStringLiteral("channelId")).toString(), QStringLiteral("c1"));
        const QJsonArray events = entry.value(QStringLiteral("events")).toArray();
        QCOMPARE(texts(events, QStringLiteral("eventType")), types);
        // Numbers must follow the cursor without gaps: after cursor 3 the events carry 4, 5 and 6.
        // A client can therefore tell a lost event from a jump in seq. The payload names the
        // channel again, so an event can be handled on its own.
        for (qsizetype i = 0; i < events.size(); ++i) {
            const QJsonObject event = events.at(i).toObject();
            QCOMPARE(event.value(QStringLiteral("seq")).toInteger(), qint64(afterSeq + 1 + i));
            QCOMPARE(event.value(QStringLiteral("payload")).toObject().value(QStringLiteral("channelId")).toString(),
                QStringLiteral("c1"));
        }
        QCOMPARE(entry.value(QStringLiteral("nextSeq")).toInt(), nextSeq);
        QCOMPARE(entry.value(QStringLiteral("hasMore")).toBool(), hasMore);
        // A served cursor, even one with nothing to deliver, must not ask for a snapshot or carry
        // an error code. Those two answers are covered by the next test.
        QCOMPARE(entry.value(QStringLiteral("needsSnapshot")).toBool(), false);
        QVERIFY(!entry.contains(QStringLiteral("errorCode")));
    }

    void cursorsTheJournalCannotServeAskForASnapshot()
    {
        ChatRig rig;
        // With room for three entries, five posts leave numbers 3, 4 and 5 in the journal. The
        // cursors below sit on either side of that edge.
        rig.chat.journalLimit = 3;
        for (int i = 0; i < 5; ++i)
            rig.send(QStringLiteral("c1"), QStringLiteral("m%1").arg(i));
        const auto entryFor = [&](const QString &channel, qint64 after) {
            return rig.resync(channel, after).object().value(QStringLiteral("channels")).toArray().at(0).toObject();
        };
        // After cursor 1 the next event is number 2, which is gone, so replaying from 3 would hide
        // a gap. Cursor 9 lies beyond the newest number, 5, and is answered the same way.
        QCOMPARE(entryFor(QStringLiteral("c1"), 1).value(QStringLiteral("needsSnapshot")).toBool(), true); // forgotten
        QCOMPARE(
            entryFor(QStringLiteral("c1"), 9).value(QStringLiteral("needsSnapshot")).toBool(), true); // never given
        // Cursor 2 is the oldest that can still be served, as its next event, number 3, is kept.
        // seq is a number, so texts() yields empty strings here; just the count of three is
        // checked.
        QCOMPARE(
            texts(entryFor(QStringLiteral("c1"), 2).value(QStringLiteral("events")).toArray(), QStringLiteral("seq"))
                .size(),
            3);
        // A bad channel is reported inside its own entry, so in a request with several cursors the
        // entry shows which channel was at fault.
        QCOMPARE(entryFor(QStringLiteral("nope"), 0).value(QStringLiteral("errorCode")).toString(),
            QStringLiteral("channel_not_found"));
        QCOMPARE(entryFor(QStringLiteral("c-other"), 0).value(QStringLiteral("errorCode")).toString(),
            QStringLiteral("not_a_member"));
        // The snapshot gives the cursor to go on from, 5, even though the limit of 1 cuts the
        // messages down to the newest. The number of messages returned says nothing about the
        // cursor.
        const QJsonObject snapshot
            = rig.call("GET", QStringLiteral("/channels/c1/events/snapshot?messageLimit=1")).object();
        QCOMPARE(snapshot.value(QStringLiteral("newCursor")).toInt(), 5);
        QCOMPARE(texts(snapshot.value(QStringLiteral("messages")).toArray()), QStringList{QStringLiteral("m4")});

        // 101 cursors are too many, even for one channel repeated. Unlike an unknown channel, this
        // refuses the request as a whole, with the code in the top-level "error" field.
        QJsonArray tooMany;
        for (int i = 0; i < 101; ++i)
            tooMany.append(
                QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")}, {QStringLiteral("afterSeq"), 0}});
        QCOMPARE(
            rig.call("POST", QStringLiteral("/vesk/resync"), QJsonObject{{QStringLiteral("cursors"), tooMany}}).error(),
            QStringLiteral("too_many_cursors"));
    }

    void echoesWritesLiveOnTheChannelTopics()
    {
        ChatRig rig;
        StompSession ada(rig.service.port(), rig.ada);
        StompSession bo(rig.service.port(), rig.bo);
        // Messages, reactions and pins have separate topics, so a client has to subscribe to each.
        // The user queue is named alike for both members, but the service delivers to the
        // session's own user.
        for (const QByteArray &topic : {QByteArray("/topic/channel.c1"), QByteArray("/topic/channel.c1.reactions"),
                 QByteArray("/topic/channel.c1.pins"), QByteArray("/user/queue/conversations")})
            ada.subscribe(topic);
        bo.subscribe("/user/queue/conversations");
        // Subscribing is asynchronous. The test waits until Ada's four subscriptions and Bo's one
        // are registered before it writes, as an event sent earlier could miss them.
        QTRY_COMPARE(rig.service.realtime()->subscriptions().size(), 5);

        const QJsonObject sent = rig.send(QStringLiteral("c1"), QStringLiteral("live"), "client-7").object();
        QTRY_COMPARE(ada.eventsOn("/topic/channel.c1").size(), 1);
        const QJsonObject posted = ada.eventsOn("/topic/channel.c1").first();
        QCOMPARE(posted.value(QStringLiteral("type")).toString(), QStringLiteral("MESSAGE_POSTED"));
        const QJsonObject data = posted.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("channelId")).toString(), QStringLiteral("c1"));
        // The live event and the HTTP answer must name the same message, and clientId repeats the
        // key of the request. The sender gets her own message on the topic too and needs these to
        // recognise it.
        QCOMPARE(data.value(QStringLiteral("messageId")).toString(), sent.value(QStringLiteral("id")).toString());
        QCOMPARE(data.value(QStringLiteral("clientId")).toString(), QStringLiteral("client-7"));
        QCOMPARE(data.value(QStringLiteral("body")).toString(), QStringLiteral("live"));
        // Members looking elsewhere hear of it on their own queue.
        QTRY_COMPARE(bo.eventsOn("/user/queue/conversations").size(), 1);

        // Bo reacts and Ada pins, so the reaction event must name the one who acted, u-bo, and not
        // the author of the message.
        const QString id = sent.value(QStringLiteral("id")).toString();
        rig.call("POST", QStringLiteral("/messages/%1/reactions").arg(id),
            QJsonObject{{QStringLiteral("emoji"), QStringLiteral("🎉")}}, QStringLiteral("bo"));
        rig.call("POST", QStringLiteral("/messages/%1/pin").arg(id), QJsonObject{});
        QTRY_COMPARE(ada.eventsOn("/topic/channel.c1.reactions").size(), 1);
        QTRY_COMPARE(ada.eventsOn("/topic/channel.c1.pins").size(), 1);
        const QJsonObject reaction = ada.eventsOn("/topic/channel.c1.reactions").first();
        QCOMPARE(reaction.value(QStringLiteral("type")).toString(), QStringLiteral("REACTION_ADDED"));
        QCOMPARE(reaction.value(QStringLiteral("data")).toObject().value(QStringLiteral("userId")).toString(),
            QStringLiteral("u-bo"));
        QCOMPARE(ada.eventsOn("/topic/channel.c1.pins").first().value(QStringLiteral("type")).toString(),
            QStringLiteral("MESSAGE_PINNED"));

        // My preferences reach my sessions only.
        rig.call("PATCH", QStringLiteral("/channels/c1/members/me"), QJsonObject{{QStringLiteral("favorite"), true}});
        // The first of the two events on Ada's queue came from her own post. A total of 2 also
        // shows that the reaction and the pin put nothing there.
        QTRY_COMPARE(ada.eventsOn("/user/queue/conversations").size(), 2);
        QCOMPARE(ada.eventsOn("/user/queue/conversations").last().value(QStringLiteral("type")).toString(),
            QStringLiteral("CONVERSATION_PREFERENCES_UPDATED"));
        // Bo's count is read after Ada's event has arrived and is still the 1 from the post.
        QCOMPARE(bo.eventsOn("/user/queue/conversations").size(), 1);
    }

    void readMarkersDriveUnreadCounts()
    {
        ChatRig rig;
        QStringList ids;
        // Bo writes b0, b1 and b2. They have to come from someone else, as Ada's own messages
        // would not count as unread for her.
        for (int i = 0; i < 3; ++i)
            ids.append(rig.call("POST", QStringLiteral("/channels/c1/messages"),
                              QJsonObject{{QStringLiteral("body"), QStringLiteral("b%1").arg(i)}}, QStringLiteral("bo"))
                           .object()
                           .value(QStringLiteral("id"))
                           .toString());
        // Asks the service anew on each use. The result -1 means c1 was missing from the list,
        // which keeps that apart from a channel listed with 0 unread.
        const auto unread = [&] {
            for (const QJsonValue &entry : rig.call("GET", QStringLiteral("/me/vesk/unread-counts"))
                                               .object()
                                               .value(QStringLiteral("channels"))
                                               .toArray()) {
                if (entry.toObject().value(QStringLiteral("channelId")) == QStringLiteral("c1"))
                    return entry.toObject().value(QStringLiteral("unreadCount")).toInt();
            }
            return -1;
        };
        QCOMPARE(unread(), 3);
        // Reading up to b1 leaves just b2 unread. The answer is 204, without a body.
        QCOMPARE(rig.call("PUT", QStringLiteral("/channels/c1/read-cursor"),
                        QJsonObject{{QStringLiteral("lastReadMessageId"), ids.at(1)}})
                     .status,
            204);
        QCOMPARE(unread(), 1);
        // Reading an older message does not move the marker back; marking unread does.
        rig.call("PUT", QStringLiteral("/channels/c1/read-cursor"),
            QJsonObject{{QStringLiteral("lastReadMessageId"), ids.at(0)}});
        QCOMPARE(unread(), 1);
        // The id is again the last message read, not the first unread one: naming b0 leaves b1 and
        // b2, hence 2. The same id sent to read-cursor just before changed nothing, so moving back
        // takes this separate request.
        QCOMPARE(rig.call("POST", QStringLiteral("/channels/c1/mark-unread"),
                        QJsonObject{{QStringLiteral("lastReadMessageId"), ids.at(0)}})
                     .object()
                     .value(QStringLiteral("unreadCount"))
                     .toInt(),
            2);
        QCOMPARE(unread(), 2);
        // My own message reads everything before it.
        rig.send(QStringLiteral("c1"), QStringLiteral("caught up"));
        QCOMPARE(unread(), 0);
    }

    void aMeetingGuestWaitsInTheLobbyUntilAnOrganiserAdmits()
    {
        ChatRig rig;
        ChatChannel &meeting = *rig.chat.channel(QStringLiteral("c-meet"));
        // The meeting is set up directly on the channel, which fixes the number and passcode the
        // guest types. NOBODY means no one skips the lobby, so the guest is sure to be held.
        meeting.meetingNumber = QStringLiteral("123456789");
        meeting.passcode = QStringLiteral("4242");
        meeting.lobbyBypass = QStringLiteral("NOBODY");
        // A third person who is in none of the rig's channels. The token is passed to call() as it
        // is, since there is no short name for it.
        const QString cy = rig.identity.signIn(QStringLiteral("u-cy")).first;
        // The spaces around the number are intended: a number pasted with blanks must still find
        // the meeting.
        const auto join = [&](const QString &passcode) {
            return rig.call("POST", QStringLiteral("/meetings/join"),
                QJsonObject{{QStringLiteral("meetingNumber"), QStringLiteral(" 123456789 ")},
                    {QStringLiteral("passcode"), passcode}},
                cy);
        };
        QCOMPARE(join(QStringLiteral("0000")).error(), QStringLiteral("invalid_passcode"));
        // Being held is a successful answer, not an error. It names the channel under "member" so
        // the guest's client knows what it waits for, while alreadyMember stays false until
        // admission.
        const QJsonObject held = join(QStringLiteral("4242")).object();
        QCOMPARE(held.value(QStringLiteral("heldInLobby")).toBool(), true);
        QCOMPARE(held.value(QStringLiteral("alreadyMember")).toBool(), false);
        QCOMPARE(held.value(QStringLiteral("member")).toObject().value(QStringLiteral("channelId")).toString(),
            QStringLiteral("c-meet"));
        QCOMPARE(
            texts(rig.call("GET", QStringLiteral("/channels/c-meet/lobby/waiting")).array(), QStringLiteral("userId")),
            QStringList{QStringLiteral("u-cy")});

        // Bo belongs to the meeting and is still refused, so membership alone does not allow
        // admitting. The refused attempt must not let the guest in; Ada's request after it does.
        QCOMPARE(
            rig.call("POST", QStringLiteral("/channels/c-meet/lobby/admit/u-cy"), QJsonObject{}, QStringLiteral("bo"))
                .error(),
            QStringLiteral("not_allowed"));
        QCOMPARE(rig.call("POST", QStringLiteral("/channels/c-meet/lobby/admit/u-cy"), QJsonObject{}).status, 200);
        QVERIFY(rig.call("GET", QStringLiteral("/channels/c-meet/lobby/waiting")).array().isEmpty());
        // The guest repeats the same join and is now reported as a member. Reading the messages
        // shows that admission really opened the channel.
        QCOMPARE(join(QStringLiteral("4242")).object().value(QStringLiteral("alreadyMember")).toBool(), true);
        QCOMPARE(rig.call("GET", QStringLiteral("/channels/c-meet/messages"), {}, cy).status, 200);
    }

    void scheduledMessagesAreSentWhenDueOrReportedToTheirAuthor()
    {
        ChatRig rig;
        StompSession ada(rig.service.port(), rig.ada);
        ada.subscribe("/user/queue/scheduled");
        QTRY_COMPARE(rig.service.realtime()->subscriptions().size(), 1);
        // Due 300 milliseconds ahead, so the test stays short. The time is written with
        // milliseconds because whole seconds could fall in the past: 5.100 s plus 300 ms is 5.400,
        // which would be cut to 5.000 and refused.
        const auto schedule = [&](const QString &channel, const QString &text) {
            return rig.call("POST", QStringLiteral("/channels/%1/scheduled-messages").arg(channel),
                QJsonObject{{QStringLiteral("body"), text},
                    {QStringLiteral("scheduledFor"),
                        QDateTime::currentDateTimeUtc().addMSecs(300).toString(Qt::ISODateWithMs)}});
        };
        QCOMPARE(schedule(QStringLiteral("c1"), QStringLiteral("later")).status, 201);
        // Scheduling into the read-only channel is accepted. Whether the author may post there is
        // decided when the message is due, so the failure has to reach her later by another way.
        const QString refused
            = schedule(QStringLiteral("c-ro"), QStringLiteral("news")).object().value(QStringLiteral("id")).toString();
        QCOMPARE(rig.call("GET", QStringLiteral("/me/vesk/scheduled-messages")).array().size(), 2);

        // The service sends the message by itself; no request triggers it. The waiting macro keeps
        // the event loop running until it appears.
        QTRY_COMPARE(rig.chat.channel(QStringLiteral("c1"))->messages.size(), 1);
        QCOMPARE(rig.chat.channel(QStringLiteral("c1"))->messages.first().body, QStringLiteral("later"));
        QTRY_COMPARE(ada.eventsOn("/user/queue/scheduled").size(), 1);
        const QJsonObject failed = ada.eventsOn("/user/queue/scheduled").first();
        QCOMPARE(failed.value(QStringLiteral("type")).toString(), QStringLiteral("SCHEDULED_FAILED"));
        // The event carries the id given out when scheduling, so a client can find the entry that
        // failed.
        QCOMPARE(failed.value(QStringLiteral("data")).toObject().value(QStringLiteral("scheduledMessageId")).toString(),
            refused);
        // The sent message has left the list, while the failed one stays with its reason in
        // lastError, so it is still there after the live event has passed.
        const QJsonArray left = rig.call("GET", QStringLiteral("/me/vesk/scheduled-messages")).array();
        QCOMPARE(left.size(), 1);
        QCOMPARE(
            left.first().toObject().value(QStringLiteral("lastError")).toString(), QStringLiteral("channel_read_only"));
        QVERIFY(rig.chat.channel(QStringLiteral("c-ro"))->messages.isEmpty());
    }

    void unfurlsOnlyTheAddressesItWasGiven()
    {
        ChatRig rig;
        // Previews are looked up by the full address. The entry has no "url" of its own, yet the
        // answer below includes it, so the service adds the address that was asked for.
        rig.chat.linkPreviews.insert(QStringLiteral("https://docs.test/a"),
            QJsonObject{{QStringLiteral("resolved"), true}, {QStringLiteral("title"), QStringLiteral("A")}});
        const QJsonObject known
            = rig.call("GET", QStringLiteral("/vesk/unfurl?url=https%3A%2F%2Fdocs.test%2Fa")).object();
        QCOMPARE(known.value(QStringLiteral("title")).toString(), QStringLiteral("A"));
        QCOMPARE(known.value(QStringLiteral("url")).toString(), QStringLiteral("https://docs.test/a"));
        // One slash at the end makes this a different address, and it is not matched to the known
        // one.
        const QJsonObject unknown
            = rig.call("GET", QStringLiteral("/vesk/unfurl?url=https%3A%2F%2Fdocs.test%2Fa%2F")).object();
        // The default of true makes a missing "resolved" field fail the check, so the service has
        // to say false explicitly.
        QCOMPARE(unknown.value(QStringLiteral("resolved")).toBool(true), false);
        QVERIFY(!unknown.contains(QStringLiteral("title")));
    }

    // The meeting numbers the service hands out (the sample meetings', a new meeting's, one made
    // for a channel's link) open the meeting's page from a deep link, passcode included.
    void meetingNumbersOpenByDeepLink()
    {
        ChatRig rig;
        // Removes the rig's own channels so that those checked come from the sample data and the
        // steps below. The tokens stay valid, as they belong to the identity service.
        rig.chat.channels.clear();
        seedSampleChat(rig.chat, QDateTime::currentDateTimeUtc());
        rig.chat.addChannel(QStringLiteral("c-linked"), QStringLiteral("PUBLIC"), QStringLiteral("linked"),
            {QStringLiteral("u-ada"), QStringLiteral("u-bo")});
        // An ordinary public channel has no meeting number until this request, sent without a
        // body, makes one for its link.
        const Answer made = rig.call("POST", QStringLiteral("/channels/c-linked/meeting-access"));
        QCOMPARE(made.status, 200);
        const Answer created = rig.call("POST", QStringLiteral("/channels"),
            QJsonObject{{QStringLiteral("type"), QStringLiteral("EVENT")},
                {QStringLiteral("name"), QStringLiteral("Plan")},
                {QStringLiteral("memberUserIds"), QJsonArray{QStringLiteral("u-bo")}}});
        QVERIFY2(created.status == 200 || created.status == 201, qPrintable(QString::number(created.status)));
        int meetings = 0;
        // Walks the service's own records, not an answer, so every channel that holds a number is
        // covered, whoever its members are.
        for (const auto &[id, channel] : rig.chat.channels) {
            if (channel.meetingNumber.isEmpty())
                continue;
            ++meetings;
            const QString link
                = QStringLiteral("quenorlinkvesk:meet/%1?p=%2").arg(channel.meetingNumber, channel.passcode);
            // The route must keep both number and passcode unchanged. Comparing with an optional
            // also fails the test if the link is not recognised at all.
            QCOMPARE(vesk::routeFromDeepLink(link),
                std::optional(QStringLiteral("/meet/%1?p=%2").arg(channel.meetingNumber, channel.passcode)));
        }
        // Keeps the loop from passing on too few meetings. The two made above account for at most
        // two of the seven, so the sample data has to bring at least five.
        QVERIFY2(meetings >= 7, qPrintable(QString::number(meetings)));
    }

    void theSampleWorldLooksLivedIn()
    {
        ChatRig rig;
        rig.chat.channels.clear();
        // One moment serves for seeding, for the age check and for the second world. Taking the
        // time again would shift the data and make the two worlds differ.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        seedSampleChat(rig.chat, now);

        const QJsonArray conversations = rig.call("GET", QStringLiteral("/channels")).array();
        QVERIFY2(conversations.size() >= 30, qPrintable(QString::number(conversations.size())));
        QSet<QString> kinds;
        for (const QJsonValue &entry : conversations)
            kinds.insert(entry.toObject().value(QStringLiteral("type")).toString());
        // Comparing whole sets works both ways: a missing kind fails, and so does an unexpected
        // one.
        QCOMPARE(kinds,
            (QSet<QString>{QStringLiteral("DIRECT"), QStringLiteral("GROUP_DM"), QStringLiteral("PUBLIC"),
                QStringLiteral("PRIVATE"), QStringLiteral("EVENT"), QStringLiteral("NOTE_TO_SELF")}));
        // The service's order: latest activity first.
        QStringList times = texts(conversations, QStringLiteral("lastMessageAt"));
        QStringList sorted = times;
        // The times are compared as text. ISO times written in one format sort the same as text
        // and as dates, so sorting them downwards gives newest first.
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QCOMPARE(times, sorted);

        // These count messages that have a feature, not how often they have it: a message with
        // five reactions adds 1 to reacted. files is the exception and adds up the attachments.
        int messages = 0, replies = 0, threaded = 0, system = 0, files = 0, reacted = 0, edited = 0, unread = 0;
        for (const auto &[id, channel] : rig.chat.channels) {
            for (const ChatMessageRecord &message : channel.messages) {
                ++messages;
                replies += message.replyToId.isEmpty() ? 0 : 1;
                threaded += message.threadRootId.isEmpty() ? 0 : 1;
                system += message.messageType.startsWith(QLatin1String("SYSTEM_")) ? 1 : 0;
                files += message.attachments.size();
                reacted += message.reactions.isEmpty() ? 0 : 1;
                edited += message.editedAt.isValid() ? 1 : 0;
                // Each message lies within the last 28 days and none in the future.
                QVERIFY(message.createdAt <= now && message.createdAt > now.addDays(-28));
            }
        }
        QVERIFY2(messages >= 250, qPrintable(QString::number(messages)));
        QVERIFY(replies > 5 && threaded > 3 && system > 3 && files > 5 && reacted > 20 && edited > 2);
        QVERIFY(!rig.chat.polls.empty());
        // Counts conversations with something unread, not unread messages, so one busy channel
        // cannot reach the minimum of 3 alone.
        for (const QJsonValue &entry : rig.call("GET", QStringLiteral("/me/vesk/unread-counts"))
                                           .object()
                                           .value(QStringLiteral("channels"))
                                           .toArray())
            unread += entry.toObject().value(QStringLiteral("unreadCount")).toInt() > 0 ? 1 : 0;
        QVERIFY(unread >= 3);

        // The same start gives the same world.
        ChatRig other;
        // A second rig, with its own service and tokens, is seeded with the same moment. The two
        // channel lists must then match in content and order, so random choices in the seeding
        // would have to be repeatable.
        other.chat.channels.clear();
        seedSampleChat(other.chat, now);
        QCOMPARE(other.call("GET", QStringLiteral("/channels")).array(), conversations);
    }
};

// The test class is declared in a .cpp, so its generated .moc has to be included after it. Qt Test
// finds the slots through that meta-object code.
VESK_TEST_MAIN(TestChatStandIn)
#include "tst_chat_standin.moc"

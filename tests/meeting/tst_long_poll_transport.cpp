// The gateway transport against a scripted gateway: request bodies and the token rule, replies
// and gateway errors, the long poll, its failure counting and back-off, destroy and dispose.

#include "await.h"
#include "core/api/api_failure.h"
#include "media/vesk_janus/transport/gateway_http_client.h"
#include "media/vesk_janus/transport/janus_error.h"
#include "media/vesk_janus/transport/long_poll_http_transport.h"
#include "media_test_support.h"
#include "round_trip.h"
#include "scripted_gateway.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QUuid>

using namespace vesk;
using namespace vesk::janus;
using namespace std::chrono_literals;
using Gateway = test::ScriptedGateway;

namespace {

// The keys of a JSON object's top level, in the order they were written.
QStringList topLevelKeys(const QByteArray &json)
{
    // Scans the raw bytes because QJsonObject sorts its keys and would lose the written order. The
    // input must be a valid JSON object. For {"a":{"b":1},"c":2} the result is a, c: "b" is read
    // at depth 2 and dropped, and the comma back at depth 1 makes "c" a key again.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    QByteArray current;
    // Tells a key from a string value at the same depth. It is set by the opening brace and by
    // each comma at depth 1, and cleared once a string ends, so the value after the colon is not
    // taken for a key.
    bool expectKey = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string. Escapes are not decoded: the backslash stays in the collected text.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                if (depth == 1 && expectKey)
                    keys << QString::fromUtf8(current);
                expectKey = false;
                continue;
            }
            current += c;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            current.clear();
            break;
        case '{':
        case '[':
            // Inside a nested object or array the depth is at least 2, which switches key
            // collection off until a comma at depth 1 turns it on again.
            ++depth;
            expectKey = depth == 1 && c == '{';
            break;
        case '}':
        case ']': --depth; break;
        case ',': expectKey = depth == 1; break;
        default: break;
        }
    }
    return keys;
}

// The details sit in a nested "error" object beside "janus":"error". The HTTP status is separate:
// unless a test passes one, such a body does not depend on the exchange itself failing.
QJsonObject gatewayError(int code, const QString &reason)
{
    return QJsonObject{{QStringLiteral("janus"), QStringLiteral("error")},
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("reason"), reason}}}};
}

} // namespace

// Every test gets a fresh gateway and transport from init(), so scripted answers, recorded
// requests and failure counts do not leak between tests. A test queues answers, drives the
// transport through test::await or by listening to an event stream, then checks both what the
// transport reported and what the gateway received.
class LongPollTransportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Gateway> m_gateway;
    // Declared after the gateway, so it is also destroyed first if cleanup() has not run.
    std::unique_ptr<LongPollHttpTransport> m_transport;

    std::unique_ptr<LongPollHttpTransport> transportFor(const QUrl &url)
    {
        auto transport
            = std::make_unique<LongPollHttpTransport>(std::make_unique<GatewayHttpClient>(url.toString(), 15s, 60s));
        // Short pauses keep the failure tests within their 3 to 5 second waits. The first value is
        // the first pause and the second the ceiling: 40, 80, 160, then 160 again.
        // pollsDoNotSpinAfterErrors measures exactly this row, so its bounds must change along
        // with these values.
        transport->setRetryDelays(40ms, 160ms);
        return transport;
    }

private slots:
    void init()
    {
        m_gateway = std::make_unique<Gateway>();
        // A failed QVERIFY in init() makes Qt Test skip the test function, so no test runs against
        // a gateway that did not start.
        QVERIFY(m_gateway->start());
        m_transport = transportFor(m_gateway->url());
    }

    void cleanup()
    {
        // The transport goes first, so it is not left polling a gateway that has already been
        // destroyed.
        m_transport.reset();
        m_gateway.reset();
    }

    void requestsFollowTheTokenRule_data()
    {
        QTest::addColumn<bool>("withTransportToken");
        QTest::newRow("no transport token") << false;
        QTest::newRow("transport token") << true;
    }

    void requestsFollowTheTokenRule()
    {
        QFETCH(bool, withTransportToken);
        // Set before createSession, because the create request already has to carry the token.
        if (withTransportToken)
            m_transport->setToken(QStringLiteral("room-token"));
        const qint64 session = test::await(m_transport->createSession());
        // No caller token is given here even when the transport has one. This shows that attach
        // does not fall back to the transport's token.
        const qint64 handle
            = test::await(m_transport->attachPlugin(session, QStringLiteral("janus.plugin.videoroom"), std::nullopt));
        const QJsonObject body{{QStringLiteral("request"), QStringLiteral("join")}};
        const QJsonObject jsep{
            {QStringLiteral("type"), QStringLiteral("offer")}, {QStringLiteral("sdp"), QStringLiteral("v=0")}};
        // The two sends differ in both caller token and jsep, so the requests at index 2 and 3
        // show the body with and without them.
        test::await(m_transport->send(session, handle, body, QStringLiteral("caller-token"), jsep));
        test::await(m_transport->send(session, handle, body, std::nullopt));
        test::await(
            m_transport->trickle(session, handle, QJsonObject{{QStringLiteral("completed"), true}}, std::nullopt));
        test::await(m_transport->keepAlive(session));
        test::await(m_transport->detachPlugin(session, handle, std::nullopt));
        test::await(m_transport->destroySession(session));

        const QList<Gateway::Request> posts = m_gateway->requests();
        // Each call is awaited before the next, which fixes the indexes used below: 0 create, 1
        // attach, 2 and 3 messages, 4 trickle, 5 keepalive, 6 detach, 7 destroy. Nobody listens to
        // events here, so no poll is mixed in; requests() would list it too.
        QCOMPARE(posts.size(), 8);
        const QString root = QString();
        const auto keys = [&posts](int index) { return topLevelKeys(posts.at(index).body); };
        // An empty list adds nothing to the expected keys, so the same comparisons serve both
        // rows.
        const QStringList transportToken = withTransportToken ? QStringList{QStringLiteral("token")} : QStringList{};
        // create, keepalive and destroy carry the transport's token, last, only when it has one.
        QCOMPARE(keys(0), QStringList({QStringLiteral("janus"), QStringLiteral("transaction")}) + transportToken);
        QCOMPARE(keys(5), QStringList({QStringLiteral("janus"), QStringLiteral("transaction")}) + transportToken);
        QCOMPARE(keys(7), QStringList({QStringLiteral("janus"), QStringLiteral("transaction")}) + transportToken);
        if (withTransportToken)
            QCOMPARE(posts.at(5).json.value(QLatin1String("token")).toString(), QStringLiteral("room-token"));
        // attach, message, trickle and detach always carry the caller's token, null without one.
        QCOMPARE(keys(1),
            QStringList({QStringLiteral("janus"), QStringLiteral("plugin"), QStringLiteral("transaction"),
                QStringLiteral("token")}));
        // isNull() is true only for an explicit JSON null; a missing key reads as undefined and
        // would fail. The check holds in the row with a transport token as well.
        QVERIFY(posts.at(1).json.value(QLatin1String("token")).isNull());
        QCOMPARE(keys(2),
            QStringList({QStringLiteral("janus"), QStringLiteral("body"), QStringLiteral("jsep"),
                QStringLiteral("token"), QStringLiteral("transaction")}));
        QCOMPARE(posts.at(2).json.value(QLatin1String("token")).toString(), QStringLiteral("caller-token"));
        QCOMPARE(posts.at(2).json.value(QLatin1String("jsep")).toObject(), jsep);
        // A missing jsep drops its key, whereas a missing token stays as null. The two optional
        // arguments are treated differently on purpose in these expectations.
        QCOMPARE(keys(3),
            QStringList({QStringLiteral("janus"), QStringLiteral("body"), QStringLiteral("token"),
                QStringLiteral("transaction")}));
        QCOMPARE(keys(4),
            QStringList({QStringLiteral("janus"), QStringLiteral("candidate"), QStringLiteral("token"),
                QStringLiteral("transaction")}));
        QCOMPARE(
            keys(6), QStringList({QStringLiteral("janus"), QStringLiteral("token"), QStringLiteral("transaction")}));
        QVERIFY(posts.at(6).json.value(QLatin1String("token")).isNull());

        // Paths: the root, the session, the handle. Every transaction is new.
        QCOMPARE(posts.at(0).segments, QStringList());
        QCOMPARE(posts.at(1).segments, QStringList{QString::number(session)});
        QCOMPARE(posts.at(2).segments, QStringList({QString::number(session), QString::number(handle)}));
        QSet<QString> transactions;
        for (const Gateway::Request &post : posts)
            transactions << post.json.value(QLatin1String("transaction")).toString();
        // The set merges equal ids, so equal sizes mean that all eight differ.
        QCOMPARE(transactions.size(), posts.size());
        // One id is enough to check the form. Text that is not a UUID parses to a null one, whose
        // version is not Random.
        QVERIFY(QUuid::fromString(*transactions.cbegin()).version() == QUuid::Random);
    }

    void pollCarriesTheTransportToken()
    {
        m_transport->setToken(QStringLiteral("room-token"));
        const qint64 session = test::await(m_transport->createSession());
        // Listening to the session's stream sets the long poll going; creating the session alone
        // does not.
        QSignalSpy events(m_transport->events(session), &JanusEventStream::event);
        // The poll is sent asynchronously, so the event loop has to run until the gateway has seen
        // it.
        QVERIFY(QTest::qWaitFor([&] { return m_gateway->pollCount() >= 1; }, 3000));
        // No other request is made after the create, so the last one recorded is the poll.
        const Gateway::Request poll = m_gateway->requests().last();
        QCOMPARE(poll.method, QByteArray("GET"));
        QCOMPARE(poll.segments, QStringList{QString::number(session)});
        QCOMPARE(poll.query.queryItemValue(QStringLiteral("maxev")), QStringLiteral("10"));
        // A GET has no JSON body, so the token travels in the query here. That puts it in the
        // address, which is why noLogLineCarriesTheToken also covers failing polls.
        QCOMPARE(poll.query.queryItemValue(QStringLiteral("token")), QStringLiteral("room-token"));
        // Only the form of rid is checked, as its value changes from poll to poll or run to run
        // and cannot be written down here.
        bool numeric = false;
        poll.query.queryItemValue(QStringLiteral("rid")).toLongLong(&numeric);
        QVERIFY(numeric);
        test::await(m_transport->destroySession(session));
    }

    void gatewayErrorsAndMalformedReplies()
    {
        // Consumed in order by the four createSession calls below: a full gateway error, an error
        // without details, a success without a session id, and a plain HTTP 500. Adding a request
        // in between would shift every later expectation.
        m_gateway->scriptPosts({Gateway::Answer::json(gatewayError(403, QStringLiteral("Unauthorized request"))),
            Gateway::Answer::json(QJsonObject{{QStringLiteral("janus"), QStringLiteral("error")}}),
            Gateway::Answer::json(QJsonObject{{QStringLiteral("janus"), QStringLiteral("success")}}),
            Gateway::Answer{500, {}, false}});
        try {
            test::await(m_transport->createSession());
            // Catches a call that wrongly succeeds. An exception of another type is not caught
            // here and fails the test as well.
            QFAIL("no error");
        } catch (const JanusError &error) {
            QCOMPARE(error.code(), 403);
            QCOMPARE(error.toString(), QStringLiteral("JanusError(code=403, reason=Unauthorized request)"));
        }
        try {
            test::await(m_transport->createSession());
            QFAIL("no error");
        } catch (const JanusError &error) {
            // An error reply without its nested object must still give a usable JanusError, with
            // -1 and "unknown" filled in.
            QCOMPARE(error.toString(), QStringLiteral("JanusError(code=-1, reason=unknown)"));
        }
        // The reply claims success but has no session id, so it counts as malformed, which is a
        // different type from a refusal by the gateway.
        QVERIFY_THROWS_EXCEPTION(JanusFormatError, test::await(m_transport->createSession()));
        // A failure of the exchange itself comes through as the HTTP layer's failure.
        try {
            test::await(m_transport->createSession());
            QFAIL("no error");
        } catch (const ApiFailure &failure) {
            QCOMPARE(failure.statusCode(), 500);
        }
        // Plugin refusals are not errors here.
        m_gateway->setMessageHandler([](const Gateway::Request &) -> std::optional<QJsonObject> {
            return QJsonObject{{QStringLiteral("janus"), QStringLiteral("success")},
                {QStringLiteral("plugindata"),
                    QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("error_code"), 426}}}}}};
        });
        // Session 1 and handle 2 were never created, so send() does not check ids itself. The
        // reply comes back whole, and reading error_code 426 out of plugindata is left to the
        // caller.
        const QJsonObject reply = test::await(m_transport->send(1, 2, {}, std::nullopt));
        QVERIFY(reply.contains(QLatin1String("plugindata")));
        try {
            // There is no await: events() throws directly from the call when the session is
            // unknown.
            m_transport->events(99);
            QFAIL("no error");
        } catch (const JanusStateError &error) {
            QCOMPARE(error.message(), QStringLiteral("Session 99 inconnue. Appelle createSession() d'abord."));
        }
    }

    void pollDeliversEvents()
    {
        const qint64 session = test::await(m_transport->createSession());
        QList<QJsonObject> received;
        connect(m_transport->events(session), &JanusEventStream::event, this,
            [&received](const QJsonObject &event) { received << event; });
        const QJsonObject first{{QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("n"), 1}};
        const QJsonObject second{{QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("n"), 2}};
        // The two events may arrive in one poll or in two, so the test waits for a number of
        // events, not of polls. The member n shows that their order is kept.
        m_gateway->push(session, first);
        m_gateway->push(session, second);
        QVERIFY(QTest::qWaitFor([&] { return received.size() >= 2; }, 3000));
        QCOMPARE(received.at(0), first);
        QCOMPARE(received.at(1), second);
        // A single object counts as one event; an empty answer as none (and as a success);
        // elements that are not objects are skipped.
        m_gateway->scriptPolls({Gateway::Answer::json(first), Gateway::Answer{200, {}, false},
            Gateway::Answer{200, "[1, \"x\", {\"janus\":\"event\",\"n\":3}]", false}});
        // The total of 4 is the two pushed events, one from the single object, none from the empty
        // answer and one from the array of three elements. Had 1 or "x" been passed on,
        // received.at(3) would not hold n = 3.
        QVERIFY(QTest::qWaitFor([&] { return received.size() >= 4; }, 3000));
        QCOMPARE(received.at(2), first);
        QCOMPARE(received.at(3).value(QLatin1String("n")).toInt(), 3);
        // The empty answer and the skipped elements must not have been counted as failures.
        QCOMPARE(m_transport->failureCount(session), 0);
        test::await(m_transport->destroySession(session));
    }

    void failedPollsAreCountedAndAnnounced()
    {
        const qint64 session = test::await(m_transport->createSession());
        QSignalSpy states(m_transport.get(), &JanusTransport::transportStateChanged);
        const Gateway::Answer failure{500, {}, false};
        // Two failures, then a success: nothing is announced.
        m_gateway->scriptPolls({failure, failure});
        // Listening starts after the failures are queued, so the very first poll already gets one.
        QSignalSpy events(m_transport->events(session), &JanusEventStream::event);
        QVERIFY(QTest::qWaitFor([&] { return m_gateway->pollCount() >= 3; }, 3000));
        // A third poll only shows that both failures are over. The count goes back to 0 when a
        // poll succeeds, hence this second wait.
        QVERIFY(QTest::qWaitFor([&] { return m_transport->failureCount(session) == 0; }, 3000));
        // Two failures stay below the limit of three. Because the success reset the count, the
        // next round starts from 0 and needs three failures of its own.
        QCOMPARE(states.count(), 0);
        // Three in a row: disconnected, once; polling goes on; the next success: connected.
        m_gateway->scriptPolls({failure, failure, failure, failure});
        // Four failures are queued although the third already announces: the fourth shows that
        // polling continues while disconnected.
        QVERIFY(QTest::qWaitFor([&] { return states.count() >= 1; }, 5000));
        // Each spy entry is the argument list of one emission; first() is the state as a QVariant
        // and has to be converted back.
        QCOMPARE(states.at(0).first().value<JanusTransportState>(), JanusTransportState::disconnected);
        QVERIFY(QTest::qWaitFor([&] { return states.count() >= 2; }, 5000));
        QCOMPARE(states.at(1).first().value<JanusTransportState>(), JanusTransportState::connected);
        // Exactly two in all: a repeat on the fourth failure would have made it three.
        QCOMPARE(states.count(), 2);
        test::await(m_transport->destroySession(session));
    }

    void pollsDoNotSpinAfterErrors()
    {
        // An answer reporting that the session is unknown (or a refused token) is followed by a
        // pause that grows, not by an immediate new poll.
        const qint64 session = test::await(m_transport->createSession());
        QSignalSpy states(m_transport.get(), &JanusTransport::transportStateChanged);
        QList<QJsonObject> received;
        QList<qint64> pollTimes;
        QElapsedTimer clock;
        clock.start();
        // Times are taken where the gateway receives the request, so they include the pause the
        // transport really made. Connected before anyone listens for events, so that the first
        // poll is timed too.
        connect(m_gateway.get(), &Gateway::received, this, [&](const Gateway::Request &request) {
            // Creating and destroying the session are POSTs and would otherwise distort the gaps.
            if (request.method == "GET")
                pollTimes << clock.elapsed();
        });
        QList<Gateway::Answer> errors;
        // Gives 458, 458, 403, 403: unknown session twice, then a refused token twice.
        for (int i = 0; i < 4; ++i)
            errors << Gateway::Answer::json(gatewayError(i < 2 ? 458 : 403, QStringLiteral("refused")));
        m_gateway->scriptPolls(errors);
        connect(m_transport->events(session), &JanusEventStream::event, this,
            [&received](const QJsonObject &event) { received << event; });
        // Five polls are needed for four gaps, one after each scripted error.
        QVERIFY(QTest::qWaitFor([&] { return pollTimes.size() >= 5; }, 5000));
        // Error events are delivered too; two 458s announce disconnected once, and the first
        // answer without 458 (the session is known again) connected.
        QCOMPARE(received.size(), 4);
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(0).first().value<JanusTransportState>(), JanusTransportState::disconnected);
        QCOMPARE(states.at(1).first().value<JanusTransportState>(), JanusTransportState::connected);
        // 40, 80, 160 and 160 ms between polls (some slack for slow machines).
        QVERIFY2(
            pollTimes.at(1) - pollTimes.at(0) >= 35, qPrintable(QString::number(pollTimes.at(1) - pollTimes.at(0))));
        // Only lower limits are checked: a slow machine can lengthen a gap, but a gap that is too
        // short means the pause was skipped or did not grow.
        QVERIFY(pollTimes.at(2) - pollTimes.at(1) >= 75);
        // This gap follows the first 403, the answer that announced connected. Had that answer
        // reset the pause, the gap would be about 40 ms, so the announced state and the back-off
        // are separate.
        QVERIFY(pollTimes.at(3) - pollTimes.at(2) >= 150);
        // The ceiling: another doubling would give 320 ms, but the pause stays at 160.
        QVERIFY(pollTimes.at(4) - pollTimes.at(3) >= 150);
        // Neither error code ends the polling; it goes on until the session is destroyed or the
        // transport disposed.
        QVERIFY(m_transport->isPolling(session));
        test::await(m_transport->destroySession(session));
    }

    void destroyNeverFailsAndClosesTheStream()
    {
        // A gateway that is gone: the destroy request fails, destroySession does not.
        auto gone = std::make_unique<Gateway>();
        // Uses its own gateway and transport, because this gateway has to vanish in the middle of
        // the test.
        QVERIFY(gone->start());
        const QUrl url = gone->url();
        auto transport = transportFor(url);
        const qint64 session = test::await(transport->createSession());
        JanusEventStream *stream = transport->events(session);
        // The spy has to be attached before the destroy, since events() no longer hands out the
        // stream afterwards.
        QSignalSpy closed(stream, &JanusEventStream::closed);
        // From here on nothing answers at that address, so the destroy request has to fail.
        gone.reset();
        // Returning without an exception is the check itself. The local clean-up must happen
        // whatever the gateway says, or a lost connection would leave the session polling.
        test::await(transport->destroySession(session));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!transport->isPolling(session));
        // The session is forgotten, so asking for its events fails just as for one that was never
        // created.
        QVERIFY_THROWS_EXCEPTION(JanusStateError, transport->events(session));
    }

    void disposeStopsPollingAndClosesTheStateStream()
    {
        const qint64 session = test::await(m_transport->createSession());
        QSignalSpy events(m_transport->events(session), &JanusEventStream::event);
        // Makes sure a poll is really in flight, otherwise dispose() would have nothing to cut
        // short.
        QVERIFY(QTest::qWaitFor([&] { return m_gateway->pollCount() >= 1; }, 3000));
        QSignalSpy closed(m_transport.get(), &JanusTransport::transportStateClosed);
        m_transport->dispose();
        // No event loop runs between dispose() and this check, so the closing signal has to be
        // emitted within the call.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_transport->isPolling(session));
        // The poll in flight gets an event at once; it reaches nobody, and no poll follows.
        const int polls = m_gateway->pollCount();
        m_gateway->push(session, QJsonObject{{QStringLiteral("janus"), QStringLiteral("event")}});
        // No poll is left waiting at the gateway, so one arriving later could only be a new one.
        QCOMPARE(m_gateway->heldPolls(), 0);
        // A complete exchange with the same gateway gives a wrongly started poll the time to
        // arrive before the counts are compared.
        QVERIFY(test::httpRoundTrip(QUrl(m_gateway->url().toString() + QStringLiteral("/info"))));
        QCOMPARE(m_gateway->pollCount(), polls);
        QCOMPARE(events.count(), 0);
        // A new listener does not start it again.
        QSignalSpy again(m_transport->events(session), &JanusEventStream::event);
        // Unlike after destroySession, events() still accepts the session here and does not throw;
        // it just no longer leads to a poll.
        QVERIFY(test::httpRoundTrip(QUrl(m_gateway->url().toString() + QStringLiteral("/info"))));
        QCOMPARE(m_gateway->pollCount(), polls);
    }

    void noLogLineCarriesTheToken()
    {
        // An unusual text, so that a match in a log line cannot be a coincidence.
        const QString token = QStringLiteral("s3cr3t-room-token");
        m_transport->setToken(token);
        QStringList lines;
        {
            const test::LogRecorder log;
            const qint64 session = test::await(m_transport->createSession());
            // Three ways for a poll to fail: two bare HTTP errors and a gateway error sent with
            // status 403. Each may be logged along its own path, and the address of every poll
            // holds the token.
            m_gateway->scriptPolls({Gateway::Answer{500, {}, false}, Gateway::Answer{404, {}, false},
                Gateway::Answer::json(gatewayError(403, QStringLiteral("Unauthorized request")), 403)});
            QSignalSpy events(m_transport->events(session), &JanusEventStream::event);
            // The fourth poll shows that all three failures have been handled, so their log lines
            // have been written.
            QVERIFY(QTest::qWaitFor([&] { return m_gateway->pollCount() >= 4; }, 5000));
            // Queued only now, because createSession is a POST too and would have used it up. The
            // failing destroy adds the case of a request with the token in its body.
            m_gateway->scriptPosts({Gateway::Answer{500, {}, false}});
            test::await(m_transport->destroySession(session));
            // Copied while the recorder still exists; the checks run after it is gone.
            lines = log.lines();
        }
        // Without any recorded line the loop below would pass without checking anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(token), qPrintable(line));
    }
};

VESK_TEST_MAIN(LongPollTransportTest)
#include "tst_long_poll_transport.moc"

// The realtime connection against the loopback stand-in: real WebSockets, SockJS framing and STOMP,
// with the back-off unit and time-outs shrunk so nothing waits for real seconds.
#include "await.h"
#include "core/auth/session.h"
#include "core/auth/token_refresher.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "realtime_endpoint.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::memberToken;

namespace {

// Expected delays are written as multiples of this unit, so it can be raised for a slow machine
// without touching them.
constexpr auto kUnit = 5ms;

// Renews after a short wait, one renewal for all callers; `outcome` decides and does the renewal.
class ScriptedRefresher : public TokenRefresher {
public:
    // Counted inside the flight, so callers that join a renewal already under way do not add to
    // it. It goes up before the delay, which lets a test act while the renewal is still running.
    int calls = 0;
    std::function<bool()> outcome = [] { return false; };
    std::chrono::milliseconds delay{10}; // zero: answers before it returns

    QCoro::Task<bool> refresh() override
    {
        // The flight shares one run between callers. With a zero delay nothing is awaited, so the
        // outcome is known before refresh() returns; otherwise the timer suspends the coroutine
        // and `outcome` is looked up when it fires. A test or cleanup() can therefore replace
        // `outcome` while a renewal waits.
        return m_flight.run([this]() -> QCoro::Task<bool> {
            ++calls;
            if (delay.count() > 0) {
                QTimer timer;
                timer.start(delay);
                co_await timer;
            }
            co_return outcome();
        });
    }

    bool running() const { return m_flight.running(); }

private:
    SingleFlight m_flight;
};

QJsonObject jsonOf(const QByteArray &body)
{
    // Text that is not a JSON object gives an empty object here. Comparing parsed objects leaves
    // key order and spacing out of the tests.
    return QJsonDocument::fromJson(body).object();
}

QList<QByteArray> destinations(const QList<StompFrame> &frames)
{
    // Keeps the order of the frames, so comparing with a list also checks the order in which they
    // were sent.
    QList<QByteArray> result;
    for (const StompFrame &frame : frames)
        result.append(frame.header("destination"));
    return result;
}

QList<QByteArray> channelTopics(const QByteArray &channel)
{
    // Five topics, in the order the stream subscribes them. With the three user queues they make
    // the 8 subscriptions many tests wait for.
    const QByteArray topic = "/topic/channel." + channel;
    return {topic, topic + ".reactions", topic + ".pins", topic + ".participants", topic + ".typing"};
}

const QList<QByteArray> kQueues{"/user/queue/conversations", "/user/queue/calls", "/user/queue/scheduled"};

} // namespace

class TestRealtimeStream : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> service;
    std::unique_ptr<Session> session;
    std::unique_ptr<StompVeskEventStream> stream;
    int flushes = 0;
    // Outlives each test function: a renewal may still be on its way when one ends.
    std::unique_ptr<ScriptedRefresher> refresher;

    RealtimeEndpoint *realtime() const { return service->realtime(); }

    static RealtimeTimings fast()
    {
        // What is not set here keeps its default, among it the 15-second heart-beat that the first
        // test expects in CONNECT.
        RealtimeTimings timings;
        timings.backoffUnit = kUnit;
        timings.connectTimeout = 3000ms;
        return timings;
    }

    StompVeskEventStream &makeStream(TokenRefresher *renewer = nullptr, RealtimeTimings timings = fast())
    {
        stream = std::make_unique<StompVeskEventStream>(
            AppConfig(service->apiBaseUrl().toString()), renewer, session.get(), timings);
        return *stream;
    }

    // Connected, with the three user queues subscribed on the stand-in's side.
    bool connectedAndSubscribed(int subscriptions = 3)
    {
        return QTest::qWaitFor(
            [&] { return stream->peutEmettre() && realtime()->subscriptions().size() >= subscriptions; }, 5000);
    }

    // Frames leave in order on one link: once a marker sent now has reached the stand-in, so has
    // everything the stream sent before it.
    bool linkFlushed()
    {
        // Without a link signalerSaisie() answers false and the wait is skipped. The marker is
        // itself a SEND frame, so tests that use it count frames by destination rather than all
        // SENDs.
        const QString channel = QStringLiteral("flush-%1").arg(++flushes);
        const QByteArray destination = "/app/channel/" + channel.toUtf8() + "/typing";
        return stream->signalerSaisie(channel)
            && QTest::qWaitFor([&] { return !framesOf("SEND", destination).isEmpty(); }, 5000);
    }

    QList<StompFrame> framesOf(const QByteArray &command, const QByteArray &destination) const
    {
        QList<StompFrame> result;
        for (const StompFrame &frame : realtime()->receivedFrames(command)) {
            if (frame.header("destination") == destination)
                result.append(frame);
        }
        return result;
    }

private slots:
    void init()
    {
        // The service starts first because makeStream() takes its address from it. The session
        // needs an open token, for without one the stream has no endpoint to connect to.
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        session = std::make_unique<Session>();
        QVERIFY(session->open(memberToken(QStringLiteral("u1"))));
        refresher = std::make_unique<ScriptedRefresher>();
    }

    void cleanup()
    {
        // The order matters. The stream goes first because it uses the refresher and the session.
        // A renewal may still be waiting on its timer and will then read `outcome`, whose lambda
        // can hold references to locals of the finished test, so it is replaced before the event
        // loop runs again. The refresher goes once that renewal has ended, and the session and
        // service that an outcome may use go last.
        stream.reset();
        refresher->outcome = [] { return false; }; // the test's locals are gone
        QVERIFY(QTest::qWaitFor([&] { return !refresher->running(); }, 5000));
        refresher.reset();
        session.reset();
        service.reset();
    }

    void connectsSubscribesAndRepublishesEvents()
    {
        makeStream();
        QList<VeskEvent> received;
        int reprises = 0;
        QObject::connect(stream.get(), &VeskEventStream::events, this, [&](const VeskEvent &e) { received << e; });
        QObject::connect(stream.get(), &VeskEventStream::reprises, this, [&] { ++reprises; });
        // Also an expectation: Qt Test fails the function if the message is not printed.
        QTest::ignoreMessage(QtInfoMsg, "[STOMP] CONNECTED");

        stream->connect();
        stream->connect(); // a client exists: nothing more
        QVERIFY(connectedAndSubscribed());
        QCOMPARE(reprises, 0); // the first attempt is no resume
        QCOMPARE(realtime()->upgradeRequests().size(), 1);

        // The token travels twice, in the HTTP upgrade request and again in the STOMP CONNECT
        // frame, and both must be the session's current one.
        const QByteArray bearer = "Bearer " + session->token()->raw.toUtf8();
        const Request upgrade = realtime()->upgradeRequests().first();
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^/ws/vesk/\d{3}/[a-z0-5]{8}/websocket$)"))
                     .match(upgrade.path)
                     .hasMatch(),
            qPrintable(upgrade.path));
        QCOMPARE(upgrade.header("authorization"), bearer);
        const StompFrame connectFrame = realtime()->receivedFrames("CONNECT").first();
        QCOMPARE(connectFrame.header("Authorization"), bearer);
        QCOMPARE(connectFrame.header("accept-version"), QByteArray("1.0,1.1,1.2"));
        QCOMPARE(connectFrame.header("heart-beat"), QByteArray("15000,15000"));
        QCOMPARE(destinations(realtime()->receivedFrames("SUBSCRIBE")), kQueues);

        QCOMPARE(realtime()->push("/user/queue/conversations",
                     R"({"type":"MESSAGE_POSTED","data":{"channelId":"c1","id":"m1","text":"caf\u00e9"}})"),
            1);
        // Two unreadable bodies between two good ones. Messages keep their order on one link, so
        // once the last event has arrived these two have been handled, and a count of exactly 2
        // shows that they were dropped without harming the link.
        realtime()->push("/user/queue/calls", "not json");
        realtime()->push("/user/queue/calls", "");
        realtime()->push("/user/queue/scheduled", R"({"type":"SCHEDULED_FAILED","data":{"channelId":"c2"}})");
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).type, VeskEventType::messageCreated);
        QCOMPARE(received.at(0).channelId, QStringLiteral("c1"));
        // The payload carries no sequence number, which the event reports as 0.
        QCOMPARE(received.at(0).seq, qint64(0));
        QCOMPARE(received.at(0).data->value(QLatin1String("text")).toString(), QStringLiteral("caf\u00e9"));
        QCOMPARE(received.at(1).type, VeskEventType::scheduledFailed);
    }

    void reconnectsWithDoublingDelaysAndResetsOnTheFirstEvent()
    {
        // Refusing from the start makes every attempt fail, so the delays grow without a
        // connection in between.
        realtime()->refuseUpgrades(true);
        makeStream();
        QList<qint64> delayAtAttempt;
        QStringList order;
        // The signal reports the service's other requests as well, hence the filter on the path.
        // The delay is read as the request arrives, which makes it the wait that came before this
        // attempt.
        QObject::connect(service.get(), &StandInService::requestReceived, this, [&](const Request &request) {
            if (request.path.startsWith(QLatin1String("/ws/vesk/"))) {
                delayAtAttempt << stream->currentDelay().count();
                order << QStringLiteral("attempt");
            }
        });
        QObject::connect(stream.get(), &VeskEventStream::reprises, this, [&] { order << QStringLiteral("reprise"); });

        stream->connect();
        QTRY_COMPARE_WITH_TIMEOUT(delayAtAttempt.size(), 8, 10000);
        const qint64 u = kUnit.count();
        // With a unit of 5 ms this is 0, 5, 10, 20, 40, 80, 150 and 150: the delay doubles from
        // one unit, and the seventh, which would be 32 units, is held at the ceiling of 30.
        QCOMPARE(delayAtAttempt, (QList<qint64>{0, u, 2 * u, 4 * u, 8 * u, 16 * u, 30 * u, 30 * u}));
        // Each attempt after the first announces a resume before it goes out.
        QCOMPARE(order.mid(0, 5),
            (QStringList{QStringLiteral("attempt"), QStringLiteral("reprise"), QStringLiteral("attempt"),
                QStringLiteral("reprise"), QStringLiteral("attempt")}));

        // CONNECTED alone keeps the delay where it was...
        realtime()->refuseUpgrades(false);
        QVERIFY(connectedAndSubscribed());
        // The end of the old link is waited for before anything else; otherwise the next
        // connectedAndSubscribed() could be satisfied by the connection that is about to go.
        realtime()->dropAll();
        QTRY_VERIFY(!stream->peutEmettre());
        QTRY_COMPARE(stream->currentDelay(), 30 * kUnit);
        QVERIFY(connectedAndSubscribed());

        // ...an event brings the next outage back to the first delay.
        realtime()->push("/user/queue/calls", R"({"type":"CALL_ENDED","data":{"channelId":"c1"}})");
        // Waiting for zero makes sure the event has been handled before the link is cut. Dropped
        // too soon, it could be lost with the socket and the delay would stay at its ceiling.
        QTRY_COMPARE(stream->currentDelay(), 0ms);
        realtime()->dropAll();
        QTRY_COMPARE(stream->currentDelay(), kUnit);
        QVERIFY(connectedAndSubscribed());
    }

    void aHandshakeThatHangsFollowsTheReconnectionPlan()
    {
        realtime()->holdHandshake(true);
        RealtimeTimings timings = fast();
        // Short enough for two attempts quickly, long enough for a loaded machine to connect
        // once the handshake is released.
        timings.connectTimeout = 600ms;
        makeStream(nullptr, timings);
        QList<qint64> delayAtAttempt;
        QObject::connect(service.get(), &StandInService::requestReceived, this, [&](const Request &request) {
            if (request.path.startsWith(QLatin1String("/ws/vesk/")))
                delayAtAttempt << stream->currentDelay().count();
        });
        QTest::ignoreMessage(QtInfoMsg, "[STOMP] ERROR: connection timed out");

        stream->connect();
        QTRY_COMPARE_WITH_TIMEOUT(delayAtAttempt.size(), 2, 5000);
        QCOMPARE(delayAtAttempt, (QList<qint64>{0, kUnit.count()}));
        realtime()->holdHandshake(false);
        QVERIFY(connectedAndSubscribed());
    }

    void anAuthenticationRefusalRenewsTheTokenAndReconnectsOnce_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refusal");

        // The words that mark a refusal are looked for in the message header and in the body,
        // whatever their case. The last row has none of them and must take the ordinary path,
        // without a renewal.
        QTest::newRow("token in the message") << QByteArray("Invalid token") << QByteArray() << true;
        QTest::newRow("capitals") << QByteArray("ACCESS DENIED") << QByteArray() << true;
        QTest::newRow("word in the body") << QByteArray("Error") << QByteArray("Forbidden here") << true;
        QTest::newRow("no such word") << QByteArray("Server busy") << QByteArray("try later") << false;
    }

    void anAuthenticationRefusalRenewsTheTokenAndReconnectsOnce()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, body);
        QFETCH(bool, refusal);

        realtime()->closeAfterError(true);
        // Valid for two hours, unlike the token from init(), so the CONNECT frame checked below
        // shows which of the two was used.
        const QString renewed = memberToken(QStringLiteral("u1"), 7200);
        // The renewed token goes into the session before the renewal answers true, because that is
        // where the new client takes it from.
        refresher->outcome = [&] { return session->open(renewed); };
        // Renewed at once: the new client exists before the refused one has even closed.
        refresher->delay = 0ms;
        makeStream(refresher.get());
        int reprises = 0;
        QObject::connect(stream.get(), &VeskEventStream::reprises, this, [&] { ++reprises; });
        stream->watch(QStringLiteral("c1"));
        stream->connect();
        QVERIFY(connectedAndSubscribed(8));

        realtime()->sendError(message, body);
        QTRY_COMPARE(realtime()->receivedFrames("CONNECT").size(), 2);
        QVERIFY(connectedAndSubscribed(8));
        // Both paths announce exactly one resume; they differ in whether a renewal ran and in the
        // delay.
        QCOMPARE(reprises, 1);
        if (!refusal) {
            QCOMPARE(refresher->calls, 0);
            QCOMPARE(stream->currentDelay(), kUnit); // the ordinary reconnection plan
            return;
        }
        QCOMPARE(refresher->calls, 1);
        QCOMPARE(realtime()->receivedFrames("CONNECT").last().header("Authorization"), "Bearer " + renewed.toUtf8());

        // The refused client's socket closes after the new one started: that late report must
        // neither drop the new connection nor plan another one.
        QTRY_COMPARE(realtime()->sessionCount(), 1);
        // The round trip leaves time for the old socket's late report to be handled. A stream that
        // took it for the loss of the new link would show a third upgrade request, a second resume
        // or a delay of one unit in the checks that follow.
        QVERIFY(linkFlushed());
        QCOMPARE(realtime()->upgradeRequests().size(), 2);
        QCOMPARE(realtime()->sessionCount(), 1);
        QVERIFY(stream->peutEmettre());
        QCOMPARE(stream->currentDelay(), 0ms);
        QCOMPARE(reprises, 1);
        // The first eight SUBSCRIBE frames belong to the refused link. The new one subscribes the
        // same queues and the watched channel again, in the same order.
        QCOMPARE(destinations(realtime()->receivedFrames("SUBSCRIBE")).mid(8), kQueues + channelTopics("c1"));
    }

    // A renewal still on its way when the member leaves (the stream is reset, or the session
    // closed) belongs to that member: even when it brings a token back, the link stays down.
    void aRenewalThatEndsAfterTheMemberLeftIsDropped_data()
    {
        QTest::addColumn<bool>("closeTheSession");
        QTest::newRow("stream reset") << false;
        QTest::newRow("session closed") << true;
    }

    void aRenewalThatEndsAfterTheMemberLeftIsDropped()
    {
        QFETCH(bool, closeTheSession);
        realtime()->refuseConnect("Invalid token");
        // Long enough for the member to leave while the renewal is under way. `calls` goes up
        // before this wait, so the test knows the renewal has begun.
        refresher->delay = 150ms;
        const QString previousMembersToken = memberToken(QStringLiteral("u1"), 7200);
        refresher->outcome = [&] { return session->open(previousMembersToken); };
        makeStream(refresher.get());
        stream->connect();
        QTRY_COMPARE(refresher->calls, 1);
        realtime()->acceptConnect();
        if (closeTheSession)
            session->close();
        else
            stream->deconnecter();

        QVERIFY(QTest::qWaitFor([&] { return !refresher->running(); }, 5000));
        QCoreApplication::processEvents(); // the renewal's continuation
        QVERIFY(!stream->attemptPending());
        QCOMPARE(realtime()->upgradeRequests().size(), 1);
        QCOMPARE(realtime()->receivedFrames("CONNECT").size(), 1);
        QVERIFY(!stream->peutEmettre());
    }

    void aServiceThatKeepsRefusingRenewedTokensGetsTheBackOff()
    {
        realtime()->refuseConnect("Invalid token");
        int renewal = 0;
        // The lifetime grows by a second each time (3601, 3602 and so on), so each renewal brings
        // a different token. All succeed, yet the service goes on refusing.
        refresher->outcome = [&] { return session->open(memberToken(QStringLiteral("u1"), 3600 + ++renewal)); };
        makeStream(refresher.get());
        QList<qint64> delayAtAttempt;
        QObject::connect(service.get(), &StandInService::requestReceived, this, [&](const Request &request) {
            if (request.path.startsWith(QLatin1String("/ws/vesk/")))
                delayAtAttempt << stream->currentDelay().count();
        });

        stream->connect();
        // The trace is 0 for the first attempt, 0 for the one right after the first renewal, then
        // 5, 10 and 20 ms. Without the growing wait, a service that refuses good tokens would be
        // asked in a tight loop. Four renewals lie between five attempts, and since each one
        // worked the link is not declared lost.
        QTRY_COMPARE_WITH_TIMEOUT(delayAtAttempt.size(), 5, 5000);
        // The first renewal retries at once; later ones wait longer and longer.
        QCOMPARE(delayAtAttempt.mid(0, 5), (QList<qint64>{0, 0, kUnit.count(), 2 * kUnit.count(), 4 * kUnit.count()}));
        QVERIFY(refresher->calls >= 4);
        QVERIFY(!stream->coupe());
    }

    void withoutARenewalTheLinkIsLostUntilANewSignIn_data()
    {
        QTest::addColumn<bool>("withRefresher");
        QTest::addColumn<bool>("renews");
        QTest::addColumn<bool>("withRefreshToken");
        QTest::addColumn<bool>("lost");

        // The link counts as lost when nothing can renew the token, or when a renewal fails and
        // the session holds no refresh token to try again with. With a refresh token held, a
        // failure may pass, so the stream goes on trying.
        QTest::newRow("no refresher") << false << false << false << true;
        QTest::newRow("renewal fails, no refresh token") << true << false << false << true;
        QTest::newRow("renewal fails, refresh token held") << true << false << true << false;
        // A relayed or device-backed renewal needs no refresh token: it is tried and it works.
        QTest::newRow("renewal without refresh token works") << true << true << false << false;
    }

    void withoutARenewalTheLinkIsLostUntilANewSignIn()
    {
        QFETCH(bool, withRefresher);
        QFETCH(bool, renews);
        QFETCH(bool, withRefreshToken);
        QFETCH(bool, lost);

        session->close();
        // Expired a minute ago: the session opens with it, but the stream has to renew before it
        // can connect.
        const QString expired = memberToken(QStringLiteral("u1"), -60);
        if (withRefreshToken)
            QVERIFY(session->openWith(expired, QStringLiteral("r1")));
        else
            QVERIFY(session->open(expired));
        refresher->outcome = [&] { return renews && session->open(memberToken(QStringLiteral("u1"), 7200)); };
        makeStream(withRefresher ? refresher.get() : nullptr);
        QList<bool> coupures;
        QObject::connect(stream.get(), &StompVeskEventStream::coupures, this, [&](bool value) { coupures << value; });

        stream->connect();
        if (renews) {
            QVERIFY(connectedAndSubscribed());
            QVERIFY(coupures.isEmpty()); // never lost, so nothing changed
            return;
        }
        if (!lost) {
            // A second call shows that the failed renewal was planned again and not given up.
            QTRY_VERIFY(refresher->calls >= 2); // retried on the back-off
            QVERIFY(coupures.isEmpty());
            QVERIFY(!stream->coupe());
            return;
        }
        QTRY_COMPARE(coupures, QList<bool>{true});
        QVERIFY(stream->coupe());
        // Connecting again with the same expired token may try another renewal, but the link is
        // already reported lost, so the signal must not be repeated.
        stream->connect();
        QTRY_VERIFY(!refresher->running());
        QCoreApplication::processEvents(); // the renewal's continuation, if one was tried
        QVERIFY(!stream->attemptPending());
        QCOMPARE(coupures, QList<bool>{true}); // the flag did not change
        // The expired token did not leave the client: no connection was tried with it at any
        // point.
        QVERIFY(realtime()->upgradeRequests().isEmpty());

        // A new sign-in and a new connect bring the link back and say so.
        QVERIFY(session->open(memberToken(QStringLiteral("u1"), 7200)));
        stream->connect();
        QVERIFY(connectedAndSubscribed());
        QCOMPARE(coupures, (QList<bool>{true, false}));
    }

    void watchesOneChannelAtATime()
    {
        makeStream();
        QStringList typing;
        QList<VeskEvent> received;
        QObject::connect(stream.get(), &StompVeskEventStream::saisies, this, [&](const QString &u) { typing << u; });
        QObject::connect(stream.get(), &VeskEventStream::events, this, [&](const VeskEvent &e) { received << e; });

        stream->watch(QStringLiteral("c1")); // before the link: subscribed by CONNECTED, after the queues
        stream->connect();
        QVERIFY(connectedAndSubscribed(8));
        QCOMPARE(destinations(realtime()->receivedFrames("SUBSCRIBE")), kQueues + channelTopics("c1"));

        // Watching the same channel again must send nothing. The marker proves that no frame is
        // still on its way before the count is compared.
        stream->watch(QStringLiteral("c1"));
        QVERIFY(linkFlushed());
        QCOMPARE(realtime()->receivedFrames("SUBSCRIBE").size(), 8);

        QList<QByteArray> c1Ids;
        for (const Subscription &subscription : realtime()->subscriptions()) {
            if (subscription.destination.startsWith("/topic/channel.c1"))
                c1Ids << subscription.id;
        }
        stream->watch(QStringLiteral("c2"));
        QTRY_COMPARE(realtime()->receivedFrames("SUBSCRIBE").size(), 13);
        // The five old topics go before any new one comes.
        QList<QByteArray> sequence;
        // Reads the whole record in order of arrival and reduces it to "-id" for each topic left
        // and "+topic" for each one joined, so that one comparison checks both the contents and
        // the order.
        for (const StompFrame &frame : realtime()->receivedFrames()) {
            if (frame.command == "UNSUBSCRIBE")
                sequence << "-" + frame.header("id");
            else if (frame.command == "SUBSCRIBE" && frame.header("destination").startsWith("/topic/channel.c2"))
                sequence << "+" + frame.header("destination");
        }
        QList<QByteArray> expected;
        for (const QByteArray &id : c1Ids)
            expected << "-" + id;
        for (const QByteArray &topic : channelTopics("c2"))
            expected << "+" + topic;
        QCOMPARE(sequence, expected);

        // A typing notice counts unless `isTyping` is the boolean false: it is missing for u7 and
        // a string for u9, and both are reported, while u8 is not. An empty user or unreadable
        // JSON is dropped.
        realtime()->push("/topic/channel.c2.typing", R"({"userId":"u7"})");
        realtime()->push("/topic/channel.c2.typing", R"({"userId":"u8","isTyping":false})");
        realtime()->push("/topic/channel.c2.typing", R"({"userId":"u9","isTyping":"no"})");
        realtime()->push("/topic/channel.c2.typing", R"({"userId":""})");
        realtime()->push("/topic/channel.c2.typing", "{broken");
        QCOMPARE(realtime()->push("/topic/channel.c1.reactions", R"({"type":"REACTION_ADDED","channelId":"c1"})"), 0);
        // Pushed last as a marker: when this event arrives, the typing notices sent before it on
        // the same link have been handled, so the list below is complete.
        realtime()->push("/topic/channel.c2.pins", R"({"type":"MESSAGE_PINNED","data":{"channelId":"c2"}})");
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().type, VeskEventType::messagePinned);
        QCOMPARE(typing, (QStringList{QStringLiteral("u7"), QStringLiteral("u9")}));

        // Watching nothing leaves the five channel topics and keeps the three user queues.
        stream->watch(std::nullopt);
        QTRY_COMPARE(realtime()->subscriptions().size(), 3);
        QVERIFY(!stream->watchedChannel());
    }

    void followsOneCallAndResendsTheMergedMediaStateAfterAReconnection()
    {
        makeStream();
        QList<CallMediaState> states;
        QList<ActiveSpeaker> speakers;
        QList<CallLifecycleSignal> lifecycle;
        QObject::connect(
            stream.get(), &VeskEventStream::etatsMedia, this, [&](const CallMediaState &s) { states << s; });
        QObject::connect(
            stream.get(), &VeskEventStream::orateurs, this, [&](const ActiveSpeaker &s) { speakers << s; });
        QObject::connect(
            stream.get(), &VeskEventStream::cycleDeVie, this, [&](const CallLifecycleSignal &s) { lifecycle << s; });
        stream->connect();
        QVERIFY(connectedAndSubscribed());

        // Following the same call twice subscribes its topics once, which gives 3 + 3 = 6.
        stream->suivreAppel(QStringLiteral("c1"), QStringLiteral("k1"));
        stream->suivreAppel(QStringLiteral("c1"), QStringLiteral("k1"));
        QTRY_COMPARE(realtime()->subscriptions().size(), 6);
        const QList<QByteArray> callTopics{
            "/topic/channel.c1.calls.k1.state", "/topic/channel.c1.calls.k1.events", "/topic/channel.c1.calls"};
        QCOMPARE(destinations(realtime()->receivedFrames("SUBSCRIBE")).mid(3), callTopics);

        realtime()->push(callTopics.at(0), R"({"callId":"k1","userId":"u2","mediaState":{"audioMuted":true}})");
        realtime()->push(callTopics.at(1),
            R"({"type":"ACTIVE_SPEAKER_CHANGED","callId":"k1","actorUserId":"u2","metadata":{"active":true}})");
        realtime()->push(callTopics.at(2), R"({"type":"RECORDING_STARTED","callId":"k1","actorUserId":""})");
        realtime()->push(callTopics.at(2), "[1,2]");
        QTRY_COMPARE(lifecycle.size(), 1);
        QCOMPARE(states.size(), 1);
        // A flag missing from the payload stays unset instead of becoming false, so a partial
        // state does not claim that the video is on. An empty actor is likewise reported as no
        // actor.
        QCOMPARE(states.first().audioMuted, std::optional<bool>(true));
        QVERIFY(!states.first().videoOff);
        QCOMPARE(speakers, (QList<ActiveSpeaker>{{QStringLiteral("k1"), QStringLiteral("u2"), true}}));
        QVERIFY(!lifecycle.first().actorUserId);

        const QByteArray mediaDestination = "/app/calls/k1/media-state";
        // Each declaration goes out alone, with just the flags it sets, while the stream merges
        // them on its side for a later reconnection. One that sets no flag has nothing to say, so
        // it answers false and sends no frame.
        QVERIFY(stream->declarerEtatMedia(QStringLiteral("k1"), MediaFlags{.audioMuted = true}));
        QVERIFY(stream->declarerEtatMedia(QStringLiteral("k1"), MediaFlags{.videoOff = true}));
        QVERIFY(!stream->declarerEtatMedia(QStringLiteral("k1"), MediaFlags{}));
        QTRY_COMPARE(framesOf("SEND", mediaDestination).size(), 2);
        QCOMPARE(
            jsonOf(framesOf("SEND", mediaDestination).at(0).body), jsonOf(R"({"mediaState":{"audioMuted":true}})"));
        QCOMPARE(jsonOf(framesOf("SEND", mediaDestination).at(1).body), jsonOf(R"({"mediaState":{"videoOff":true}})"));

        // The new link knows nothing of the earlier declarations, so the stream sends one merged
        // state, muted and without video, in place of the two partial ones.
        realtime()->dropAll();
        QTRY_COMPARE_WITH_TIMEOUT(framesOf("SEND", mediaDestination).size(), 3, 5000);
        QCOMPARE(jsonOf(framesOf("SEND", mediaDestination).at(2).body),
            jsonOf(R"({"mediaState":{"audioMuted":true,"videoOff":true}})"));
        // Sent right after the call's topics were subscribed again.
        const QList<StompFrame> all = realtime()->receivedFrames();
        qsizetype resent = -1;
        // Looks for the third media state in the complete record, the one sent again after the
        // drop. `seen` goes up for matching frames alone, because it stands last in the condition.
        for (qsizetype i = 0, seen = 0; i < all.size() && resent < 0; ++i) {
            if (all.at(i).command == "SEND" && all.at(i).header("destination") == mediaDestination && ++seen == 3)
                resent = i;
        }
        // Guards the look at the frame before it, which must be the last of the call's three
        // subscriptions.
        QVERIFY(resent > 0);
        QCOMPARE(all.at(resent - 1).header("destination"), callTopics.at(2));

        // Another call starts a new merged state; the followed call's state is no longer the last.
        QVERIFY(stream->declarerEtatMedia(QStringLiteral("k2"), MediaFlags{.screenSharing = false}));
        QTRY_COMPARE(framesOf("SEND", "/app/calls/k2/media-state").size(), 1);
        QCOMPARE(jsonOf(framesOf("SEND", "/app/calls/k2/media-state").first().body),
            jsonOf(R"({"mediaState":{"screenSharing":false}})"));
        realtime()->dropAll();
        QTRY_COMPARE_WITH_TIMEOUT(realtime()->receivedFrames("CONNECT").size(), 3, 5000);
        QVERIFY(connectedAndSubscribed(6));
        // The marker follows whatever the new link sent on its own, so the count staying at 3
        // shows that the state of k1 was not sent again.
        QVERIFY(linkFlushed());
        QCOMPARE(framesOf("SEND", mediaDestination).size(), 3);

        stream->cesserDeSuivreAppel();
        QTRY_COMPARE(realtime()->subscriptions().size(), 3);
    }

    void sendsTypingPresenceAndStatusOnlyWhileConnected()
    {
        makeStream();
        // Calls made without a link are refused and not kept for later: the four SEND frames
        // counted below are exactly the ones made once connected.
        QVERIFY(!stream->signalerSaisie(QStringLiteral("c1")));
        QVERIFY(!stream->battre());
        QVERIFY(!stream->declarerStatut(QStringLiteral("ONLINE")));
        stream->connect();
        QVERIFY(connectedAndSubscribed());

        QVERIFY(stream->signalerSaisie(QStringLiteral("c1")));
        QVERIFY(stream->battre());
        QVERIFY(stream->declarerStatut(QStringLiteral("DND")));
        // Built by a JSON writer: whatever the text, the body stays one well-formed object.
        QVERIFY(stream->declarerStatut(QStringLiteral("he said \"hi\"\\")));
        QTRY_COMPARE(realtime()->receivedFrames("SEND").size(), 4);
        const QList<StompFrame> sent = realtime()->receivedFrames("SEND");
        QCOMPARE(destinations(sent),
            (QList<QByteArray>{
                "/app/channel/c1/typing", "/app/presence/heartbeat", "/app/presence/status", "/app/presence/status"}));
        QCOMPARE(sent.at(0).body, QByteArray("{}"));
        QCOMPARE(sent.at(1).body, QByteArray("{}"));
        QCOMPARE(jsonOf(sent.at(2).body), (QJsonObject{{QStringLiteral("status"), QStringLiteral("DND")}}));
        QCOMPARE(
            jsonOf(sent.at(3).body), (QJsonObject{{QStringLiteral("status"), QStringLiteral("he said \"hi\"\\")}}));

        // Writes on a link that broke answer false; none throws.
        realtime()->dropAll();
        QElapsedTimer clock;
        clock.start();
        // Writes in the gap between the break and the moment the client notices it, where the
        // socket may fail under any of these calls. Events are processed in each round so that the
        // client can learn of the break.
        while (stream->peutEmettre() && clock.elapsed() < 5000) {
            stream->signalerSaisie(QStringLiteral("c1"));
            stream->battre();
            stream->declarerEtatMedia(QStringLiteral("k1"), MediaFlags{.audioMuted = false});
            stream->watch(QStringLiteral("c9"));
            stream->suivreAppel(QStringLiteral("c9"), QStringLiteral("k9"));
            QCoreApplication::processEvents();
        }
        // No event is handled between the end of the loop and these two calls, so a reconnection
        // cannot slip in and make them succeed.
        QVERIFY(!stream->signalerSaisie(QStringLiteral("c1")));
        QVERIFY(!stream->declarerStatut(QStringLiteral("AWAY")));
    }

    // The stand-in beats by itself at the rate it promised, as the service does: a quiet link
    // outlives several of the client's silence windows.
    void theServiceBeatsOnAQuietLink()
    {
        // Set before connecting, because the server states its rate in its CONNECTED answer.
        realtime()->setHeartBeat("100,100");
        RealtimeTimings timings = fast();
        timings.heartBeat = 100ms;
        makeStream(nullptr, timings);
        stream->connect();
        QVERIFY(connectedAndSubscribed());
        // Eight of the client's beats span four silence windows (twice the beat).
        QTRY_VERIFY(realtime()->heartBeatsReceived() >= 8);
        // A single upgrade request shows that the first link held, and was not lost and quietly
        // replaced.
        QCOMPARE(realtime()->upgradeRequests().size(), 1);
        QVERIFY(stream->peutEmettre());
    }

    void heartBeatsKeepTheLinkAndSilenceEndsIt()
    {
        realtime()->setHeartBeat("200,200");
        realtime()->beatOnItsOwn(false);
        RealtimeTimings timings = fast();
        timings.heartBeat = 200ms;
        makeStream(nullptr, timings);
        stream->connect();
        QVERIFY(connectedAndSubscribed());
        QCOMPARE(realtime()->receivedFrames("CONNECT").first().header("heart-beat"), QByteArray("200,200"));

        // The client's own beats measure the time: four of them span two silence windows (twice
        // the beat), long enough for a client that ignored the server's beats to have given up.
        QTimer serverBeats;
        QObject::connect(&serverBeats, &QTimer::timeout, this, [&] { realtime()->sendHeartBeats(); });
        // One beat every 40 ms stays well inside the client's silence window of 2 x 200 = 400 ms,
        // even if some come late.
        serverBeats.start(40);
        QTRY_VERIFY(realtime()->heartBeatsReceived() >= 4);
        QCOMPARE(realtime()->upgradeRequests().size(), 1);
        QVERIFY(stream->peutEmettre());

        // From here nothing arrives from the server while the socket stays open, so the silence
        // window is the one thing that can end the link.
        serverBeats.stop();
        QTest::ignoreMessage(QtInfoMsg, "[STOMP] ERROR: the server went silent");
        QTRY_COMPARE_WITH_TIMEOUT(realtime()->upgradeRequests().size(), 2, 3000);
    }

    void logsAClosedLinkAndReconnects()
    {
        makeStream();
        stream->connect();
        QVERIFY(connectedAndSubscribed());
        QTest::ignoreMessage(QtInfoMsg, "[STOMP] DISCONNECTED");
        // No event had arrived on the first link, and its first outage is planned at one unit.
        realtime()->closeAll();
        QTRY_COMPARE(realtime()->receivedFrames("CONNECT").size(), 2);
        QCOMPARE(stream->currentDelay(), kUnit);
        QVERIFY(connectedAndSubscribed());
    }

    void isInertOnceDisposed()
    {
        makeStream();
        int emitted = 0;
        QObject::connect(stream.get(), &VeskEventStream::events, this, [&] { ++emitted; });
        QObject::connect(stream.get(), &VeskEventStream::reprises, this, [&] { ++emitted; });
        QObject::connect(stream.get(), &StompVeskEventStream::coupures, this, [&] { ++emitted; });
        stream->watch(QStringLiteral("c1"));
        stream->suivreAppel(QStringLiteral("c1"), QStringLiteral("k1"));
        stream->connect();
        // 3 queues, 5 channel topics and 3 call topics.
        QVERIFY(connectedAndSubscribed(11));

        await(stream->dispose());
        QVERIFY(stream->isDisposed());
        QVERIFY(!stream->peutEmettre());
        QTRY_COMPARE(realtime()->receivedFrames("DISCONNECT").size(), 1);
        // Eight of the eleven subscriptions are given up by a frame of their own, as many as the
        // channel and the call had between them; the rest end with the link.
        QCOMPARE(realtime()->receivedFrames("UNSUBSCRIBE").size(), 8);
        QTRY_COMPARE(realtime()->sessionCount(), 0);

        // After disposal each call is accepted and does nothing, or answers false. Disposing a
        // second time must complete as well.
        stream->connect();
        stream->watch(QStringLiteral("c2"));
        QVERIFY(!stream->signalerSaisie(QStringLiteral("c1")));
        QVERIFY(!stream->battre());
        QVERIFY(!stream->declarerStatut(QStringLiteral("ONLINE")));
        QVERIFY(!stream->declarerEtatMedia(QStringLiteral("k1"), MediaFlags{.audioMuted = true}));
        await(stream->dispose());
        // A stream connecting after that reaches the stand-in after anything the disposed one
        // would have sent.
        StompVeskEventStream witness(AppConfig(service->apiBaseUrl().toString()), nullptr, session.get(), fast());
        witness.connect();
        QTRY_VERIFY(witness.peutEmettre());
        // One request from the disposed stream's life and one from the witness. `emitted` stays at
        // 0 because no event was pushed, and leaving on purpose is neither a resume nor a loss.
        QCOMPARE(realtime()->upgradeRequests().size(), 2);
        QCOMPARE(emitted, 0);
    }

    void disposingCancelsAPlannedReconnection()
    {
        realtime()->refuseUpgrades(true);
        RealtimeTimings timings = fast();
        // Wider than the usual 5 ms, so that the stream can be disposed while its next attempt is
        // still waiting.
        timings.backoffUnit = 60ms;
        makeStream(nullptr, timings);
        stream->connect();
        QTRY_COMPARE(stream->currentDelay(), 60ms);
        await(stream->dispose());
        // A stream refused the same way after that plans the same reconnection later: once it
        // has tried again, the disposed stream's planned attempt would have come too.
        StompVeskEventStream witness(AppConfig(service->apiBaseUrl().toString()), nullptr, session.get(), timings);
        witness.connect();
        // The witness reaches 120 ms when its second attempt has been refused, 60 ms after its
        // first. With the disposed stream's single attempt that makes three requests; a planned
        // attempt that survived disposal would make four.
        QTRY_COMPARE(witness.currentDelay(), 120ms);
        QCOMPARE(realtime()->upgradeRequests().size(), 3);
    }

    void hasAnEndpointOnlyWithAnOpenToken()
    {
        makeStream();
        // The address keeps the scheme, host and port of the API address and puts /ws/vesk in
        // place of its path.
        QCOMPARE(
            stream->endpoint(), std::optional<QUrl>(QUrl(service->origin().toString() + QStringLiteral("/ws/vesk"))));
        // A session opens with an expired token too, so an open session is not enough: the token
        // must still be valid.
        QVERIFY(session->open(memberToken(QStringLiteral("u1"), -5)));
        QVERIFY(!stream->endpoint());
        session->close();
        QVERIFY(!stream->endpoint());

        // A valid token again, so that the configuration alone explains the missing endpoint
        // below: "api/v1" has neither scheme nor host to build an address from.
        QVERIFY(session->open(memberToken(QStringLiteral("u1"))));
        StompVeskEventStream unconfigured(AppConfig(QStringLiteral("api/v1")), nullptr, session.get());
        QVERIFY(!unconfigured.endpoint());
    }
};

VESK_TEST_MAIN(TestRealtimeStream)
#include "tst_realtime_stream.moc"

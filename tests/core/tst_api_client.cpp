// The REST client against the loopback stand-in: real HTTP through Qt's network stack.
#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/http_client.h"
#include "core/api/network_health.h"
#include "core/api/proxy_cache.h"
#include "core/auth/token_refresher.h"
#include "core/auth/token_store.h"
#include "standin_service.h"
#include "test_main.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;
using vesk::test::awaitFailure;

// Drives ApiClient and HttpClient through awaited coroutine calls and checks both ends of each
// exchange: what the caller got back, and which requests the service recorded. A new service is
// started before each test function or data row, and its routes or scripted replies must be in
// place before the client sends. The refresher writes the token variable that the client reads,
// which is how a renewal reaches the replayed request. The metatype declarations let these types
// serve as columns of the data tables, from which QFETCH reads them back by type.
Q_DECLARE_METATYPE(QList<vesk::standin::Reply>)
Q_DECLARE_METATYPE(std::optional<vesk::HttpFailure::Type>)
Q_DECLARE_METATYPE(vesk::standin::Reply)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(vesk::ApiFailureKind)
Q_DECLARE_METATYPE(std::optional<std::chrono::seconds>)

namespace {

// A plain variable behind the TokenStore interface. A test sets or empties it between requests,
// and nullopt stands for a signed-out user. accessToken() returns a copy, so changing the variable
// later does not alter a token already handed out.
class MutableTokens : public TokenStore {
public:
    std::optional<QString> token;
    std::optional<QString> accessToken() const override { return token; }
};

// Renews to `next` after a short wait; concurrent callers share one renewal.
class CountingRefresher : public TokenRefresher {
public:
    explicit CountingRefresher(MutableTokens &tokens) : m_tokens(tokens) { }
    // Counts runs of the renewal itself, not calls to refresh(): three callers that share one run
    // add 1.
    int renewals = 0;
    // Read after the wait. When false, the stored token stays as it was and refresh() yields
    // false.
    bool succeeds = true;
    // Must match the literal in requireFreshToken(), or a replay after a successful renewal would
    // draw a second 401.
    QString next = QStringLiteral("fresh-token");

    QCoro::Task<bool> refresh() override
    {
        // The lambda is a coroutine that reads its captured this again after the wait, so both the
        // closure and the refresher have to stay alive until the run ends.
        return m_flight.run([this]() -> QCoro::Task<bool> {
            ++renewals;
            // The 30 ms pause keeps the renewal in flight, so that other requests answered 401 in
            // the meantime can join it. A renewal that finished at once would leave nothing to
            // share.
            QTimer timer;
            timer.start(30);
            co_await timer;
            // The token is stored before the result is returned, so a caller that resumes with
            // true already finds the fresh token in the store.
            if (succeeds)
                m_tokens.token = next;
            co_return succeeds;
        });
    }

private:
    // A reference, not a copy: the store must outlive the refresher. The tests declare the store
    // first, so it is destroyed last.
    MutableTokens &m_tokens;
    SingleFlight m_flight;
};

// Answers 401 unless the request carries the fresh token.
Reply requireFreshToken(const Request &request)
{
    // The whole header value is compared, scheme included. The answer depends only on the token
    // sent, so one route serves both the first try and its replay.
    if (request.header("authorization") != "Bearer fresh-token")
        return Reply::failure(401, QStringLiteral("token_expired"), QStringLiteral("Expired"));
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which surround every run,
// and the slots ending in _data, which fill the rows for the slot of the same name. State shared
// between runs is limited to the service pointer.
class TestApiClient : public QObject {
    Q_OBJECT

    StandInService *service = nullptr;

    // Built anew on each call, because the base URL belongs to the service of the current run. It
    // must not be called before init() has started that service.
    AppConfig config() const { return AppConfig(service->apiBaseUrl().toString()); }

private slots:
    void init()
    {
        service = new StandInService(this);
        // If this check fails, Qt Test skips the test function, so the tests can rely on a
        // listening service.
        QVERIFY(service->start());
    }

    void cleanup()
    {
        // Runs after a failed test too, since a failing check merely returns from the test
        // function. Deleting the service also ends the signal connections made to it during the
        // run.
        delete service;
        service = nullptr;
    }

    void sendsTheCommonHeaders()
    {
        // Routes name the full path, while client calls give only what follows the base URL: a
        // call for /me arrives here as /api/v1/me.
        service->routeJson(
            "GET", QStringLiteral("/api/v1/me"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
        MutableTokens tokens;
        tokens.token = QStringLiteral("abc");
        ApiClient client(config(), &tokens);

        const QJsonObject me = await(client.getJson(QStringLiteral("/me")));
        QCOMPARE(me.value(QStringLiteral("id")).toString(), QStringLiteral("u1"));
        // The client holds a pointer to the store and reads it for each request, so emptying it
        // here affects the next call without building a new client.
        tokens.token.reset();
        await(client.getJson(QStringLiteral("/me")));

        const QList<Request> seen = service->requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).header("authorization"), QByteArray("Bearer abc"));
        QCOMPARE(seen.at(0).header("x-quenordrive-client"), QByteArray("vesk/1.0.1 (linux)"));
        QCOMPARE(seen.at(0).header("accept"), QByteArray("application/json"));
        // The anchors make the pattern cover the whole value: exactly 32 lower-case hex digits,
        // with no dashes or braces.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(QString::fromLatin1(seen.at(0).header("x-request-id")))
                    .hasMatch());
        // Signed out: no Authorization, the rest as always, and a new request id.
        QVERIFY(!seen.at(1).headers.contains("authorization"));
        QCOMPARE(seen.at(1).header("x-quenordrive-client"), QByteArray("vesk/1.0.1 (linux)"));
        QVERIFY(seen.at(1).header("x-request-id") != seen.at(0).header("x-request-id"));
    }

    void sendsBodiesQueriesAndIdempotencyKeys()
    {
        // Echoes the body with status 201, which shows that a success status other than 200 is
        // accepted and that the accented letter survives the trip in both directions.
        service->route("POST", QStringLiteral("/api/v1/channels/:id/messages"),
            [](const Request &request) { return Reply::json(request.json(), 201); });
        service->routeJson("GET", QStringLiteral("/api/v1/users"), QJsonArray{});
        ApiClient client(config());

        const QJsonObject echoed = await(client.postJson(apiPath(u"/channels/%1/messages", {QStringLiteral("c1")}),
            QJsonObject{{QStringLiteral("text"), QStringLiteral("héllo")}}, QStringLiteral("c1-123")));
        QCOMPARE(echoed.value(QStringLiteral("text")).toString(), QStringLiteral("héllo"));
        const Request posted = service->requests().last();
        QCOMPARE(posted.header("idempotency-key"), QByteArray("c1-123"));
        QVERIFY(posted.header("content-type").startsWith("application/json"));

        // A list value becomes one userIds parameter per element, while the number and the boolean
        // travel as the texts 20 and true. The second element holds +, & and =, which have a
        // meaning of their own in a query and would come back altered or split if they were not
        // escaped.
        await(client.getJsonList(QStringLiteral("/users"),
            {{QStringLiteral("userIds"), QStringList{QStringLiteral("a"), QStringLiteral("b+c&d=e")}},
                {QStringLiteral("limit"), 20}, {QStringLiteral("active"), true}}));
        const Request listed = service->requests().last();
        QCOMPARE(listed.queryValues(QStringLiteral("userIds")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b+c&d=e")}));
        QCOMPARE(listed.queryValues(QStringLiteral("limit")), QStringList{QStringLiteral("20")});
        QCOMPARE(listed.queryValues(QStringLiteral("active")), QStringList{QStringLiteral("true")});
    }

    // Whatever an identifier holds, it stays one path segment of the endpoint it was meant for.
    void identifiersNeverChangeTheEndpoint_data()
    {
        QTest::addColumn<QString>("identifier");
        // True when the request must reach the service with the identifier intact, false when the
        // client must refuse it without sending anything.
        QTest::addColumn<bool>("sent");
        QTest::newRow("slash") << "a/b" << true;
        QTest::newRow("query") << "a?x=1" << true;
        QTest::newRow("fragment") << "a#b" << true;
        QTest::newRow("dot dot slash") << "../../admin" << true;
        // The percent sign itself has to be escaped, giving 50%252F on the wire. Sent as it
        // stands, the identifier would be decoded to 50/ and no longer match.
        QTest::newRow("percent") << "50%2F" << true;
        QTest::newRow("spaces and unicode") << "équipe 1" << true;
        // Escaping cannot help here: a dot is an unreserved character, and URL normalisation
        // removes a segment that is exactly one or two dots. The path /channels/../members would
        // turn into /members, another endpoint, so such identifiers are refused.
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
    }

    void identifiersNeverChangeTheEndpoint()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, sent);
        service->route("GET", QStringLiteral("/api/v1/channels/:id/members"), [](const Request &request) {
            return Reply::json(QJsonObject{{QStringLiteral("id"), request.params.value(QStringLiteral("id"))}});
        });
        NetworkHealth health;
        ApiClient client(config(), nullptr, nullptr, &health);
        // The call is made once and its task moved into whichever wait fits the row. A refused
        // identifier must therefore surface as a failed task, because an exception thrown on this
        // line would not be caught by awaitFailure.
        auto reading = client.getJson(apiPath(u"/channels/%1/members", {identifier}));
        if (!sent) {
            // Nothing with such an id exists, and the request must not reach another endpoint.
            const auto failure = awaitFailure<ApiFailure>(std::move(reading));
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ApiFailureKind::notFound);
            QCOMPARE(service->requests().size(), 0);
            // The refusal is decided locally and says nothing about the connection, so the network
            // must not be marked as down.
            QVERIFY(!health.panne());
            return;
        }
        const QJsonObject answer = await(std::move(reading));
        QCOMPARE(answer.value(QStringLiteral("id")).toString(), identifier);
        QCOMPARE(service->requests().size(), 1);
        // The five segments are api, v1, channels, the identifier and members. Had the slash in
        // a/b been taken as a separator, there would be six.
        QCOMPARE(service->requests().first().segments.size(), 5);
    }

    void replaysOnceAfterARefresh()
    {
        service->route("GET", QStringLiteral("/api/v1/me"), requireFreshToken);
        MutableTokens tokens;
        tokens.token = QStringLiteral("stale");
        CountingRefresher refresher(tokens);
        ApiClient client(config(), &tokens, &refresher);

        await(client.getJson(QStringLiteral("/me")));

        // The stale token draws a 401, one renewal stores the fresh token, and the request goes
        // out again with it: one renewal, two requests. The replay carries a request id of its
        // own, so the two can be told apart in the service's records.
        QCOMPARE(refresher.renewals, 1);
        const QList<Request> seen = service->requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).header("authorization"), QByteArray("Bearer stale"));
        QCOMPARE(seen.at(1).header("authorization"), QByteArray("Bearer fresh-token"));
        QVERIFY(seen.at(0).header("x-request-id") != seen.at(1).header("x-request-id"));
    }

    void aSecond401GivesTheCallerTheFirstFailure()
    {
        // The two answers differ in code and message, so the checks below can tell which of them
        // reached the caller. The renewal succeeds, yet the second 401 must not start another one,
        // or the client could loop between renewing and replaying.
        service->script("GET", QStringLiteral("/api/v1/me"),
            {Reply::failure(401, QStringLiteral("token_expired"), QStringLiteral("First")),
                Reply::failure(401, QStringLiteral("token_revoked"), QStringLiteral("Second"))});
        MutableTokens tokens;
        tokens.token = QStringLiteral("stale");
        CountingRefresher refresher(tokens);
        ApiClient client(config(), &tokens, &refresher);

        const auto failure = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/me")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::unauthorized);
        QCOMPARE(failure->code(), QStringLiteral("token_expired"));
        QCOMPARE(failure->message(), QStringLiteral("First"));
        // The id belongs to the first request, in keeping with the code and message, so the
        // failure describes one single exchange.
        QCOMPARE(failure->requestId(), QString::fromLatin1(service->requests().first().header("x-request-id")));
        QCOMPARE(refresher.renewals, 1);
        QCOMPARE(service->requests().size(), 2);
    }

    // A replay that fails otherwise than with a new 401 gives the caller its own failure, with its
    // own request id: a passing failure there is one the caller may retry.
    void aReplayThatFailsOtherwiseGivesItsOwnFailure_data()
    {
        QTest::addColumn<Reply>("replayAnswer");
        QTest::addColumn<ApiFailureKind>("kind");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<std::optional<std::chrono::seconds>>("retryAfter");
        QTest::addColumn<bool>("networkDown");
        // The header text 7 is expected back as a duration of seven seconds. The other rows send
        // no Retry-After and expect an empty optional, not zero.
        QTest::newRow("rate limited") << Reply::failure(429, QStringLiteral("slow_down")).withHeader("Retry-After", "7")
                                      << ApiFailureKind::rateLimited << std::optional(429)
                                      << std::optional(std::chrono::seconds(7)) << false;
        QTest::newRow("server") << Reply::failure(503) << ApiFailureKind::server << std::optional(503)
                                << std::optional<std::chrono::seconds>() << false;
        // A dropped connection brings no status line, so the status is empty, and this is the one
        // row that leaves the network marked as down.
        QTest::newRow("no answer") << Reply::dropped() << ApiFailureKind::network << std::optional<int>()
                                   << std::optional<std::chrono::seconds>() << true;
    }

    void aReplayThatFailsOtherwiseGivesItsOwnFailure()
    {
        QFETCH(Reply, replayAnswer);
        QFETCH(ApiFailureKind, kind);
        QFETCH(std::optional<int>, status);
        QFETCH(std::optional<std::chrono::seconds>, retryAfter);
        QFETCH(bool, networkDown);
        const QString path = QStringLiteral("/api/v1/notes");
        service->script("POST", path,
            {Reply::failure(401, QStringLiteral("token_expired"), QStringLiteral("Expired")), replayAnswer});
        MutableTokens tokens;
        tokens.token = QStringLiteral("stale");
        CountingRefresher refresher(tokens);
        NetworkHealth health;
        ApiClient client(config(), &tokens, &refresher, &health);

        // This POST has no idempotency key, so the HTTP layer does not repeat it when the
        // connection drops. In the row without an answer the count thus stays at two: the request
        // answered 401 and its one replay.
        const auto failure = awaitFailure<ApiFailure>(
            client.postJson(QStringLiteral("/notes"), QJsonObject{{QStringLiteral("text"), QStringLiteral("hi")}}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), kind);
        QCOMPARE(failure->statusCode(), status);
        QCOMPARE(failure->retryAfter(), retryAfter);
        QVERIFY(failure->message() != std::optional<QString>(QStringLiteral("Expired")));
        const QList<Request> seen = service->requestsTo("POST", path);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).header("authorization"), QByteArray("Bearer fresh-token"));
        QCOMPARE(failure->requestId(), QString::fromLatin1(seen.at(1).header("x-request-id")));
        QCOMPARE(refresher.renewals, 1);
        // The 401 was an answer and so showed the service to be reachable. What remains at the end
        // is the outcome of the replay.
        QCOMPARE(health.panne(), networkDown);
    }

    void aFailedRefreshReportsThe401WithoutReplay()
    {
        service->route("GET", QStringLiteral("/api/v1/me"), requireFreshToken);
        MutableTokens tokens;
        tokens.token = QStringLiteral("stale");
        CountingRefresher refresher(tokens);
        // With the stored token still stale, a replay could only earn another 401, so one request
        // is all the service may see.
        refresher.succeeds = false;
        ApiClient client(config(), &tokens, &refresher);

        const auto failure = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/me")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::unauthorized);
        QCOMPARE(service->requests().size(), 1);
    }

    void concurrent401sShareOneRefresh()
    {
        service->route("GET", QStringLiteral("/api/v1/a"), requireFreshToken);
        service->route("GET", QStringLiteral("/api/v1/b"), requireFreshToken);
        service->route("GET", QStringLiteral("/api/v1/c"), requireFreshToken);
        MutableTokens tokens;
        tokens.token = QStringLiteral("stale");
        CountingRefresher refresher(tokens);
        ApiClient client(config(), &tokens, &refresher);

        // The three calls are made before the first co_await, so all of them go out with the stale
        // token. Awaiting them one after another does not put them in sequence. The lambda is kept
        // in a named local because its reference captures are used while it is suspended.
        auto all = [&]() -> QCoro::Task<int> {
            auto a = client.getJson(QStringLiteral("/a"));
            auto b = client.getJson(QStringLiteral("/b"));
            auto c = client.getJson(QStringLiteral("/c"));
            co_await a;
            co_await b;
            co_await c;
            co_return 3;
        };
        QCOMPARE(await(all()), 3);
        // Each of the three requests is sent once with the stale token and once with the fresh
        // one, which makes six. Without sharing, the renewals would number up to three.
        QCOMPARE(refresher.renewals, 1);
        QCOMPARE(service->requests().size(), 6);
    }

    void receiveTimeOutIsATimeoutAndMarksTheNetworkDown()
    {
        // The answer is held for 2000 ms while the client below waits at most 200 ms for it, so
        // the time-out comes first by a wide margin.
        service->script(
            "GET", QStringLiteral("/api/v1/slow"), {Reply::json(QJsonObject{}).after(std::chrono::milliseconds(2000))});
        service->script("GET", QStringLiteral("/api/v1/broken"), {Reply::failure(500)});
        service->routeJson("GET", QStringLiteral("/api/v1/fine"), QJsonObject{});
        NetworkHealth health;
        QSignalSpy changes(&health, &NetworkHealth::panneChanged);
        ApiClient client(config().copyWithTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(200)),
            nullptr, nullptr, &health);

        const auto timedOut = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/slow")));
        QVERIFY(timedOut);
        QCOMPARE(timedOut->kind(), ApiFailureKind::timeout);
        QVERIFY(!timedOut->statusCode());
        QVERIFY(health.panne());
        // The spy counts changes of state, not requests: one for going down here, a second when
        // the error status shows the service reachable again, and none for the success after that,
        // since nothing changes any more.
        QCOMPARE(changes.count(), 1);

        // Any answer, even an error status, means the service is reachable.
        const auto serverError = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/broken")));
        QVERIFY(serverError);
        QCOMPARE(serverError->kind(), ApiFailureKind::server);
        QVERIFY(!health.panne());
        QCOMPARE(changes.count(), 2);
        await(client.getJson(QStringLiteral("/fine")));
        QCOMPARE(changes.count(), 2);
    }

    void cancelledRequestsFailAtOnce()
    {
        service->script(
            "GET", QStringLiteral("/api/v1/held"), {Reply::json(QJsonObject{}).after(std::chrono::milliseconds(5000))});
        // HttpClient is used directly, below ApiClient, so failures arrive as HttpError with their
        // raw type and not as an ApiFailure.
        HttpClient http(service->apiBaseUrl().toString());
        auto cancellation = std::make_shared<HttpCancellation>();
        HttpRequest request;
        request.path = QStringLiteral("/held");
        request.cancellation = cancellation;
        QSignalSpy due(service, &StandInService::answerDue);
        // A delay of 100 ms lets the request get on its way first and still falls long before the
        // answer at 5000 ms. The lambda holds its own share of the token, so the token lives until
        // the timer has fired.
        QTimer::singleShot(100, [cancellation] { cancellation->cancel(); });
        const auto held = awaitFailure<HttpError>(http.send(request));
        QVERIFY(held);
        QCOMPARE(held->failure.type, HttpFailure::Type::cancelled);
        QCOMPARE(due.count(), 0); // failed before the held answer was due
        // Once cancelled, a token stops later requests before they are sent.
        const int sent = service->requests().size();
        const auto later = awaitFailure<HttpError>(http.send(request));
        QVERIFY(later);
        QCOMPARE(later->failure.type, HttpFailure::Type::cancelled);
        QCOMPARE(service->requests().size(), sent);
    }

    // The system's proxy answer is asked once per address while it is fresh, not once per request.
    void proxySettingsAreAskedOncePerAddress()
    {
        CachingProxyFactory factory;
        const QNetworkProxyQuery first(QUrl(QStringLiteral("http://127.0.0.1:8080/a")));
        // The cached factory has to give the same answer as the system asked directly; caching may
        // save queries but not change their result.
        QCOMPARE(factory.queryProxy(first), QNetworkProxyFactory::systemProxyForQuery(first));
        factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://127.0.0.1:8080/b?x=1"))));
        // Both addresses share scheme, host and port and differ only in path and query, so the
        // second one is served from the cache.
        QCOMPARE(factory.systemQueries(), 1);
        factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://127.0.0.1:8081/a"))));
        factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("https://127.0.0.1:8080/a"))));
        // Another port and another scheme each count as a new address: 1 + 1 + 1 = 3 queries.
        QCOMPARE(factory.systemQueries(), 3);

        // With a lifetime of zero an answer is stale as soon as it is stored, so the same address
        // asked twice costs two queries.
        CachingProxyFactory stale(std::chrono::milliseconds(0));
        stale.queryProxy(first);
        stale.queryProxy(first);
        QCOMPARE(stale.systemQueries(), 2);
    }

    // A client that goes away with a request on its way fails that request as cancelled at once;
    // nothing resumes later into the destroyed client.
    void destroyedClientCancelsItsRequests()
    {
        service->script(
            "GET", QStringLiteral("/api/v1/held"), {Reply::json(QJsonObject{}).after(std::chrono::milliseconds(1500))});
        QSignalSpy due(service, &StandInService::answerDue);
        auto http = std::make_unique<HttpClient>(service->apiBaseUrl().toString());
        HttpRequest request;
        request.path = QStringLiteral("/held");
        // The task is kept without being awaited, so that the client can be destroyed while the
        // request is still pending. The test owns the task, which therefore outlives the client.
        QCoro::Task<HttpResponse> held = http->send(request);
        // Waits until the service has the request. Destroying the client earlier would test a
        // request that was never sent.
        QTRY_COMPARE(service->requests().size(), 1);
        http.reset();
        const auto failure = awaitFailure<HttpError>(std::move(held));
        QVERIFY(failure);
        QCOMPARE(failure->failure.type, HttpFailure::Type::cancelled);
        QCOMPARE(due.count(), 0); // failed at once: the answer is still held
        // The held answer comes after all; nothing resumes into the destroyed client, and the
        // shared network stack still serves the next client.
        QTRY_COMPARE_WITH_TIMEOUT(due.count(), 1, 5000);
        // Delivers whatever the late answer may have queued, so that a wrong resumption would show
        // here and not in a later test.
        QCoreApplication::processEvents();
        service->routeJson("GET", QStringLiteral("/api/v1/after"), QJsonObject{{QStringLiteral("ok"), true}});
        HttpClient next(service->apiBaseUrl().toString());
        HttpRequest after;
        after.path = QStringLiteral("/after");
        QCOMPARE(await(next.send(after)).statusCode, 200);
    }

    // A request whose connection closes before any answer goes once more, at once, when sending
    // it twice does no harm; never a second time, never after part of an answer, a time-out or a
    // cancellation.
    void closedBeforeAnyAnswer_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("idempotencyKey");
        QTest::addColumn<QList<Reply>>("answers");
        // When true, the cancellation is triggered as soon as the service receives the first try.
        QTest::addColumn<bool>("cancelAtFirst");
        QTest::addColumn<int>("sent"); // times the service saw the request
        QTest::addColumn<std::optional<HttpFailure::Type>>("failure");
        using Type = HttpFailure::Type;
        const Reply fine = Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        const Reply closed = Reply::dropped();
        const Reply held = Reply::json(QJsonObject{}).after(std::chrono::milliseconds(5000));
        const std::optional<Type> none;
        // The first try meets the closed connection and the second gets the answer, so the service
        // sees two requests and the caller sees no failure.
        QTest::newRow("GET") << QByteArray("GET") << QByteArray() << QList<Reply>{closed, fine} << false << 2 << none;
        QTest::newRow("PUT, its body again")
            << QByteArray("PUT") << QByteArray() << QList<Reply>{closed, fine} << false << 2 << none;
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray() << QList<Reply>{closed, fine} << false << 2
                                << none;
        QTest::newRow("POST with an idempotency key")
            << QByteArray("POST") << QByteArray("k-1") << QList<Reply>{closed, fine} << false << 2 << none;
        // Without a key the service could not recognise a repeat, and the first try may have taken
        // effect before the connection closed. The good answer stays unused, and the caller gets
        // the connection error.
        QTest::newRow("POST without one: not again") << QByteArray("POST") << QByteArray() << QList<Reply>{closed, fine}
                                                     << false << 1 << std::optional(Type::connectionError);
        QTest::newRow("PATCH: not again") << QByteArray("PATCH") << QByteArray() << QList<Reply>{closed, fine} << false
                                          << 1 << std::optional(Type::connectionError);
        // The third reply would succeed, so a client that tried once too often would show up both
        // as a count of three and as a missing failure.
        QTest::newRow("closed twice: once more only")
            << QByteArray("GET") << QByteArray() << QList<Reply>{closed, closed, fine} << false << 2
            << std::optional(Type::connectionError);
        // Part of the answer has already arrived when the connection breaks, so even a GET is not
        // repeated. The copy keeps the shared reply whole for the second place in the list.
        QTest::newRow("cut in its answer: not again")
            << QByteArray("GET") << QByteArray() << QList<Reply>{Reply(fine).cutAfter(4), fine} << false << 1
            << std::optional(Type::connectionError);
        QTest::newRow("timed out: not again") << QByteArray("GET") << QByteArray() << QList<Reply>{held, fine} << false
                                              << 1 << std::optional(Type::receiveTimeout);
        // The repeat is bound by the time-out as well: the second try waits for an answer held for
        // 5000 ms and gives up, and the third reply stays unused.
        QTest::newRow("again, then timed out as it waits for its answer")
            << QByteArray("GET") << QByteArray() << QList<Reply>{closed, held, fine} << false << 2
            << std::optional(Type::receiveTimeout);
        QTest::newRow("cancelled as it closes: not again")
            << QByteArray("GET") << QByteArray() << QList<Reply>{closed, fine} << true << 1
            << std::optional(Type::cancelled);
    }

    void closedBeforeAnyAnswer()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, idempotencyKey);
        QFETCH(QList<Reply>, answers);
        QFETCH(bool, cancelAtFirst);
        QFETCH(int, sent);
        QFETCH(std::optional<HttpFailure::Type>, failure);
        HttpClientOptions options;
        // Well below the 5000 ms of the held replies, so those rows end in a time-out without
        // slowing the run much.
        options.receiveTimeout = std::chrono::milliseconds(700);
        HttpClient http(service->apiBaseUrl().toString(), options);

        // Qt sends a request without a body again by itself a few times per connection, until an
        // answer completes there. Earlier failures use that up, as in a busy session; here a GET
        // that is never answered does, until it goes out only twice: once, and once more from the
        // client.
        const QString spent = QStringLiteral("/api/v1/spent");
        HttpRequest spend;
        spend.path = QStringLiteral("/spent");
        qsizetype seenInARound = 0;
        // Each round sends one GET and counts how often it arrived. A count above two means Qt
        // still added sends of its own, so another round follows, up to eight.
        for (int round = 0; round < 8 && seenInARound != 2; ++round) {
            const qsizetype before = service->requestsTo("GET", spent).size();
            // Sixteen drops are queued so that the sends of one round meet no completed answer,
            // which would restore Qt's own repeats. What is left over is cleared at the end of the
            // round.
            service->script("GET", spent, QList<Reply>(16, Reply::dropped()));
            QVERIFY(awaitFailure<HttpError>(http.send(spend)));
            // The service's record grows over the rounds, so the earlier total is subtracted to
            // get the sends of this round alone.
            seenInARound = service->requestsTo("GET", spent).size() - before;
            service->clearScripts();
        }
        // The counts below rest on this: if Qt still repeated requests by itself, its sends could
        // not be told from those of the client.
        QCOMPARE(seenInARound, 2);

        const QString item = QStringLiteral("/api/v1/item");
        // Scripted only after the rounds above, because their clearScripts() calls would have
        // removed these replies.
        service->script(method, item, answers);
        auto cancellation = std::make_shared<HttpCancellation>();
        if (cancelAtFirst) {
            // Connected after the preparatory rounds and limited to the tested path, so only the
            // request under test can trigger the cancellation. The token is then already cancelled
            // when the client comes to decide on a repeat.
            connect(service, &StandInService::requestReceived, this, [cancellation](const Request &request) {
                if (request.path.endsWith(QLatin1String("/item")))
                    cancellation->cancel();
            });
        }
        HttpRequest request;
        request.method = method;
        request.path = QStringLiteral("/item");
        request.cancellation = cancellation;
        if (!idempotencyKey.isEmpty())
            request.setHeader("Idempotency-Key", idempotencyKey);
        // PUT, POST and PATCH carry a body, so the comparison further down shows that a repeat
        // sends it again in full.
        if (method != "GET" && method != "DELETE")
            request.setJsonBody(QJsonObject{{QStringLiteral("text"), QStringLiteral("hello")}});
        std::optional<HttpFailure::Type> failedAs;
        // Caught by hand and not through awaitFailure, because some rows must succeed and others
        // must fail.
        try {
            const HttpResponse answer = await(http.send(request));
            QCOMPARE(answer.body.toObject().value(QStringLiteral("ok")), QJsonValue(true));
        } catch (const HttpError &error) {
            failedAs = error.failure.type;
            QVERIFY(!error.response);
        }
        // Compared first, so that a failure expected but not seen ends the test here and the
        // dereference below finds a value on both sides.
        QCOMPARE(failedAs.has_value(), failure.has_value());
        if (failure)
            QCOMPARE(*failedAs, *failure);
        // Each try was received before the client ended: the count is final.
        const QList<Request> seen = service->requestsTo(method, item);
        QCOMPARE(seen.size(), sent);
        // A repeat has to match the first try in body and key, since the key is what lets the
        // service treat both as one operation.
        for (const Request &again : seen) {
            QCOMPARE(again.body, seen.first().body);
            QCOMPARE(again.header("idempotency-key"), idempotencyKey);
        }
    }

    // A request cut before any answer on a kept-alive connection goes out again only when the
    // client decides so (never a request that is not repeatable), each time with its own id.
    void everyAttemptOnTheWireIsTheClients_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("idempotencyKey");
        QTest::addColumn<int>("sent");
        QTest::newRow("POST") << QByteArray("POST") << true << QByteArray() << 1;
        QTest::newRow("PATCH") << QByteArray("PATCH") << true << QByteArray() << 1;
        QTest::newRow("POST without a body") << QByteArray("POST") << false << QByteArray() << 1;
        QTest::newRow("POST with an idempotency key") << QByteArray("POST") << true << QByteArray("k-7") << 2;
        QTest::newRow("PUT") << QByteArray("PUT") << true << QByteArray() << 2;
    }

    void everyAttemptOnTheWireIsTheClients()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, idempotencyKey);
        QFETCH(int, sent);
        const QString path = QStringLiteral("/api/v1/items");
        service->routeJson("GET", QStringLiteral("/api/v1/warm"), QJsonObject{});
        // Six drops are more than any row may use up, so no try can succeed and any extra send is
        // recorded and counted.
        service->script(method, path, QList<Reply>(6, Reply::dropped()));
        ApiClient client(config());
        // An answered request leaves its connection open for the next one.
        await(client.getJson(QStringLiteral("/warm")));

        HttpRequest request;
        request.method = method;
        request.path = QStringLiteral("/items");
        if (withBody)
            request.setJsonBody(QJsonObject{{QStringLiteral("text"), QStringLiteral("hello")}});
        if (!idempotencyKey.isEmpty())
            request.setHeader("Idempotency-Key", idempotencyKey);
        // Goes through the client that ApiClient itself uses, so the request can take the
        // connection left open by the warm-up, and it allows methods such as PATCH together with a
        // header of the test's choice.
        const auto failure = awaitFailure<HttpError>(client.rawClient().send(request));
        QVERIFY(failure);
        QVERIFY(!failure->response);
        // Whatever Qt might still send goes out within the same turns as the tries: a later
        // request's answer comes after it.
        await(client.getJson(QStringLiteral("/warm")));

        const QList<Request> seen = service->requestsTo(method, path);
        QCOMPARE(seen.size(), sent);
        QSet<QByteArray> ids;
        for (const Request &attempt : seen)
            ids.insert(attempt.header("x-request-id"));
        // As many different ids as requests. A repeat made by the network stack would carry the
        // headers of the first send unchanged: two requests but only one id.
        QCOMPARE(ids.size(), sent);
        // The failure describes the last try, not the first, so its id leads to the request that
        // actually ended the call.
        QCOMPARE(failure->request.header("X-Request-Id"), seen.last().header("x-request-id"));
    }

    // A bounded answer is refused on its declared length, before its body is read, and cut off
    // once it grows past the bound; one within the bound comes whole.
    void boundedAnswers_data()
    {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<qsizetype>("taken"); // bytes of the answer taken; -1: refused
        QTest::addColumn<bool>("wholeStreamSent");
        const QByteArray piece(300, 'p');
        // The bound is inclusive: with a limit of 1000 an answer of 1000 bytes is taken, and the
        // next row with 1001 is refused.
        QTest::newRow("at the bound") << Reply::text(QByteArray(1000, 'a')) << qsizetype(1000) << true;
        QTest::newRow("declared past the bound") << Reply::text(QByteArray(1001, 'b')) << qsizetype(-1) << true;
        // Only 300 bytes are sent, though fifty million are declared. A client that waited for the
        // rest would end in a different failure than the refusal expected here.
        QTest::newRow("declared far past it, body to come")
            << Reply::text(piece).withHeader("Content-Length", "50000000") << qsizetype(-1) << true;
        // Three pieces of 300 bytes make 900, below the limit of 1000, so the pieces are joined
        // and returned whole.
        QTest::newRow("streamed within the bound") << Reply::text(piece).streamed(3) << qsizetype(900) << true;
        // Far more than the sockets between the two ends hold: the service sees the client go.
        QTest::newRow("streamed past the bound")
            << Reply::text(QByteArray(1000, 's')).streamed(20000) << qsizetype(-1) << false;
    }

    void boundedAnswers()
    {
        QFETCH(Reply, answer);
        QFETCH(qsizetype, taken);
        QFETCH(bool, wholeStreamSent);
        const QString path = QStringLiteral("/api/v1/blob");
        service->script("GET", path, {answer});
        QSignalSpy streams(service, &StandInService::streamEnded);
        HttpClient http(service->apiBaseUrl().toString());
        HttpRequest request;
        request.path = QStringLiteral("/blob");
        // The sizes in the rows are chosen around this limit; changing one means changing the
        // other.
        request.maxBodyBytes = 1000;

        std::optional<HttpResponse> response;
        try {
            response = await(http.send(request));
        } catch (const HttpError &error) {
            // The response is assigned only when the await returns normally, so it is still empty
            // here and gives the -1 that marks a refusal in the comparison below.
            QVERIFY(!response);
            QCOMPARE(error.failure.type, HttpFailure::Type::other);
        }
        QCOMPARE(response ? response->rawBody.size() : qsizetype(-1), taken);
        if (answer.chunkCount) {
            // The service may notice the end of the stream later than the client does, so the test
            // waits for the signal. Its third argument tells whether the whole stream went out,
            // which is false for the 20000 pieces of 1000 bytes because the client leaves early.
            QTRY_COMPARE(streams.count(), 1);
            QCOMPARE(streams.first().at(2).toBool(), wholeStreamSent);
        }
    }

    void refusedConnectionIsANetworkFailure()
    {
        // Borrows a free port from the system and gives it up again, so that a connection to it is
        // refused. The number has to be read before closing, since a closed server reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        NetworkHealth health;
        ApiClient client(AppConfig(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port)), nullptr, nullptr, &health);

        const auto failure = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/me")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::network);
        QVERIFY(!failure->statusCode());
        QVERIFY(health.panne());
    }

    void envelopeShapesReachTheCaller()
    {
        // The null under content is passed over in favour of items, and of its two entries the
        // bare 7 is dropped because it is not an object. That leaves the size of 1 checked below.
        service->route("GET", QStringLiteral("/api/v1/page"), [](const Request &) {
            return Reply::json(QJsonObject{{QStringLiteral("content"), QJsonValue::Null},
                {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}, 7}}});
        });
        service->route("GET", QStringLiteral("/api/v1/list"),
            [](const Request &) { return Reply::json(QJsonArray{QJsonObject{}}, 200); });
        // A body of nothing but white space counts as an empty result: an empty object for
        // getJson() and an empty list for getJsonList(), not a parse error.
        service->route("GET", QStringLiteral("/api/v1/blank"), [](const Request &) { return Reply::text("  "); });
        ApiClient client(config());

        QCOMPARE(await(client.getJsonList(QStringLiteral("/page"))).size(), 1);
        QCOMPARE(await(client.getJson(QStringLiteral("/blank"))), QJsonObject());
        QCOMPARE(await(client.getJsonList(QStringLiteral("/blank"))).size(), 0);
        const auto malformed = awaitFailure<ApiFailure>(client.getJson(QStringLiteral("/list")));
        QVERIFY(malformed);
        QCOMPARE(malformed->kind(), ApiFailureKind::malformed);
        // The service did answer with 200, but a malformed body carries no status in the failure,
        // unlike a redirect, which is also malformed yet keeps its own.
        QVERIFY(!malformed->statusCode());
    }

    // A redirect is a failure: nothing is sent to its target, so no bearer leaves for another
    // origin, whichever client and method.
    void redirectsAreNeverFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("301 GET") << 301 << QByteArray("GET");
        QTest::newRow("302 GET") << 302 << QByteArray("GET");
        QTest::newRow("303 POST") << 303 << QByteArray("POST");
        QTest::newRow("307 POST") << 307 << QByteArray("POST");
        QTest::newRow("308 DELETE") << 308 << QByteArray("DELETE");
    }

    void redirectsAreNeverFollowed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        // A second service on another port is another origin, and its record shows whether
        // anything was sent there.
        StandInService elsewhere;
        QVERIFY(elsewhere.start());
        const QByteArray target = elsewhere.origin().toString().toUtf8() + "/collect";
        // The handlers use status and target by reference. This holds because every request is
        // awaited before the test function returns.
        service->route(method, QStringLiteral("/api/v1/moved"),
            [&](const Request &) { return Reply::empty(status).withHeader("Location", target); });
        // Points back to the same origin with a relative address, to show that a redirect within
        // the service is not followed either.
        service->route(method, QStringLiteral("/api/v1/here"),
            [&](const Request &) { return Reply::empty(status).withHeader("Location", "/api/v1/moved"); });
        MutableTokens tokens;
        tokens.token = QStringLiteral("secret-bearer");
        ApiClient client(config(), &tokens);

        for (const QString &path : {QStringLiteral("/moved"), QStringLiteral("/here")}) {
            std::optional<ApiFailure> failure;
            if (method == "GET")
                failure = awaitFailure<ApiFailure>(client.getJson(path));
            else if (method == "POST")
                failure = awaitFailure<ApiFailure>(client.postJson(path, QJsonObject{}));
            else
                failure = awaitFailure<ApiFailure>(client.deleteRequest(path));
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ApiFailureKind::malformed);
            QCOMPARE(failure->statusCode(), std::optional<int>(status));
        }
        HttpRequest raw;
        raw.method = method;
        raw.path = QStringLiteral("/moved");
        // The same redirect one layer lower: HttpClient reports it as a failure itself, so the
        // rule does not depend on ApiClient.
        const auto rawFailure = awaitFailure<HttpError>(client.rawClient().send(raw));
        QVERIFY(rawFailure);
        QCOMPARE(rawFailure->failure.statusCode, std::optional<int>(status));

        // The three are /moved and /here through ApiClient and /moved through the raw client.
        // Following the redirect from /here would have added a fourth.
        QCOMPARE(service->requests().size(), 3); // each request once, never its target
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void deleteIgnoresTheBody()
    {
        // The answer is plain text and not JSON, so the call would fail if deleteRequest() tried
        // to read it as an object.
        service->route(
            "DELETE", QStringLiteral("/api/v1/items/:id"), [](const Request &) { return Reply::text("gone", 200); });
        ApiClient client(config());
        await(client.deleteRequest(apiPath(u"/items/%1", {QStringLiteral("42")})));
        QCOMPARE(service->requests().first().method, QByteArray("DELETE"));
    }
};

// The moc output has to be included below the class, because a Q_OBJECT class defined in a source
// file has no header from which its meta-object code could be built separately.
VESK_TEST_MAIN(TestApiClient)
#include "tst_api_client.moc"

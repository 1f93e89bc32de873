// Presence, do-not-disturb and custom status against the stand-in, with a real realtime link for
// what goes over STOMP.
#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"
#include "core/auth/session.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/text/text_cut.h"
#include "features/common/data/custom_status_repository.h"
#include "features/common/data/dnd_repository.h"
#include "features/common/data/presence_repository.h"
#include "realtime_endpoint.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QJsonArray>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;
using vesk::test::awaitFailure;

namespace {

// The first path is plain GET; the other two are told apart by method, so one path serves reading,
// setting and clearing.
const QString kPresence = QStringLiteral("/api/v1/presence");
const QString kDnd = QStringLiteral("/api/v1/me/vesk/dnd");
const QString kMine = QStringLiteral("/api/v1/me/custom-status");

} // namespace

// Lets the enum travel through the test's data columns and QFETCH. The macro belongs at global
// scope, hence its place after the namespace has closed.
Q_DECLARE_METATYPE(vesk::PresenceStatus)

class TestStatusData : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> service;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<Session> session;
    std::unique_ptr<StompVeskEventStream> stream;

    // connect() merely starts the link, so this runs the event loop until the stream can send, for
    // at most five seconds. A timeout gives false, which the caller must check with QVERIFY. Tests
    // that need the link down simply do not call it.
    bool connectStream()
    {
        stream->connect();
        return QTest::qWaitFor([&] { return stream->peutEmettre(); }, 5000);
    }

private slots:
    void init()
    {
        // The service must be started before its address goes into the configuration, and the
        // session must hold a member token before the stream is built on it. The stream gets a
        // bare pointer to the session and does not own it.
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        const AppConfig config(service->apiBaseUrl().toString());
        client = std::make_unique<ApiClient>(config);
        session = std::make_unique<Session>();
        QVERIFY(session->open(test::memberToken(QStringLiteral("me"))));
        stream = std::make_unique<StompVeskEventStream>(config, nullptr, session.get());
    }

    void cleanup()
    {
        // The stream goes first because it still points at the session; the service goes last,
        // once nobody is left to talk to it.
        stream.reset();
        session.reset();
        client.reset();
        service.reset();
    }

    void fetchesPresenceInBatchesOf200()
    {
        // Every id asked for is echoed back as online, so the size of the merged result shows
        // whether an id was lost or sent twice over the batches.
        service->route("GET", kPresence, [](const Request &request) {
            QJsonArray answer;
            for (const QString &id : request.queryValues(QStringLiteral("userIds")))
                answer.append(
                    QJsonObject{{QStringLiteral("userId"), id}, {QStringLiteral("status"), QStringLiteral("ONLINE")}});
            return Reply::json(answer);
        });
        RemotePresenceRepository repository(*client, *stream);
        // The link has to be up first: without it fetchPresence() answers with nothing and sends
        // no request.
        QVERIFY(connectStream());

        QStringList ids;
        for (int i = 0; i < 450; ++i)
            ids << QStringLiteral("u%1").arg(i);
        // 450 ids, 100 repeats and one empty string make 551 entries. Repeats and the blank must
        // go before the list is split, which leaves 450 and so batches of 200, 200 and 50.
        // Splitting first would give different slices.
        QStringList withRepeats = ids + ids.mid(0, 100);
        withRepeats.insert(10, QString());
        const QHash<QString, PresenceStatus> statuses = await(repository.fetchPresence(withRepeats));
        QCOMPARE(statuses.size(), 450);
        QCOMPARE(statuses.value(QStringLiteral("u449")), PresenceStatus::Available);

        const QList<Request> requests = service->requestsTo("GET", kPresence);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).queryValues(QStringLiteral("userIds")), ids.mid(0, 200));
        QCOMPARE(requests.at(1).queryValues(QStringLiteral("userIds")), ids.mid(200, 200));
        QCOMPARE(requests.at(2).queryValues(QStringLiteral("userIds")), ids.mid(400));
    }

    void readsOthersPresence()
    {
        // The list comes wrapped in "items" here, where the batch test sends it bare; both shapes
        // are read. Case does not matter in a status, "BUSY" is not a status the reader knows and
        // becomes offline, and "c" appears twice on purpose.
        service->routeJson("GET", kPresence,
            QJsonObject{{QStringLiteral("items"),
                QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("a")},
                               {QStringLiteral("status"), QStringLiteral("Away")}},
                    QJsonObject{{QStringLiteral("userId"), QStringLiteral("b")},
                        {QStringLiteral("status"), QStringLiteral("BUSY")}},
                    QJsonObject{{QStringLiteral("userId"), QStringLiteral("c")},
                        {QStringLiteral("status"), QStringLiteral("online")}},
                    QJsonObject{{QStringLiteral("userId"), QStringLiteral("c")},
                        {QStringLiteral("status"), QStringLiteral("dnd")}},
                    QJsonObject{{QStringLiteral("userId"), 7}, {QStringLiteral("status"), 1}},
                    QJsonObject{{QStringLiteral("userId"), QString()},
                        {QStringLiteral("status"), QStringLiteral("ONLINE")}}}}});
        RemotePresenceRepository repository(*client, *stream);

        // While the link is down nothing is asked.
        QVERIFY(await(repository.fetchPresence({QStringLiteral("a")})).isEmpty());
        QVERIFY(service->requests().isEmpty());

        QVERIFY(connectStream());
        QVERIFY(await(repository.fetchPresence({})).isEmpty());
        const QHash<QString, PresenceStatus> statuses
            = await(repository.fetchPresence({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(statuses.value(QStringLiteral("a")), PresenceStatus::Away);
        QCOMPARE(statuses.value(QStringLiteral("b")), PresenceStatus::Offline);
        QCOMPARE(statuses.value(QStringLiteral("c")), PresenceStatus::DoNotDisturb); // the later entry wins
        QCOMPARE(statuses.value(QStringLiteral("7")), PresenceStatus::Offline);
        // The four are "a", "b", "c" and "7": a numeric id is read as text and kept, while the
        // entry with an empty id is dropped. The size is needed because looking up a missing key
        // also gives a value.
        QCOMPARE(statuses.size(), 4);

        // A failed request reaches the caller as an exception, whereas a link that is down gives
        // an empty result.
        service->script("GET", kPresence, {Reply::failure(503)});
        const std::optional<ApiFailure> failure
            = awaitFailure<ApiFailure>(repository.fetchPresence({QStringLiteral("a")}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::server);
    }

    void declaresOwnPresenceOverTheLink_data()
    {
        QTest::addColumn<PresenceStatus>("status");
        QTest::addColumn<QString>("wire");

        // Six states map onto four words, so the mapping cannot be reversed: busy is sent as DND
        // and out of office as AWAY.
        QTest::newRow("available") << PresenceStatus::Available << "ONLINE";
        QTest::newRow("busy") << PresenceStatus::Busy << "DND";
        QTest::newRow("do not disturb") << PresenceStatus::DoNotDisturb << "DND";
        QTest::newRow("away") << PresenceStatus::Away << "AWAY";
        QTest::newRow("out of office") << PresenceStatus::OutOfOffice << "AWAY";
        QTest::newRow("offline") << PresenceStatus::Offline << "OFFLINE";
    }

    void declaresOwnPresenceOverTheLink()
    {
        QFETCH(PresenceStatus, status);
        QFETCH(QString, wire);
        RemotePresenceRepository repository(*client, *stream);
        QCOMPARE(RemotePresenceRepository::statusVers(status), wire);
        // Both calls report false and nothing is queued for later. The count of two SEND frames
        // further down would be four if these had been kept and sent on connecting.
        QVERIFY(!await(repository.declare(status))); // dropped while the link is down
        QVERIFY(!await(repository.heartbeat()));

        QVERIFY(connectStream());
        QVERIFY(await(repository.declare(status)));
        QVERIFY(await(repository.heartbeat()));
        // A true result means the frame was handed to the link, not that it has arrived, so the
        // test waits until the service has seen both frames.
        QTRY_COMPARE(service->realtime()->receivedFrames("SEND").size(), 2);
        const QList<StompFrame> sent = service->realtime()->receivedFrames("SEND");
        QCOMPARE(sent.at(0).header("destination"), QByteArray("/app/presence/status"));
        // Compared byte for byte, so spacing counts as well; the first row expects
        // {"status":"ONLINE"}.
        QCOMPARE(sent.at(0).body, QByteArray(R"({"status":")") + wire.toLatin1() + QByteArray(R"("})"));
        QCOMPARE(sent.at(1).header("destination"), QByteArray("/app/presence/heartbeat"));
    }

    void readsStartsAndLiftsDoNotDisturb()
    {
        RemoteDndRepository repository(*client);
        // Four replies, consumed in order by the four fetches below: an end that is no date, a
        // flag sent as a string, a proper end, and a failure.
        service->script("GET", kDnd,
            {Reply::json(
                 QJsonObject{{QStringLiteral("active"), true}, {QStringLiteral("until"), QStringLiteral("soon")}}),
                Reply::json(QJsonObject{{QStringLiteral("active"), QStringLiteral("true")}}),
                Reply::json(QJsonObject{{QStringLiteral("active"), true},
                    {QStringLiteral("until"), QStringLiteral("2030-01-02T03:04:05.000Z")}}),
                Reply::failure(500)});

        const DndStatus open = await(repository.fetch());
        QVERIFY(open.active);
        QVERIFY(!open.until);
        QVERIFY(!open.estPerime(QDateTime::currentDateTime().addYears(50))); // no end: never expires
        // The string "true" is not the boolean true, so this reads as off.
        QCOMPARE(await(repository.fetch()), DndStatus{});
        const DndStatus until = await(repository.fetch());
        QCOMPARE(until.until->toUTC(), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
        // The same instant as the one sent, but held in local time; comparing it with UTC values
        // needs the toUTC() above.
        QCOMPARE(until.until->timeSpec(), Qt::LocalTime);
        // The end itself already counts as expired: one second before is still active, the exact
        // moment is not.
        QVERIFY(!until.estPerime(until.until->addSecs(-1)));
        QVERIFY(until.estPerime(*until.until));
        QCOMPARE(await(repository.fetch()), DndStatus{}); // a failure reads as off

        service->route("PATCH", kDnd, [](const Request &) { return Reply::json(QJsonObject{}); });
        service->route("DELETE", kDnd, [](const Request &) { return Reply::empty(); });
        // The 10 milliseconds check that the fraction is padded to three digits, ".010". The time
        // is passed in local form below and must still go out in UTC with a "Z".
        const QDateTime end(QDate(2031, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
        QVERIFY(await(repository.activer(end.toLocalTime())));
        QCOMPARE(service->requestsTo("PATCH", kDnd).first().json().toObject(),
            (QJsonObject{{QStringLiteral("until"), QStringLiteral("2031-05-06T07:08:09.010Z")}}));
        QVERIFY(await(repository.lever()));

        // Each scripted failure replaces the route for one request. Both calls report a refusal as
        // false instead of throwing.
        service->script("PATCH", kDnd, {Reply::failure(403)});
        service->script("DELETE", kDnd, {Reply::failure(500)});
        QVERIFY(!await(repository.activer(end)));
        QVERIFY(!await(repository.lever()));
    }

    void readsCustomStatuses()
    {
        RemoteCustomStatusRepository repository(*client);
        QVERIFY(!await(repository.fetchFor(QString())));
        QVERIFY(service->requests().isEmpty());

        // The handler sees the id decoded, while the raw path checked below must hold "a%2Fb".
        // Sent unescaped, the slash would split the id into two path segments and no longer match
        // this route.
        service->route("GET", QStringLiteral("/api/v1/users/:id/custom-status"), [](const Request &request) {
            if (request.params.value(QStringLiteral("id")) == QLatin1String("a/b"))
                return Reply::json(QJsonObject{{QStringLiteral("statusText"), QStringLiteral("In Paris")},
                    {QStringLiteral("emoji"), QStringLiteral("\u2708")},
                    {QStringLiteral("clearAfter"), QStringLiteral("2030-01-02T03:04:05Z")}});
            if (request.params.value(QStringLiteral("id")) == QLatin1String("empty"))
                return Reply::json(QJsonObject{
                    {QStringLiteral("statusText"), QString()}, {QStringLiteral("emoji"), QStringLiteral("x")}});
            return Reply::failure(404);
        });
        const std::optional<CustomStatus> status = await(repository.fetchFor(QStringLiteral("a/b")));
        QVERIFY(status);
        QCOMPARE(service->requests().last().rawPath, QByteArray("/api/v1/users/a%2Fb/custom-status"));
        QCOMPARE(status->statusText, QStringLiteral("In Paris"));
        QCOMPARE(status->emoji, std::optional<QString>(QStringLiteral("\u2708")));
        QCOMPARE(status->clearAfter->toUTC(), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
        // An emoji alone does not make a status: without text it reads as none, and so does the
        // 404 for an unknown person.
        QVERIFY(!await(repository.fetchFor(QStringLiteral("empty"))));
        QVERIFY(!await(repository.fetchFor(QStringLiteral("unknown"))));

        // Each field is read on its own terms: the number 42 becomes the text "42", while a blank
        // emoji and an unreadable date count as absent. None of them discards the status as a
        // whole.
        service->routeJson("GET", kMine,
            QJsonObject{{QStringLiteral("statusText"), 42}, {QStringLiteral("emoji"), QString()},
                {QStringLiteral("clearAfter"), QStringLiteral("whenever")}});
        const std::optional<CustomStatus> mine = await(repository.fetchMine());
        QVERIFY(mine);
        QCOMPARE(mine->statusText, QStringLiteral("42"));
        QVERIFY(!mine->emoji);
        QVERIFY(!mine->clearAfter);
    }

    void setsAndClearsTheOwnCustomStatus()
    {
        RemoteCustomStatusRepository repository(*client);
        service->route("PUT", kMine, [](const Request &request) { return Reply::json(request.json()); });
        service->route("DELETE", kMine, [](const Request &) { return Reply::empty(); });

        // Trimming comes before cutting: 120 characters are left without the spaces, then 100
        // after the limit. Cutting first would spend two of the hundred on the leading spaces.
        // With no end given, the body has no "clearAfter" key at all.
        await(
            repository.set(QStringLiteral("  ") + QString(120, QLatin1Char('x')) + QStringLiteral(" "), std::nullopt));
        QCOMPARE(service->requests().last().json().toObject(),
            (QJsonObject{{QStringLiteral("statusText"), QString(100, QLatin1Char('x'))}}));

        // An emoji across the limit is left out whole, never cut in half.
        const QString smiles = QString(99, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600");
        const QDateTime end(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);
        await(repository.set(smiles, end.toLocalTime()));
        const QJsonObject body = service->requests().last().json().toObject();
        QCOMPARE(body.value(QLatin1String("statusText")).toString(), QString(99, QLatin1Char('a')));
        QCOMPARE(body.value(QLatin1String("clearAfter")).toString(), QStringLiteral("2030-01-01T12:00:00.000Z"));

        // Text that is blank once trimmed means removing the status, so this becomes a DELETE even
        // though an end is given.
        await(repository.set(QStringLiteral("   "), end));
        QCOMPARE(service->requests().last().method, QByteArray("DELETE"));
        QCOMPARE(service->requestsTo("DELETE", kMine).size(), 1);

        // Here failures are thrown, unlike the do-not-disturb calls, which return false. The
        // status code stays readable, so a caller can tell a rejected text from an outage.
        service->script("PUT", kMine, {Reply::failure(400, QStringLiteral("too_long"), QStringLiteral("Too long"))});
        const std::optional<ApiFailure> failure
            = awaitFailure<ApiFailure>(repository.set(QStringLiteral("hi"), std::nullopt));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(400));
        service->script("DELETE", kMine, {Reply::failure(500)});
        QVERIFY(awaitFailure<ApiFailure>(repository.clear()));
    }

    void cutsTextsOnWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");

        QTest::newRow("short") << "abc" << 5 << "abc";
        QTest::newRow("plain") << "abcdef" << 4 << "abcd";
        // Four units in all, and a limit of 3 would keep half of the emoji, so the cut moves back
        // to 2.
        QTest::newRow("before a pair") << QStringLiteral("ab\U0001F600") << 3 << "ab";
        QTest::newRow("after a pair") << QStringLiteral("ab\U0001F600c") << 4 << QStringLiteral("ab\U0001F600");
        // The accent is a character of its own after the "e". Cutting at 4 would turn "é" into
        // "e", so the letter goes with its mark.
        QTest::newRow("combining mark") << QStringLiteral("cafe\u0301s") << 4 << "caf";
        // Two emoji held together by a joiner form one visible sign of five units. After the "a",
        // a limit of 4 falls inside it, so the whole sign is dropped.
        QTest::newRow("joined emoji") << QStringLiteral("a\U0001F469\u200D\U0001F4BB") << 4 << "a";
        // The first cluster alone takes five units, more than the limit, so moving back to its
        // start would leave nothing. It is cut inside instead, between code points: two units of
        // emoji and one mark make 3.
        QTest::newRow("one long cluster")
            << QStringLiteral("\U0001F600\u0301\u0301\u0301") << 3 << QStringLiteral("\U0001F600\u0301");
        // The same fallback finds no room here: one unit cannot hold the emoji's pair, so the
        // result is empty.
        QTest::newRow("one long cluster, odd") << QStringLiteral("\U0001F600\u0301\u0301") << 1 << "";
        QTest::newRow("nothing") << "abc" << 0 << "";
    }

    void cutsTextsOnWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        const QString result = cutOnWholeCharacters(text, limit);
        QCOMPARE(result, cut);
        // Two rules checked on every row whatever the expected text: the result fits the limit,
        // and it does not end on the first half of a pair.
        QVERIFY(result.size() <= limit);
        QVERIFY(result.isEmpty() || !result.back().isHighSurrogate());
    }
};

VESK_TEST_MAIN(TestStatusData)
#include "tst_status_data.moc"

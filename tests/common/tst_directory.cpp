// The people directory and its cache against the stand-in.
#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/async/completion.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "standin_service.h"
#include "test_main.h"

#include <QJsonArray>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::awaitFailure;

namespace {

// Both paths are used twice over, by the routes and by the scripted failures, so a scripted reply
// lands on the same path as the route it overrides.
const QString kResolve = QStringLiteral("/api/v1/users/resolve");
const QString kSearch = QStringLiteral("/api/v1/users/search");

// Builds one person as the service would send it. Without a last name the key is still there and
// holds an empty string, so the reader must cope with a blank part and not only with a missing
// one.
QJsonObject entry(const QString &id, const QString &firstName, const QString &lastName = {})
{
    return QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("firstName"), firstName}, {QStringLiteral("lastName"), lastName}};
}

// Answers every id the service knows, in one list.
Reply knownPeople(const Request &request, const QHash<QString, QJsonObject> &known)
{
    // An id the service does not know is left out of the list instead of being reported as an
    // error. Asking for "a" and "c" when "a" alone is known gives a list of one, and the cache has
    // to work out by itself that "c" stayed unknown.
    QJsonArray answer;
    for (const QJsonValue &id : request.json().toObject().value(QLatin1String("ids")).toArray()) {
        if (known.contains(id.toString()))
            answer.append(known.value(id.toString()));
    }
    return Reply::json(answer);
}

// Holds every lookup until the test answers them all in one go, so several resolutions end in
// the same turn of the event loop while callers wait for them.
class HeldDirectory final : public DirectoryRepository {
public:
    // One list of ids per call, in call order, so a test can tell which resolutions were started
    // and which callers joined one already under way.
    QList<QStringList> asked;

    // The ids are taken by value because the coroutine reads them again after it has been
    // suspended; a reference to the caller's list could dangle by then.
    QCoro::Task<QHash<QString, Person>> resolve(QStringList ids) override
    {
        asked.append(ids);
        // Shared between the list of held lookups and this suspended frame, so the completion
        // stays alive for whichever of the two lets go last.
        const auto answer = std::make_shared<Completion<>>();
        m_held.append(answer);
        co_await answer->wait();
        QHash<QString, Person> found;
        for (const QString &id : std::as_const(ids)) {
            Person person;
            person.id = id;
            // The name is derived from the id, so "b" becomes "B" and a test can tell a resolved
            // person from a default one without any table of people.
            person.name = id.toUpper();
            found.insert(id, person);
        }
        co_return found;
    }
    QCoro::Task<QList<Person>> search(QString, int) override { co_return QList<Person>(); }

    void answerAll()
    {
        // The list is emptied before anything is completed. A lookup started by a resumed caller
        // would then join a fresh list and wait for the next call, rather than change the list
        // being walked here.
        for (const auto &answer : std::exchange(m_held, {}))
            answer->complete();
    }

private:
    QList<std::shared_ptr<Completion<>>> m_held;
};

} // namespace

// Each test gets a new service, client, repository and cache from init(), so request counts start
// at zero. Most tests judge the cache by those counts: an answer taken from memory shows up as a
// request that was not made.
class TestDirectory : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> service;
    std::unique_ptr<ApiClient> client;
    // The repository reads this through a callback, so a test can change it after init() has built
    // everything.
    bool guest = false;
    std::unique_ptr<RemoteDirectoryRepository> repository;
    std::unique_ptr<DirectoryCache> cache;

    // The handler keeps its own copies of the people and the delay, since it runs after this call
    // has returned. A delay leaves a window in which a resolution is under way and can be joined
    // or overtaken.
    void serveKnown(const QHash<QString, QJsonObject> &known, std::chrono::milliseconds delay = 0ms)
    {
        service->route("POST", kResolve,
            [known, delay](const Request &request) { return knownPeople(request, known).after(delay); });
    }

private slots:
    void init()
    {
        // Order matters: the client takes its base address from the started service, the
        // repository refers to the client, and the cache refers to the repository.
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        client = std::make_unique<ApiClient>(AppConfig(service->apiBaseUrl().toString()));
        guest = false;
        repository = std::make_unique<RemoteDirectoryRepository>(*client, [this] { return guest; });
        cache = std::make_unique<DirectoryCache>(*repository);
    }

    void cleanup()
    {
        // Torn down in the reverse order of init(), so nothing is left referring to an object that
        // has already gone.
        cache.reset();
        repository.reset();
        client.reset();
        service.reset();
    }

    void asksOnceForRepeatedIdentifiers()
    {
        serveKnown({{QStringLiteral("a"), entry(QStringLiteral("a"), QStringLiteral("Ada"))},
            {QStringLiteral("b"), entry(QStringLiteral("b"), QStringLiteral("Bob"))}});

        // Four entries go in, with "a" repeated and one empty. The request must carry exactly
        // ["a", "b"]: the repeat and the blank are dropped and the order of first appearance is
        // kept.
        const QHash<QString, Person> found
            = await(cache->ensure({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QString()}));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.value(QStringLiteral("b")).name, QStringLiteral("Bob"));
        QCOMPARE(service->requests().size(), 1);
        QCOMPARE(service->requests().first().json().toObject(),
            (QJsonObject{{QStringLiteral("ids"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}}));
        QCOMPARE((*cache)[QStringLiteral("a")]->name, QStringLiteral("Ada"));

        // Known people cost nothing more.
        QCOMPARE(await(cache->ensure({QStringLiteral("a")})).size(), 1);
        QCOMPARE(service->requests().size(), 1);
    }

    void sharesAResolutionAlreadyUnderWay()
    {
        serveKnown({{QStringLiteral("a"), entry(QStringLiteral("a"), QStringLiteral("Ada"))},
                       {QStringLiteral("b"), entry(QStringLiteral("b"), QStringLiteral("Bob"))},
                       {QStringLiteral("c"), entry(QStringLiteral("c"), QStringLiteral("Cy"))}},
            150ms);
        // An optional, so that "not answered yet" can be told from "answered with nobody".
        std::optional<QHash<QString, Person>> first;
        // Named, so the captures outlive the suspended coroutine.
        const QStringList firstIds{QStringLiteral("a"), QStringLiteral("b")};
        const auto ensureFirst = [&]() -> QCoro::Task<> { first = co_await cache->ensure(firstIds); };
        QCoro::Task<> firstCall = ensureFirst();
        // The second call may start only once the first request has reached the service; otherwise
        // there would be nothing under way to share. The 150 ms delay keeps that first answer
        // pending meanwhile.
        QTRY_COMPARE(service->requests().size(), 1);

        // "a" rides on the first request; only "c" is asked for.
        const QHash<QString, Person> second = await(cache->ensure({QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(second.keys().size(), 2);
        QVERIFY(first); // the shared resolution had ended before the second call could answer
        QCOMPARE(first->size(), 2);
        QCOMPARE(service->requests().size(), 2);
        QCOMPARE(service->requests().at(1).json().toObject().value(QLatin1String("ids")).toArray(),
            QJsonArray{QStringLiteral("c")});
    }

    void everyCallerWakesOnceWhenResolutionsEndTogether()
    {
        HeldDirectory held;
        auto heldCache = std::make_unique<DirectoryCache>(held);
        std::optional<QHash<QString, Person>> onlyA, onlyB, both;
        const QStringList a{QStringLiteral("a")}, b{QStringLiteral("b")}, ab{QStringLiteral("a"), QStringLiteral("b")};
        // The parameters are references and the coroutine outlives the call, so the id lists and
        // the optionals are named locals declared before the tasks.
        const auto ensureInto
            = [&](const QStringList &ids, std::optional<QHash<QString, Person>> &into) -> QCoro::Task<> {
            into = co_await heldCache->ensure(ids);
        };
        // The order counts: "a" and "b" must each be under way before the third caller asks for
        // both. That caller then finds nothing left to request, which is why two lookups are
        // recorded and not three.
        QCoro::Task<> first = ensureInto(a, onlyA);
        QCoro::Task<> second = ensureInto(b, onlyB);
        // Waits for both resolutions above, which end in the same turn.
        QCoro::Task<> third = ensureInto(ab, both);
        QCOMPARE(held.asked, (QList<QStringList>{a, b}));

        held.answerAll();
        QTRY_VERIFY(onlyA && onlyB && both);
        // Whatever was posted for the callers runs now; a caller woken twice would resume a
        // frame that is gone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(onlyA->keys(), a);
        QCOMPARE(onlyB->keys(), b);
        QCOMPARE(both->size(), 2);
        QCOMPARE(both->value(QStringLiteral("b")).name, QStringLiteral("B"));

        // Callers still waiting when the cache goes are answered with nothing.
        std::optional<QHash<QString, Person>> orphan;
        // The cache is destroyed while this caller waits and the repository still holds the
        // lookup. Answering it afterwards checks that a late result does not reach for the cache
        // that has gone; the caller still resumes, with an empty hash.
        const QStringList c{QStringLiteral("c")};
        QCoro::Task<> fourth = ensureInto(c, orphan);
        heldCache.reset();
        held.answerAll();
        QTRY_VERIFY(orphan);
        QVERIFY(orphan->isEmpty());
    }

    void asksAgainForWhatStayedUnknown()
    {
        serveKnown({{QStringLiteral("a"), entry(QStringLiteral("a"), QStringLiteral("Ada"))}});
        // Not finding "c" is not remembered, so the second call asks again: two calls, two
        // requests. Someone added to the directory later can therefore still be found.
        QVERIFY(await(cache->ensure({QStringLiteral("c")})).isEmpty());
        QVERIFY(await(cache->ensure({QStringLiteral("c")})).isEmpty());
        QCOMPARE(service->requests().size(), 2);

        // A failed request leaves the identifiers unknown, and never fails the caller.
        service->script("POST", kResolve, {Reply::failure(503)});
        QVERIFY(await(cache->ensure({QStringLiteral("a")})).isEmpty());
        QCOMPARE(await(cache->ensure({QStringLiteral("a")})).size(), 1);
        QCOMPARE(service->requests().size(), 4);
    }

    void oneOddEntryNeverBlanksTheBatch()
    {
        // Four entries, each odd in its own way except the first. "b" has a number for an e-mail
        // and an array for a first name, so both are ignored and the username "bob" becomes the
        // name. The entry with a numeric id and the bare string are skipped.
        service->routeJson("POST", kResolve,
            QJsonArray{entry(QStringLiteral("a"), QStringLiteral("Ada")),
                QJsonObject{{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("email"), 42},
                    {QStringLiteral("firstName"), QJsonArray{}}, {QStringLiteral("username"), QStringLiteral("bob")}},
                QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("firstName"), QStringLiteral("Numeric")}},
                QStringLiteral("not an object")});
        const QHash<QString, Person> found = await(cache->ensure({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.value(QStringLiteral("b")).name, QStringLiteral("bob"));
        QVERIFY(found.value(QStringLiteral("b")).email.isEmpty());
        QVERIFY(!(*cache)[QStringLiteral("7")]);
    }

    void readsDirectoryEntries_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar"); // empty: none
        QTest::addColumn<QString>("email"); // "-": none

        QTest::newRow("first name with spaces") << QJsonObject{{QStringLiteral("firstName"), QStringLiteral(" Ada ")},
            {QStringLiteral("lastName"), QString()}}
                                                << "Ada"
                                                << ""
                                                << "-";
        QTest::newRow("first and last") << QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Ada")},
            {QStringLiteral("lastName"), QStringLiteral(" Lovelace")}}
                                        << "Ada Lovelace"
                                        << ""
                                        << "-";
        // With no first name and a blank username, the name falls back to what stands before the
        // @, trimmed to "grace". The e-mail itself is kept as received, spaces included.
        QTest::newRow("e-mail local part") << QJsonObject{{QStringLiteral("username"), QString()},
            {QStringLiteral("email"), QStringLiteral(" grace@navy.example ")}}
                                           << "grace"
                                           << ""
                                           << " grace@navy.example ";
        // Without an @ there is no local part to take, so the name stays empty although the e-mail
        // is kept.
        QTest::newRow("e-mail without at") << QJsonObject{{QStringLiteral("email"), QStringLiteral("nobody")}} << ""
                                           << ""
                                           << "nobody";
        QTest::newRow("only an id") << QJsonObject{} << ""
                                    << ""
                                    << "-";
        QTest::newRow("blank avatar") << QJsonObject{{QStringLiteral("avatarUrl"), QStringLiteral("   ")}} << ""
                                      << ""
                                      << "-";
        QTest::newRow("avatar") << QJsonObject{{QStringLiteral("avatarUrl"), QStringLiteral("https://x/a.png")}} << ""
                                << "https://x/a.png"
                                << "-";
    }

    void readsDirectoryEntries()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QFETCH(QString, email);
        // The id is added here, so the rows list just the fields they vary and even the empty
        // object yields a person.
        fields.insert(QStringLiteral("id"), QStringLiteral("p1"));
        const std::optional<Person> person = RemoteDirectoryRepository::personFrom(fields);
        QVERIFY(person);
        QCOMPARE(person->id, QStringLiteral("p1"));
        QCOMPARE(person->name, name);
        // A directory entry says nothing about presence, so a person read from one starts as
        // offline, and neither as a guest nor as oneself.
        QCOMPARE(person->presence, PresenceStatus::Offline);
        QCOMPARE(person->avatarUrl, avatar);
        QCOMPARE(person->email.isEmpty() ? QStringLiteral("-") : person->email, email);
        QVERIFY(!person->guestStatus);
        QVERIFY(!person->isMe);
    }

    void searchesAndLearnsWhoItFound()
    {
        // Search results come wrapped in "content", unlike the bare list of a resolution. The
        // entry without an id is dropped, so one person is found out of two.
        service->route("GET", kSearch, [](const Request &) {
            return Reply::json(QJsonObject{{QStringLiteral("content"),
                QJsonArray{entry(QStringLiteral("a"), QStringLiteral("Ada"), QStringLiteral("Byron")),
                    QJsonObject{{QStringLiteral("firstName"), QStringLiteral("No id")}}}}});
        });
        // A query that is blank once trimmed is answered locally, without a request.
        QVERIFY(await(cache->search(QStringLiteral("  "))).isEmpty());
        QVERIFY(service->requests().isEmpty());

        const QList<Person> found = await(cache->search(QStringLiteral(" ada "), 5));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().name, QStringLiteral("Ada Byron"));
        const Request request = service->requests().first();
        QCOMPARE(request.queryValues(QStringLiteral("q")), QStringList{QStringLiteral("ada")});
        QCOMPARE(request.queryValues(QStringLiteral("limit")), QStringList{QStringLiteral("5")});
        // Called without a limit to pin the default of 10. The lookup below then shows that a
        // search also fills the cache, with no resolution needed for "a".
        await(cache->search(QStringLiteral("ada")));
        QCOMPARE(service->requests().last().queryValues(QStringLiteral("limit")), QStringList{QStringLiteral("10")});
        QCOMPARE((*cache)[QStringLiteral("a")]->name, QStringLiteral("Ada Byron"));

        // One failure for each of the two calls below. search() turns it into an empty list, while
        // searchOrFail() lets it through for callers that must tell "nobody" from "could not ask".
        service->script("GET", kSearch, {Reply::failure(500), Reply::failure(500)});
        QVERIFY(await(cache->search(QStringLiteral("ada"))).isEmpty());
        const std::optional<ApiFailure> failure = awaitFailure<ApiFailure>(cache->searchOrFail(QStringLiteral("ada")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::server);
    }

    void aGuestHasNoDirectory()
    {
        // Set after the repository was built, so this also checks that the callback is consulted
        // on each use. A known person is served, yet neither call sends a request.
        guest = true;
        serveKnown({{QStringLiteral("a"), entry(QStringLiteral("a"), QStringLiteral("Ada"))}});
        QVERIFY(await(cache->ensure({QStringLiteral("a")})).isEmpty());
        QVERIFY(await(cache->search(QStringLiteral("ada"))).isEmpty());
        QVERIFY(service->requests().isEmpty());
    }

    void forgetsEverythingAtSignOut()
    {
        serveKnown({{QStringLiteral("a"), entry(QStringLiteral("a"), QStringLiteral("Ada"))}}, 100ms);
        QCOMPARE(await(cache->ensure({QStringLiteral("a")})).size(), 1);
        cache->vider();
        QVERIFY(!(*cache)[QStringLiteral("a")]);

        // An answer that arrives after sign-out belongs to the old session and is not kept.
        std::optional<QHash<QString, Person>> late;
        const QStringList lateIds{QStringLiteral("a")};
        const auto ensureLate = [&]() -> QCoro::Task<> { late = co_await cache->ensure(lateIds); };
        QCoro::Task<> pending = ensureLate();
        // The earlier resolution was the first request, so a count of two means the late one has
        // reached the service. Clearing before that point would not exercise an answer in flight.
        QTRY_COMPARE(service->requests().size(), 2);
        cache->vider();
        QTRY_VERIFY(late);
        QVERIFY(late->isEmpty());
        QCOMPARE(cache->size(), 0);
        // Clearing drops the old resolution without blocking the id: the next call sends a third
        // request, and its answer is kept as usual.
        QCOMPARE(await(cache->ensure({QStringLiteral("a")})).size(), 1);
        QCOMPARE(service->requests().size(), 3);
    }
};

VESK_TEST_MAIN(TestDirectory)
#include "tst_directory.moc"

// The More area's state holders over the stand-in: bots listed, created and revoked (the
// failures always told, the one-time token wiped and in no log), installed apps and
// organisations with their failures, the catalogue's search and the comma lists.
#include "await.h"
#include "core/api/api_failure.h"
#include "features/more/application/app_catalogue.h"
#include "features/more/application/apps_cubit.h"
#include "features/more/application/bots_cubit.h"
#include "features/more/application/comma_list.h"
#include "features/more/application/organisations_cubit.h"
#include "features/more/data/apps_store.h"
#include "features/more/data/aucun_bot.h"
#include "features/more/data/remote_apps_repository.h"
#include "features/more/data/remote_bots_repository.h"
#include "features/more/data/remote_organisations_repository.h"
#include "log_capture.h"
#include "more_rig.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QLoggingCategory>
#include <QSignalSpy>

using namespace vesk;
using vesk::test::await;
using vesk::test::LogCapture;
using vesk::test::MoreRig;

namespace {

QStringList idsOf(const QList<BotItem> &bots)
{
    QStringList ids;
    for (const BotItem &bot : bots)
        ids.append(bot.id);
    return ids;
}

// Every state a holder emits, in order.
template<typename Holder>
struct StateLog {
    // The holder's state type without reference or const, so each entry is a copy that later
    // changes cannot touch.
    QList<std::decay_t<decltype(std::declval<Holder>().state())>> states;
    explicit StateLog(Holder &holder)
    {
        // The connection lasts as long as the holder and writes into this log, so the log has to
        // be there whenever the holder emits; one made after the holder misses what its
        // construction emitted.
        QObject::connect(
            &holder, &CubitBase::stateChanged, &holder, [this, &holder] { states.append(holder.state()); });
    }
};

} // namespace

// Each test, and each row of a test with data, gets its own rig: init() builds a service and signs
// in, cleanup() drops them. Holders are locals of the tests, so they are destroyed before the rig
// whose client they were given.
class TestMoreHolders : public QObject {
    Q_OBJECT

    std::unique_ptr<MoreRig> rig;

    // A holder over the rig's client, with its list model under watch: the tester follows the
    // model's signals and fails the running test when rows and signals disagree. As a child of the
    // holder it goes with it.
    std::unique_ptr<BotsCubit> botsCubit()
    {
        auto cubit = std::make_unique<BotsCubit>(std::make_shared<RemoteBotsRepository>(*rig->client));
        new QAbstractItemModelTester(
            cubit->bots(), QAbstractItemModelTester::FailureReportingMode::QtTest, cubit.get());
        return cubit;
    }

private slots:
    void init() { rig = std::make_unique<MoreRig>(); }
    void cleanup() { rig.reset(); }

    // A first load shows the loading state; a reload with bots listed keeps them and shows none.
    void loading()
    {
        rig->addBot(QStringLiteral("b1"), QStringLiteral("One"));
        auto cubit = botsCubit();
        // The log starts before the load, which is to emit two states: loading, then the bots.
        StateLog log(*cubit);
        await(cubit->loadBots());
        QCOMPARE(log.states.size(), 2);
        QVERIFY(log.states.at(0).loading);
        QCOMPARE(idsOf(cubit->state().bots), QStringList{QStringLiteral("b1")});
        QVERIFY(!cubit->state().loading);
        QCOMPARE(cubit->bots()->rowCount(), 1);

        rig->addBot(QStringLiteral("b2"), QStringLiteral("Two"));
        log.states.clear();
        await(cubit->loadBots());
        for (const BotsState &state : std::as_const(log.states))
            QVERIFY(!state.loading);
        QCOMPARE(idsOf(cubit->state().bots), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    }

    // Every failed load is told, with the service's message or without one (the page then says
    // "Couldn't load integrations."); an answer without a "content" list is such a failure, not
    // an empty list, and the bots listed before stay.
    void loadFailuresAreTold_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        // An empty "message" stands for a failure that carries none; the test then also checks
        // that the optional holds no value.
        QTest::addColumn<QString>("message");
        QTest::newRow("no content") << QByteArray("{}") << 200 << QString();
        QTest::newRow("content not a list") << QByteArray(R"({"content": "none"})") << 200 << QString();
        QTest::newRow("server, no message") << QByteArray() << 503 << QString();
        QTest::newRow("refused with a message") << QByteArray(R"({"error": "forbidden", "message": "Admins only."})")
                                                << 403 << QStringLiteral("Admins only.");
    }
    // One good load lists b1, then the row's answer spoils the second, so the test sees that the
    // failure is set and b1 is still listed. A new holder meets the same answer with nothing
    // listed. The scripted answers are used up by then, so the last load of the first holder
    // reaches the service's real list and clears the failure.
    void loadFailuresAreTold()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        rig->addBot(QStringLiteral("b1"), QStringLiteral("One"));
        auto cubit = botsCubit();
        await(cubit->loadBots());
        rig->answerOnce("GET", QStringLiteral("/bots"), answer, status);
        await(cubit->loadBots());
        QCOMPARE(cubit->state().failure, BotsFailure::Load);
        QCOMPARE(cubit->state().failureMessage.value_or(QString()), message);
        QCOMPARE(cubit->state().failureMessage.has_value(), !message.isEmpty());
        QCOMPARE(idsOf(cubit->state().bots), QStringList{QStringLiteral("b1")});
        QVERIFY(!cubit->state().loading);

        // A first load that fails so is a failure too, never "No bots" alone.
        auto fresh = botsCubit();
        rig->answerOnce("GET", QStringLiteral("/bots"), answer, status);
        await(fresh->loadBots());
        QCOMPARE(fresh->state().failure, BotsFailure::Load);
        QVERIFY(fresh->state().bots.isEmpty());

        // The next load that goes through clears it.
        await(cubit->loadBots());
        QCOMPARE(cubit->state().failure, BotsFailure::None);
        QVERIFY(!cubit->state().failureMessage);
    }

    // A new bot is listed first with its token; forgetting the token wipes its characters, in
    // the copies that share them too.
    void creationAndToken()
    {
        rig->addBot(QStringLiteral("b1"), QStringLiteral("One"));
        auto cubit = botsCubit();
        await(cubit->loadBots());
        // The spy comes first because createFromForm() returns before the service has answered;
        // botCreated tells the end.
        QSignalSpy created(cubit.get(), &BotsCubit::botCreated);
        // The fields go through trimming and the comma list: the name becomes "Helper" and "
        // chat:post, ," the single scope "chat:post".
        cubit->createFromForm(QStringLiteral("  Helper  "), QStringLiteral(" chat:post, ,"), QStringLiteral("webhook"));
        QVERIFY(created.wait(5000));
        const BotsState &state = cubit->state();
        QCOMPARE(state.bots.size(), 2);
        QCOMPARE(state.bots.first().name, QStringLiteral("Helper"));
        QCOMPARE(state.bots.first().scopes, QStringList{QStringLiteral("chat:post")});
        QCOMPARE(state.bots.first().features, QStringList{QStringLiteral("webhook")});
        QCOMPARE(state.failure, BotsFailure::None);
        QCOMPARE(cubit->createdToken(), rig->more->lastIssuedToken);
        QCOMPARE(cubit->createdName(), QStringLiteral("Helper"));

        cubit->copyToken();
        QCOMPARE(QGuiApplication::clipboard()->text(), rig->more->lastIssuedToken);
        QGuiApplication::clipboard()->clear();

        const QString shared = cubit->createdToken(); // shares the state's characters
        const qsizetype length = shared.size();
        cubit->oublierLeJeton();
        QVERIFY(!cubit->state().created);
        QVERIFY(cubit->createdToken().isEmpty());
        QCOMPARE(shared.size(), length);
        // A QString copy shares its buffer until one side changes it. That the copy now reads as
        // null characters of the same length shows that the wipe wrote into the shared buffer
        // instead of detaching first.
        QCOMPARE(shared, QString(length, QChar(0)));
        QCOMPARE(cubit->state().bots.size(), 2);
        cubit->oublierLeJeton(); // nothing left to forget
    }

    // Closing the holder (the page goes) wipes a token still held.
    void closingWipesTheToken()
    {
        auto cubit = botsCubit();
        QVERIFY(await(cubit->create(QStringLiteral("Helper"), {}, {})));
        const QString shared = cubit->createdToken();
        // Two empty strings would compare equal below, so a token must be held before the close.
        QVERIFY(!shared.isEmpty());
        cubit->close();
        QCOMPARE(shared, QString(shared.size(), QChar(0)));
    }

    // The token reaches no log line, whatever the logging rules let through.
    void tokenInNoLog()
    {
        // Debug lines are switched on in all categories, or a line holding the token could be
        // dropped before the capture sees it.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        LogCapture capture;
        {
            // The inner block destroys the holder before the lines are read, so what it logs on
            // its way out is checked too.
            auto cubit = botsCubit();
            QVERIFY(await(cubit->create(QStringLiteral("Helper"), {}, {})));
            cubit->copyToken();
            cubit->oublierLeJeton();
            // An answer with an identifier and an empty token takes the failing path, whose log
            // lines are checked as well.
            rig->answerOnce("POST", QStringLiteral("/bots"), R"({"id": "bx", "token": ""})");
            QVERIFY(!await(cubit->create(QStringLiteral("Again"), {}, {})));
        }
        QLoggingCategory::setFilterRules(QString());
        QGuiApplication::clipboard()->clear();
        const QString token = rig->more->lastIssuedToken;
        // Every line contains an empty string, so without this check a missing token would look
        // like a leak.
        QVERIFY(!token.isEmpty());
        for (const QString &line : capture.lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    // Creation failures are told (with the page's "Couldn't create the bot." when they carry no
    // message); an answer without a usable token reads the list again, since the bot may exist.
    void creationFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // True where the service answered 201, so the bot may exist; a refusal or server error
        // asks for no second read.
        QTest::addColumn<bool>("reread");
        QTest::newRow("no token") << QByteArray(R"({"id": "b-made", "name": "Helper"})") << 201 << QString() << true;
        QTest::newRow("empty token") << QByteArray(R"({"id": "b-made", "token": ""})") << 201 << QString() << true;
        QTest::newRow("no id") << QByteArray(R"({"token": "t-9"})") << 201 << QString() << true;
        QTest::newRow("refused") << QByteArray(R"({"error": "quota", "message": "Too many bots."})") << 409
                                 << QStringLiteral("Too many bots.") << false;
        QTest::newRow("server") << QByteArray() << 500 << QString() << false;
    }
    // b-made is added to the service after the first load, so it can only show up in the holder
    // through a second read. The count of GET requests and the listed identifiers must agree on
    // it: one more read and b1 with b-made, or none and b1 alone.
    void creationFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, reread);
        rig->addBot(QStringLiteral("b1"), QStringLiteral("One"));
        auto cubit = botsCubit();
        await(cubit->loadBots());
        // The service made the bot before its answer went wrong.
        rig->addBot(QStringLiteral("b-made"), QStringLiteral("Helper"));
        rig->answerOnce("POST", QStringLiteral("/bots"), answer, status);
        QSignalSpy created(cubit.get(), &BotsCubit::botCreated);
        const int readsBefore = int(rig->sent("GET", QStringLiteral("/bots")).size());
        QVERIFY(!await(cubit->create(QStringLiteral("Helper"), {}, {})));
        QCOMPARE(cubit->state().failure, BotsFailure::Create);
        QCOMPARE(cubit->state().failureMessage.value_or(QString()), message);
        QVERIFY(!cubit->state().created);
        QCOMPARE(created.size(), 0);
        QCOMPARE(int(rig->sent("GET", QStringLiteral("/bots")).size()) - readsBefore, reread ? 1 : 0);
        QCOMPARE(idsOf(cubit->state().bots),
            reread ? (QStringList{QStringLiteral("b1"), QStringLiteral("b-made")}) : QStringList{QStringLiteral("b1")});
    }

    // The list read again after a bad answer may fail as well: the creation's failure stays told.
    void rereadAfterBadAnswerFails()
    {
        // Two scripts meet in one creation: the POST answer lacks a token, which makes the holder
        // read the list, and that GET gets a 503. BotsFailure::Load must not replace
        // BotsFailure::Create.
        auto cubit = botsCubit();
        rig->answerOnce("POST", QStringLiteral("/bots"), R"({"id": "b-made"})", 201);
        rig->service.script("GET", QStringLiteral("/api/v1/bots"), {standin::Reply::failure(503)});
        QVERIFY(!await(cubit->create(QStringLiteral("Helper"), {}, {})));
        QCOMPARE(cubit->state().failure, BotsFailure::Create);
        QVERIFY(cubit->state().bots.isEmpty());
    }

    // Revoking removes every listed bot with that identifier; a refusal keeps the rows and says so.
    void revocation()
    {
        rig->answerOnce("GET", QStringLiteral("/bots"),
            R"({"content": [{"id": "dup", "name": "A"}, {"id": "keep"}, {"id": "dup", "name": "B"}]})");
        auto cubit = botsCubit();
        await(cubit->loadBots());
        QCOMPARE(cubit->bots()->rowCount(), 3);
        // The listed bots came from the script alone; the service needs a "dup" of its own for the
        // revocation to succeed.
        rig->addBot(QStringLiteral("dup"), QStringLiteral("A"));
        QVERIFY(await(cubit->revoke(QStringLiteral("dup"))));
        QCOMPARE(idsOf(cubit->state().bots), QStringList{QStringLiteral("keep")});
        QCOMPARE(cubit->bots()->rowCount(), 1);

        QSignalSpy refused(cubit.get(), &BotsCubit::revocationRefused);
        cubit->revokeBot(QStringLiteral("keep")); // unknown to the service
        QVERIFY(refused.wait(5000));
        QCOMPARE(idsOf(cubit->state().bots), QStringList{QStringLiteral("keep")});
        // A refused revocation is told by the signal alone and leaves the state's failure as it
        // was.
        QCOMPARE(cubit->state().failure, BotsFailure::None);
    }

    // A holder closed while its creation runs answers false and emits nothing.
    void closedWhileCreating()
    {
        auto cubit = botsCubit();
        // The 100 ms delay keeps the request open while the holder is closed.
        rig->service.script("POST", QStringLiteral("/api/v1/bots"),
            {standin::Reply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("b1")},
                                      {QStringLiteral("token"), QStringLiteral("t")}},
                201)
                    .after(std::chrono::milliseconds(100))});
        // A QCoro task runs at once up to its first wait, so the request is under way before
        // close().
        QCoro::Task<bool> creation = cubit->create(QStringLiteral("Helper"), {}, {});
        // Made after the start, the spy counts only what is emitted from here on.
        QSignalSpy changed(cubit.get(), &CubitBase::stateChanged);
        cubit->close();
        // The task is still awaited to its end, so that the coroutine finishes while the holder
        // exists.
        QVERIFY(!await(std::move(creation)));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!cubit->state().created);
    }

    // Without a service, loading gives an empty list and no failure, while creating fails without
    // a message and revoking answers false.
    void noService()
    {
        BotsCubit cubit(std::make_shared<AucunBot>());
        await(cubit.loadBots());
        QVERIFY(cubit.state().bots.isEmpty());
        QCOMPARE(cubit.state().failure, BotsFailure::None);
        QVERIFY(!await(cubit.create(QStringLiteral("Helper"), {}, {})));
        QCOMPARE(cubit.state().failure, BotsFailure::Create);
        QVERIFY(!cubit.state().failureMessage);
        QVERIFY(!await(cubit.revoke(QStringLiteral("b1"))));
    }

    void commaLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("spaces and commas") << QStringLiteral(" , ,,  ") << QStringList();
        // Split at the commas, " b , a,b ,, c" gives b, a, b, an empty part and c; the empty part
        // is dropped and the second b stays.
        QTest::newRow("trimmed, order and repeats kept")
            << QStringLiteral(" b , a,b ,, c") << QStringList{"b", "a", "b", "c"};
        QTest::newRow("one") << QStringLiteral("chat:post") << QStringList{"chat:post"};
    }
    void commaLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QCOMPARE(commaList(text), list);
    }

    // The apps view's holder: loading until the first answer, failures keep what was shown, a
    // load that goes through clears them.
    void apps()
    {
        AppsCubit cubit(std::make_shared<RemoteAppsRepository>(*rig->client, rig->identity->defaultWorkspace));
        new QAbstractItemModelTester(cubit.apps(), QAbstractItemModelTester::FailureReportingMode::QtTest, &cubit);
        QVERIFY(cubit.state().loading);
        QVERIFY(!cubit.canBrowse());
        await(cubit.loadApps());
        QCOMPARE(cubit.state().count(), 1);
        QCOMPARE(cubit.apps()->rowCount(), 1);
        QVERIFY(!cubit.state().loading);

        // A null "data" is not a list, so it is a failure without a message and not an empty set
        // of apps; the app shown before stays counted.
        rig->answerOnce("GET", QStringLiteral("/apps"), R"({"data": null})");
        await(cubit.loadApps());
        QVERIFY(cubit.state().failed);
        QVERIFY(!cubit.state().failureMessage);
        QCOMPARE(cubit.state().count(), 1);

        rig->answerOnce("GET", QStringLiteral("/apps"), R"({"error": "x", "message": "Nope."})", 403);
        await(cubit.loadApps());
        QCOMPARE(cubit.state().failureMessage, std::optional<QString>(QStringLiteral("Nope.")));

        await(cubit.loadApps());
        QVERIFY(!cubit.state().failed);
        QVERIFY(!cubit.state().failureMessage);
    }

    // The states are compared whole, in the order names, loading, failed, failure message. The
    // holder begins with no names and loading, and a good load ends with two names and both flags
    // off. The failing reload shows loading again, unlike the bots' holder, and ends with failed
    // set, no message and the same two names.
    void organisations()
    {
        OrganisationsCubit cubit(
            std::make_shared<RemoteOrganisationsRepository>(*rig->client, QJsonValue(rig->identity->defaultWorkspace)));
        QCOMPARE(cubit.state(), (OrganisationsState{{}, true, false, std::nullopt}));
        await(cubit.loadNames());
        QCOMPARE(cubit.state(),
            (OrganisationsState{
                {QStringLiteral("Quenor Labs"), QStringLiteral("Quenor North")}, false, false, std::nullopt}));
        rig->answerOnce("GET", QStringLiteral("/me/organizations"), "{}");
        StateLog log(cubit);
        await(cubit.loadNames());
        QVERIFY(log.states.first().loading);
        QCOMPARE(cubit.state(),
            (OrganisationsState{
                {QStringLiteral("Quenor Labs"), QStringLiteral("Quenor North")}, false, true, std::nullopt}));
    }

    // The catalogue's search ignores case in names and publishers; installing is once per app.
    void catalogue()
    {
        const QList<MoreApp> apps{
            {QStringLiteral("notes"), QStringLiteral("Team Notes"), QStringLiteral("acme"), 0, {}},
            {QStringLiteral("poll"), QStringLiteral("poll board"), QStringLiteral("ACME Labs"), 0, {}},
            {QStringLiteral("quenoriq"), QStringLiteral("Again"), QStringLiteral("Other"), 0, {}}};
        // A query of only spaces leaves all three apps in.
        QCOMPARE(AppCatalogue::matching(apps, QStringLiteral("  ")).size(), 3);
        QCOMPARE(AppCatalogue::matching(apps, QStringLiteral("NOTES")).size(), 1);
        // "acme" is found in two publishers, "acme" and "ACME Labs", and in no name.
        QCOMPARE(AppCatalogue::matching(apps, QStringLiteral("acme")).size(), 2);
        QCOMPARE(AppCatalogue::matching(apps, QStringLiteral("POLL BOARD")).first().id, QStringLiteral("poll"));
        QVERIFY(AppCatalogue::matching(apps, QStringLiteral("zzz")).isEmpty());

        // The store is one instance for the whole program, so what is installed here stays. The
        // count of eight holds as long as no test run earlier in this program has added an app.
        AppsStore &store = AppsStore::instance();
        QCOMPARE(store.apps().size(), 8);
        QVERIFY(store.isInstalled(QStringLiteral("contacts")));
        AppCatalogue catalogue(apps, store);
        QVERIFY(catalogue.isInstalled(QStringLiteral("quenoriq")));
        // "quenoriq" is in the store from the start, so installing it leaves eight; "notes" is new
        // and makes nine, the second time changing nothing.
        catalogue.install(QStringLiteral("quenoriq"));
        QCOMPARE(store.apps().size(), 8);
        catalogue.install(QStringLiteral("notes"));
        catalogue.install(QStringLiteral("notes"));
        QCOMPARE(store.apps().size(), 9);
        QVERIFY(catalogue.isInstalled(QStringLiteral("notes")));
        catalogue.search(QStringLiteral("acme"));
        QCOMPARE(catalogue.resultCount(), 2);
    }
};

VESK_TEST_MAIN(TestMoreHolders)

#include "tst_more_holders.moc"

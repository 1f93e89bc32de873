// The More area's repositories over the stand-in, through real sockets: what each request
// sends, and how bots, installed apps and organisations are read, with their edge cases.
#include "await.h"
#include "core/api/api_failure.h"
#include "features/more/data/app_glyphs.h"
#include "features/more/data/aucun_bot.h"
#include "features/more/data/aucune_application.h"
#include "features/more/data/aucune_organisation.h"
#include "features/more/data/remote_apps_repository.h"
#include "features/more/data/remote_bots_repository.h"
#include "features/more/data/remote_organisations_repository.h"
#include "more_rig.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace vesk;
using vesk::test::await;
using vesk::test::MoreRig;

namespace {

// The failure kind a task threw, or none when it did not throw an ApiFailure.
template<typename T>
std::optional<ApiFailure> failureOf(QCoro::Task<T> task)
{
    // The task's exception comes out of await(), inside the try. Only an ApiFailure is caught; an
    // exception of another type goes on to the test, and a task that returns normally gives an
    // empty optional.
    try {
        await(std::move(task));
    } catch (const ApiFailure &failure) {
        return failure;
    }
    return std::nullopt;
}

QStringList idsOf(const QList<BotItem> &bots)
{
    QStringList ids;
    for (const BotItem &bot : bots)
        ids.append(bot.id);
    return ids;
}

} // namespace

class TestMoreRepositories : public QObject {
    Q_OBJECT

    std::unique_ptr<MoreRig> rig;

private slots:
    void init() { rig = std::make_unique<MoreRig>(); }
    void cleanup() { rig.reset(); }

    // The service's answer to GET /bots, read as a list or refused as malformed.
    void botsAreRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids"); // {"malformed"}: a malformed failure
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions"); // scopes then features, joined by "|"

        // A one-word list marks rows that must fail, so the same column holds both kinds of
        // expectation; an empty list is a valid result and cannot serve for this.
        const QStringList malformed{QStringLiteral("malformed")};
        QTest::newRow("no content") << QByteArray("{}") << malformed << QStringList() << QStringList();
        QTest::newRow("content not a list")
            << QByteArray(R"({"content": {"id": "b1"}})") << malformed << QStringList() << QStringList();
        // A null "content" is refused as well; only a real list, even an empty one, is an answer.
        QTest::newRow("content null") << QByteArray(R"({"content": null})") << malformed << QStringList()
                                      << QStringList();
        QTest::newRow("empty list") << QByteArray(R"({"content": []})") << QStringList() << QStringList()
                                    << QStringList();
        // Seven entries give three bots. The one without an identifier, the one with an empty
        // identifier, and the bare "b9" and 7 are dropped; the number 42 becomes the text "42"; a
        // missing name is read as empty.
        QTest::newRow("ids") << QByteArray(
            R"({"content": [{"id": "b1", "name": "One"}, {"name": "no id"}, {"id": ""}, {"id": 42}, "b9", 7, {"id": "b2"}]})")
                             << QStringList{"b1", "42", "b2"} << QStringList{"One", "", ""}
                             << QStringList{"|", "|", "|"};
        // The number 3 in a list becomes text, and a "features" that is a plain string counts as
        // no features, hence "chat:post,3|". The second bot has no scopes, hence "|a,b".
        QTest::newRow("lists") << QByteArray(
            R"({"content": [{"id": "b1", "scopes": ["chat:post", 3], "features": "webhook"}, {"id": "b2", "features": ["a", "b"]}]})")
                               << QStringList{"b1", "b2"} << QStringList{"", ""} << QStringList{"chat:post,3|", "|a,b"};
    }
    // One failure or one list comes out of each row. Comparing the identifiers first stops the
    // test when the count is wrong, so the loop never reads past the expected names and captions.
    void botsAreRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        RemoteBotsRepository bots(*rig->client);
        rig->answerOnce("GET", QStringLiteral("/bots"), answer);
        if (ids == QStringList{QStringLiteral("malformed")}) {
            const std::optional<ApiFailure> failure = failureOf(bots.fetchBots());
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ApiFailureKind::malformed);
            QVERIFY(!failure->message());
            return;
        }
        const QList<BotItem> read = await(bots.fetchBots());
        QCOMPARE(idsOf(read), ids);
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read.at(i).name, names.at(i));
            QCOMPARE(read.at(i).scopes.join(QLatin1Char(',')) + QLatin1Char('|')
                    + read.at(i).features.join(QLatin1Char(',')),
                captions.at(i));
        }
    }

    // The stand-in lists the bots of the bearer's workspace only, newest first.
    void botsOfTheWorkspace()
    {
        rig->addBot(QStringLiteral("b-own"), QStringLiteral("Own"));
        rig->addBot(QStringLiteral("b-other"), QStringLiteral("Other"), QStringLiteral("ws-elsewhere"));
        RemoteBotsRepository bots(*rig->client);
        QCOMPARE(idsOf(await(bots.fetchBots())), QStringList{QStringLiteral("b-own")});
        QCOMPARE(rig->sent("GET", QStringLiteral("/bots")).size(), 1);
    }

    // Empty lists are left out of the body altogether: a name with no scopes and no features sends
    // {"name": "Helper"} alone. Repeats are sent as they come.
    void creationSends_data()
    {
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("name only") << QStringList() << QStringList() << QByteArray(R"({"name": "Helper"})");
        QTest::newRow("scopes") << QStringList{"chat:post"} << QStringList()
                                << QByteArray(R"({"name": "Helper", "scopes": ["chat:post"]})");
        QTest::newRow("features") << QStringList() << QStringList{"webhook", "response"}
                                  << QByteArray(R"({"name": "Helper", "features": ["webhook", "response"]})");
        QTest::newRow("both, repeats kept") << QStringList{"a",
            "a"} << QStringList{"f"} << QByteArray(R"({"name": "Helper", "scopes": ["a", "a"], "features": ["f"]})");
    }
    // What a creation sends, without an idempotency key, and what it answers: the stand-in's new
    // bot with the token it gave once.
    void creationSends()
    {
        QFETCH(QStringList, scopes);
        QFETCH(QStringList, features);
        QFETCH(QByteArray, body);
        RemoteBotsRepository bots(*rig->client);
        const BotCreated created = await(bots.createBot(QStringLiteral("Helper"), scopes, features));
        const QList<standin::Request> sent = rig->sent("POST", QStringLiteral("/bots"));
        QCOMPARE(sent.size(), 1);
        // Both sides are parsed first, so the order of keys and the spacing do not count.
        QCOMPARE(QJsonDocument::fromJson(sent.first().body).object(), QJsonDocument::fromJson(body).object());
        QVERIFY(sent.first().header("idempotency-key").isEmpty());
        QCOMPARE(created.bot.id, rig->more->bots.first().id);
        QCOMPARE(created.bot.name, QStringLiteral("Helper"));
        QCOMPARE(created.bot.scopes, scopes);
        QCOMPARE(created.bot.features, features);
        QCOMPARE(created.token, rig->more->lastIssuedToken);
        QVERIFY(!created.token.isEmpty());
    }

    // What a creation makes of the service's answer: a success needs both an identifier and a
    // token, a 201 lacking either is malformed, and a 409 is a business failure with the service's
    // message.
    void creationAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind"); // -1: no failure
        QTest::addColumn<QString>("message");
        // A numeric identifier is accepted and read as text: 7 becomes "7".
        QTest::newRow("bot and token") << QByteArray(R"({"id": 7, "name": "Helper", "token": "t-1"})") << 201 << -1
                                       << QString();
        QTest::newRow("no token") << QByteArray(R"({"id": "b1", "name": "Helper"})") << 201
                                  << int(ApiFailureKind::malformed) << QString();
        QTest::newRow("empty token") << QByteArray(R"({"id": "b1", "token": ""})") << 201
                                     << int(ApiFailureKind::malformed) << QString();
        QTest::newRow("no id") << QByteArray(R"({"name": "Helper", "token": "t-1"})") << 201
                               << int(ApiFailureKind::malformed) << QString();
        QTest::newRow("empty body") << QByteArray() << 201 << int(ApiFailureKind::malformed) << QString();
        QTest::newRow("refused") << QByteArray(R"({"error": "quota", "message": "Too many bots."})") << 409
                                 << int(ApiFailureKind::business) << QStringLiteral("Too many bots.");
    }
    void creationAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, message);
        RemoteBotsRepository bots(*rig->client);
        rig->answerOnce("POST", QStringLiteral("/bots"), answer, status);
        // The one successful row returns early, since failureOf() would drop the bot it is to
        // check.
        if (kind < 0) {
            const BotCreated created = await(bots.createBot(QStringLiteral("Helper"), {}, {}));
            QCOMPARE(created.bot.id, QStringLiteral("7"));
            QCOMPARE(created.token, QStringLiteral("t-1"));
            return;
        }
        const std::optional<ApiFailure> failure = failureOf(bots.createBot(QStringLiteral("Helper"), {}, {}));
        QVERIFY(failure);
        QCOMPARE(int(failure->kind()), kind);
        QCOMPARE(failure->message().value_or(QString()), message);
        // What the failure says of itself never quotes the answer (it may hold a token).
        QVERIFY(!failure->toString().contains(QLatin1String("t-1")));
    }

    // A bot whose identifier holds "/" is revoked as that one bot: its identifier is one encoded
    // segment of the path.
    void revocationNamesOneBot_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::newRow("plain") << QStringLiteral("b1") << QByteArray("/api/v1/bots/b1");
        // Sent bare, "team/b1" would be two path segments; as "team%2Fb1" it stays one.
        QTest::newRow("slash") << QStringLiteral("team/b1") << QByteArray("/api/v1/bots/team%2Fb1");
        // Bare, "?" would start the query and "#" the fragment, and the path would name the bot b1
        // instead.
        QTest::newRow("query and fragment") << QStringLiteral("b1?x=1#y") << QByteArray("/api/v1/bots/b1%3Fx%3D1%23y");
        QTest::newRow("spaces") << QStringLiteral("my bot") << QByteArray("/api/v1/bots/my%20bot");
    }
    // b1 and team are on the service in every row, as the bots a wrongly split or cut identifier
    // could hit. The test reads the raw path, because the encoding is what it is about, then
    // checks that the target is gone: 3 bots become 2, or 2 become 1 in the plain row, where the
    // target is b1 itself.
    void revocationNamesOneBot()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, rawPath);
        rig->addBot(QStringLiteral("b1"), QStringLiteral("Plain"));
        rig->addBot(QStringLiteral("team"), QStringLiteral("Team"));
        if (id != QLatin1String("b1"))
            rig->addBot(id, QStringLiteral("Target"));
        RemoteBotsRepository bots(*rig->client);
        QVERIFY(await(bots.revokeBot(id)));
        const QList<standin::Request> sent = rig->sent("DELETE", QStringLiteral("/bots/:id"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().rawPath, rawPath);
        QStringList left;
        for (const standin::BotRecord &bot : std::as_const(rig->more->bots))
            left.append(bot.id);
        QVERIFY(!left.contains(id));
        QCOMPARE(left.size(), id == QLatin1String("b1") ? 1 : 2);
    }

    // Refusals and unreachable services answer false; an empty identifier sends nothing.
    void revocationRefused()
    {
        RemoteBotsRepository bots(*rig->client);
        QVERIFY(!await(bots.revokeBot(QStringLiteral("unknown"))));
        QVERIFY(!await(bots.revokeBot(QString())));
        QVERIFY(!await(bots.revokeBot(QStringLiteral(".."))));
        // Of the three calls above only "unknown" reached the service, which refused it. The empty
        // identifier and ".." are turned down before anything is sent; as a path segment ".."
        // would lead out of "/bots" instead of naming a bot.
        QCOMPARE(rig->sent("DELETE", QStringLiteral("/bots/:id")).size(), 1);
        rig->addBot(QStringLiteral("b1"), QStringLiteral("One"));
        rig->service.script("DELETE", QStringLiteral("/api/v1/bots/:id"), {standin::Reply::failure(500)});
        QVERIFY(!await(bots.revokeBot(QStringLiteral("b1"))));
        // The 500 came in place of the removal, so the bot is still on the service.
        QCOMPARE(rig->more->bots.size(), 1);
    }

    // The repositories for an app without a service take no client: reads come back empty, a
    // creation fails as a business failure without a message, and a revocation answers false. The
    // rig's service has seen no request at the end.
    void noService()
    {
        AucunBot bots;
        QVERIFY(await(bots.fetchBots()).isEmpty());
        const std::optional<ApiFailure> failure = failureOf(bots.createBot(QStringLiteral("Helper"), {}, {}));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::business);
        QVERIFY(!failure->message());
        QVERIFY(!await(bots.revokeBot(QStringLiteral("b1"))));
        AucuneApplication apps;
        QVERIFY(await(apps.fetchInstalledApps()).isEmpty());
        QVERIFY(apps.catalogue().isEmpty());
        AucuneOrganisation organisations;
        QVERIFY(await(organisations.fetchOrganisationNames()).isEmpty());
        QVERIFY(rig->service.requests().isEmpty());
    }

    // The sample organisation lists three apps; only "drive" opens in the client, on "/files".
    void installedAppsOfTheWorkspace()
    {
        RemoteAppsRepository apps(*rig->client, rig->identity->defaultWorkspace);
        const QList<MoreApp> read = await(apps.fetchInstalledApps());
        QCOMPARE(read.size(), 1);
        // The fields are identifier, name, publisher, icon and route; the publisher stays empty,
        // and the glyph is the one for files.
        QCOMPARE(read.first(),
            (MoreApp{QStringLiteral("drive"), QStringLiteral("Drive"), QString(), app_glyphs::files,
                QStringLiteral("/files")}));
        const QList<standin::Request> sent = rig->sent("GET", QStringLiteral("/apps"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("organizationId")), rig->identity->defaultWorkspace);
        QCOMPARE(apps.catalogue().size(), 0);

        // Another organisation's apps are refused by the service.
        RemoteAppsRepository elsewhere(*rig->client, QStringLiteral("ws-elsewhere"));
        const std::optional<ApiFailure> failure = failureOf(elsewhere.fetchInstalledApps());
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(403));
    }

    // Answers of the apps list: "data" must be a list, entries other than the app "drive" are
    // dropped, and "iconKey" chooses the glyph.
    void installedAppsAreRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names"); // {"malformed"}: a malformed failure
        QTest::addColumn<QList<int>>("glyphs");
        const QStringList malformed{QStringLiteral("malformed")};
        QTest::newRow("no data") << QByteArray("{}") << malformed << QList<int>();
        QTest::newRow("data not a list") << QByteArray(R"({"data": {"id": "drive"}})") << malformed << QList<int>();
        // A missing name is kept as empty and a missing icon key gives the generic glyph; the app
        // is still listed.
        QTest::newRow("no name") << QByteArray(R"({"data": [{"id": "drive"}]})") << QStringList{""}
                                 << QList<int>{app_glyphs::generic};
        // Icon keys are matched with their case: "admin" and "audit" have their glyphs, while
        // "FILES" and the number 3 fall back to the generic one. Four entries with one identifier
        // stay four apps.
        QTest::newRow("icon keys") << QByteArray(
            R"({"data": [{"id": "drive", "name": "A", "iconKey": "admin"}, {"id": "drive", "name": "B", "iconKey": "audit"},)"
            R"( {"id": "drive", "name": "C", "iconKey": "FILES"}, {"id": "drive", "name": "D", "iconKey": 3}]})")
                                   << QStringList{"A", "B", "C", "D"}
                                   << QList<int>{app_glyphs::admin, app_glyphs::audit, app_glyphs::generic,
                                          app_glyphs::generic};
        // "wiki" is not known to the client, the bare string is no object and "Drive" differs in
        // case, so of four entries only the last is left.
        QTest::newRow("unknown apps dropped") << QByteArray(
            R"({"data": [{"id": "wiki", "name": "Wiki"}, "drive", {"id": "Drive"}, {"id": "drive", "name": "Drive", "iconKey": "files"}]})")
                                              << QStringList{"Drive"} << QList<int>{app_glyphs::files};
    }
    void installedAppsAreRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, glyphs);
        RemoteAppsRepository apps(*rig->client, QStringLiteral("org-1"));
        rig->answerOnce("GET", QStringLiteral("/apps"), answer);
        if (names == QStringList{QStringLiteral("malformed")}) {
            const std::optional<ApiFailure> failure = failureOf(apps.fetchInstalledApps());
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ApiFailureKind::malformed);
            return;
        }
        const QList<MoreApp> read = await(apps.fetchInstalledApps());
        QStringList readNames;
        QList<int> readGlyphs;
        for (const MoreApp &app : read) {
            readNames.append(app.name);
            readGlyphs.append(app.icon);
            // The route does not come from the answer, which holds none: the client gives "/files"
            // to the app it knows, and an empty publisher.
            QCOMPARE(app.route, std::optional<QString>(QStringLiteral("/files")));
            QCOMPARE(app.publisher, QString());
        }
        QCOMPARE(readNames, names);
        QCOMPARE(readGlyphs, glyphs);
    }

    // Without an organisation nothing is asked.
    void noOrganisationNoRequest()
    {
        // A missing organisation and an empty one are treated alike: an empty list, without a
        // request.
        for (const std::optional<QString> &organisation :
            {std::optional<QString>(), std::optional<QString>(QString())}) {
            RemoteAppsRepository apps(*rig->client, organisation);
            QVERIFY(await(apps.fetchInstalledApps()).isEmpty());
        }
        QVERIFY(rig->sent("GET", QStringLiteral("/apps")).isEmpty());
    }

    // The sample member belongs to three organisations: the suspended one is left out and the
    // current one, listed last, comes first.
    void organisationsOfTheMember()
    {
        RemoteOrganisationsRepository organisations(*rig->client, QJsonValue(rig->identity->defaultWorkspace));
        QCOMPARE(await(organisations.fetchOrganisationNames()),
            (QStringList{QStringLiteral("Quenor Labs"), QStringLiteral("Quenor North")}));
    }

    // How names are read and ordered: trimmed, without repeats, active ones only, the current
    // organisation first and the others in the order of the answer.
    void organisationsAreRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QJsonValue>("current");
        QTest::addColumn<QStringList>("names"); // {"malformed"}: a malformed failure
        const QStringList malformed{QStringLiteral("malformed")};
        // Undefined is what a QJsonObject gives for a missing key, so it differs from an explicit
        // null; the last row depends on this.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("no data") << QByteArray("{}") << none << malformed;
        QTest::newRow("data not a list") << QByteArray(R"({"data": "x"})") << none << malformed;
        // " Labs " is trimmed to the same name as the second entry, so the two make one "Labs";
        // the blank name and the missing one are dropped.
        QTest::newRow("trimmed names once") << QByteArray(
            R"({"data": [{"organizationId": "a", "name": " Labs "}, {"organizationId": "b", "name": "Labs"}, {"name": "  "}, {"organizationId": "c"}]})")
                                            << QJsonValue(QStringLiteral("b")) << QStringList{"Labs"};
        // A missing status counts as active, but a status that is present must be exactly
        // "ACTIVE": "active", "SUSPENDED" and null are left out, as is the bare "F".
        QTest::newRow("statuses") << QByteArray(
            R"({"data": [{"name": "A", "status": "ACTIVE"}, {"name": "B", "status": "active"}, {"name": "C"},)"
            R"( {"name": "D", "status": "SUSPENDED"}, {"name": "E", "status": null}, "F"]})")
                                  << none << QStringList{"A", "C"};
        QTest::newRow("current listed last") << QByteArray(
            R"({"data": [{"organizationId": "x", "name": "X"}, {"organizationId": "y", "name": "Y"}, {"organizationId": "cur", "name": "Current"}]})")
                                             << QJsonValue(QStringLiteral("cur")) << QStringList{"Current", "X", "Y"};
        // The identifier is the number 7 and the current one the text "7", so nothing matches and
        // the answer's order stays.
        QTest::newRow("number never equals text")
            << QByteArray(R"({"data": [{"organizationId": "x", "name": "X"}, {"organizationId": 7, "name": "Seven"}]})")
            << QJsonValue(QStringLiteral("7")) << QStringList{"X", "Seven"};
        // With no current organisation, the entry without "organizationId" is the one that
        // matches, both being undefined, and Bare moves ahead of X; the null identifier is not
        // undefined, so Null stays last.
        QTest::newRow("no current: no identifier first") << QByteArray(
            R"({"data": [{"organizationId": "x", "name": "X"}, {"name": "Bare"}, {"organizationId": null, "name": "Null"}]})")
                                                         << none << QStringList{"Bare", "X", "Null"};
    }
    void organisationsAreRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, current);
        QFETCH(QStringList, names);
        RemoteOrganisationsRepository organisations(*rig->client, current);
        rig->answerOnce("GET", QStringLiteral("/me/organizations"), answer);
        if (names == QStringList{QStringLiteral("malformed")}) {
            const std::optional<ApiFailure> failure = failureOf(organisations.fetchOrganisationNames());
            QVERIFY(failure);
            QCOMPARE(failure->kind(), ApiFailureKind::malformed);
            QVERIFY(!failure->message());
            return;
        }
        QCOMPARE(await(organisations.fetchOrganisationNames()), names);
    }
};

VESK_TEST_MAIN(TestMoreRepositories)

#include "tst_more_repositories.moc"

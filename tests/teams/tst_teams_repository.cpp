// The teams repository over the stand-in: the snapshot with its details and how each detail fails
// on its own, the reading of odd rows, the paged reads and their limits, joinable channels, and
// every write as the service receives it. Identifiers are single path segments; an empty one
// sends nothing.
#include "await.h"
#include "core/api/api_failure.h"
#include "teams_rig.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::awaitFailure;
using vesk::test::bodyOf;
using vesk::test::TeamsRig;

namespace {

// Keeps the order of the list, so a comparison on the result also checks order unless the caller
// sorts it first.
QStringList idsOf(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

QStringList teamIds(const QList<Team> &teams)
{
    QStringList ids;
    for (const Team &team : teams)
        ids.append(team.id);
    return ids;
}

// Looks a team up by id and gives null when none has it. The pointer leads into the snapshot's own
// list, so the snapshot has to be a named object that outlives it and stays unchanged.
const Team *teamOf(const TeamsSnapshot &snapshot, const QString &id)
{
    for (const Team &team : snapshot.teams) {
        if (team.id == id)
            return &team;
    }
    return nullptr;
}

// Builds one page of a paged answer: the rows under "content" and the end marker under "last".
QJsonObject page(const QJsonArray &content, const QJsonValue &last)
{
    QJsonObject answer{{QStringLiteral("content"), content}};
    // Only an undefined value leaves the key out. A null one is written as null, and text is
    // written as text, which lets the paging rows try markers that are not booleans.
    if (!last.isUndefined())
        answer.insert(QStringLiteral("last"), last);
    return answer;
}

// A JSON text written in the test, as the service would send it.
QJsonValue json(const char *text)
{
    // A text that does not parse gives an empty document, which is not an array, so the result is
    // an empty object and toArray() on it an empty list. A typing mistake in a fixture therefore
    // shows up as missing rows, not as a parse error.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row.
// A test may therefore replace routes, edit the service's records or delete teams without the next
// one noticing.
class TestTeamsRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<TeamsRig> rig;
    // Made from the rig in init() and retired in cleanup() before the rig goes. Her repository is
    // the one under test, so "own" teams, favourites and unread marks below are hers.
    test::TeamsMember ada;

    RemoteTeamsRepository &repository() { return *ada.teams; }
    // Counts the requests the service has recorded so far, whatever their method. Comparing it
    // before and after a call shows whether the call sent something.
    int requestCount() const { return int(rig->service.requests().size()); }

private slots:
    void init()
    {
        rig = std::make_unique<TeamsRig>();
        ada = rig->teamsMember(QStringLiteral("u-ada"));
    }

    // The order matters: the member was made from the rig, so she is retired while the rig still
    // exists.
    void cleanup()
    {
        test::retire(ada);
        rig.reset();
    }

    // Prepares the service's records directly, reads the snapshot once, then checks both what was
    // read and which requests it took.
    void snapshotWithDetails()
    {
        // Set on the service's member record, not through the repository, so this test depends on
        // the read alone.
        rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->favorite = true;
        // Bo's favourite is his own.
        rig->channel(QStringLiteral("ch-general")).member(QStringLiteral("u-bo"))->favorite = true;
        // A message from Bo is what makes ch-general unread for Ada. The loop below expects that
        // mark on this channel and on no other.
        rig->chat->post(rig->channel(QStringLiteral("ch-general")), QStringLiteral("u-bo"), QStringLiteral("hi"));

        const TeamsSnapshot snapshot = await(repository().fetchSnapshot());
        QCOMPARE(teamIds(snapshot.teams), (QStringList{QStringLiteral("t-alpha"), QStringLiteral("t-beta")}));
        const Team *alpha = teamOf(snapshot, QStringLiteral("t-alpha"));
        QCOMPARE(alpha->name, QStringLiteral("Alpha"));
        QCOMPARE(alpha->role, TeamRole::owner);
        QVERIFY(alpha->membersKnown);
        QCOMPARE(alpha->members, (QStringList{QStringLiteral("u-ada"), QStringLiteral("u-bo")}));
        // Sorted because the order of channels is not part of what is checked. Teams and members
        // are compared in the order they arrive.
        QStringList channels = idsOf(alpha->channels);
        channels.sort();
        QCOMPARE(channels,
            (QStringList{QStringLiteral("ch-general"), QStringLiteral("ch-news"), QStringLiteral("ch-secret")}));
        // The expected values are derived from the id: ch-general alone is unread, ch-secret alone
        // is private, and ch-news alone has a topic. For ch-secret that means isPrivate is true
        // and privacy is privateChannel, so the two fields must agree.
        for (const Channel &channel : alpha->channels) {
            QCOMPARE(channel.hasUnread, channel.id == QLatin1String("ch-general"));
            QCOMPARE(channel.isPrivate, channel.id == QLatin1String("ch-secret"));
            QCOMPARE(channel.privacy, channel.isPrivate ? ChannelPrivacy::privateChannel : ChannelPrivacy::standard);
            QCOMPARE(channel.topic, channel.id == QLatin1String("ch-news") ? QStringLiteral("Weekly") : QString());
        }
        QCOMPARE(teamOf(snapshot, QStringLiteral("t-beta"))->role, TeamRole::member);
        // ch-general is missing here although Bo marked it: another member's favourite must not
        // leak into Ada's.
        QCOMPARE(snapshot.favoriteChannelIds, QStringList{QStringLiteral("ch-news")});
        // One member read per team, and one page of channels.
        QCOMPARE(rig->sent("GET", QStringLiteral("/teams/:t/members")).size(), 2);
        // Page numbers start at 0, and with 200 rows asked for at a time the sample channels fit
        // in a single request.
        const QList<Request> pages = rig->sent("GET", QStringLiteral("/channels"));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("200"));
        QCOMPARE(pages.first().query.queryItemValue(QStringLiteral("page")), QStringLiteral("0"));
    }

    // fetchTeams() is the lighter read. The same unread message is posted as in the snapshot test,
    // so a false hasUnread here means that the counts were not read, not that there was nothing to
    // report.
    void teamsWithoutDetails()
    {
        rig->chat->post(rig->channel(QStringLiteral("ch-general")), QStringLiteral("u-bo"), QStringLiteral("hi"));
        const QList<Team> teams = await(repository().fetchTeams());
        QCOMPARE(teamIds(teams), (QStringList{QStringLiteral("t-alpha"), QStringLiteral("t-beta")}));
        for (const Team &team : teams) {
            QVERIFY(!team.membersKnown);
            QVERIFY(team.members.isEmpty());
            for (const Channel &channel : team.channels)
                QVERIFY(!channel.hasUnread);
        }
        // The request log proves that the details were never asked for, which the empty fields
        // alone could not tell from details that were read and dropped.
        QVERIFY(rig->sent("GET", QStringLiteral("/teams/:t/members")).isEmpty());
        QVERIFY(rig->sent("GET", QStringLiteral("/me/vesk/unread-counts")).isEmpty());
    }

    // Rows as the service may send them, and what each becomes.
    void oddRows()
    {
        // Missing, empty and blank names all take the fallback name, while " Spaced " keeps its
        // spaces. Roles are matched in capitals, so "owner" stays unknown and "ADMIN" is read. The
        // text "true" does not archive a team, the number 5 becomes the id "5", and a row without
        // an id is still kept.
        const QJsonArray teams = json(R"([{"id": "t1"}, {"id": "t2", "name": ""},
            {"id": "t3", "name": "   ", "myRole": "owner"},
            {"id": "t4", "name": " Spaced ", "myRole": "ADMIN", "archived": "true"},
            {"id": 5, "name": "Numbered", "myRole": "MEMBER", "archived": true, "description": "D"},
            {"name": "No id"}])")
                                     .toArray();
        rig->service.routeJson("GET", QStringLiteral("/api/v1/me/vesk/teams"), teams);
        // Four rows land in t1: "a", "b", the row without an id and the second "a", since
        // duplicates are kept in the team's list. "c" reaches team "5" although both ids were sent
        // as numbers. "lone", "foreign" and "blank" reach no team; an empty teamId does not match
        // the team whose own id is empty.
        const QJsonArray channels = json(R"([
            {"id": "a", "teamId": "t1", "notificationMode": "mentions", "type": "PRIVATE",
             "conversationLayout": "THREADS", "favorite": true},
            {"id": "b", "teamId": "t1", "notificationMode": 5, "conversationLayout": "threads"},
            {"id": "c", "teamId": 5, "notificationMode": "NONE", "type": "private", "favorite": true},
            {"id": "lone", "favorite": true}, {"id": "foreign", "teamId": "t-x", "favorite": true},
            {"id": "blank", "teamId": "", "favorite": true}, {"teamId": "t1", "favorite": true},
            {"id": "a", "teamId": "t1", "favorite": "yes"}, "not a row"])")
                                        .toArray();
        // This route gives the same rows for every page number, so the null marker has to end the
        // read after one page; a second one would double the channel counts expected below.
        rig->service.routeJson("GET", QStringLiteral("/api/v1/channels"), page(channels, QJsonValue()));
        // An empty member list is still an answer: the teams with an id get membersKnown set
        // although nobody is in them.
        rig->service.routeJson("GET", QStringLiteral("/api/v1/teams/:t/members"), QJsonArray());

        const TeamsSnapshot snapshot = await(repository().fetchSnapshot());
        QCOMPARE(snapshot.teams.size(), 6);
        struct Expected {
            const char *id;
            const char *name;
            TeamRole role;
            bool archived;
            int channels;
        };
        // One entry per team row, in the order sent; the last number is the count of channels the
        // team ends up with.
        const Expected expected[]
            = {{"t1", "Équipe", TeamRole::unknown, false, 4}, {"t2", "Équipe", TeamRole::unknown, false, 0},
                {"t3", "Équipe", TeamRole::unknown, false, 0}, {"t4", " Spaced ", TeamRole::admin, false, 0},
                {"5", "Numbered", TeamRole::member, true, 1}, {"", "No id", TeamRole::unknown, false, 0}};
        for (int i = 0; i < 6; ++i) {
            const Team &team = snapshot.teams.at(i);
            QCOMPARE(team.id, QString::fromUtf8(expected[i].id));
            QCOMPARE(team.name, QString::fromUtf8(expected[i].name));
            QCOMPARE(team.role, expected[i].role);
            QCOMPARE(team.archived, expected[i].archived);
            QCOMPARE(team.channels.size(), expected[i].channels);
            QCOMPARE(team.visibility, TeamVisibility::unknown);
            // No members read for a team without an id.
            QCOMPARE(team.membersKnown, !team.id.isEmpty());
        }
        QCOMPARE(snapshot.teams.at(4).description, QStringLiteral("D"));
        // Index 0 is the first "a", 1 is "b", 2 is the row without an id and 3 is the repeated
        // "a".
        const QList<Channel> &t1 = snapshot.teams.at(0).channels;
        // The notification mode is accepted in small letters, unlike the layout: "threads" on the
        // next channel falls back to posts. A mode that is not text, such as 5, falls back to all.
        QCOMPARE(t1.at(0).notifications, ChannelNotifications::mentions);
        QVERIFY(t1.at(0).isPrivate);
        QCOMPARE(t1.at(0).layout, ChannelLayout::threads);
        QCOMPARE(t1.at(1).notifications, ChannelNotifications::all);
        QCOMPARE(t1.at(1).layout, ChannelLayout::posts);
        QVERIFY(t1.at(2).id.isEmpty());
        const Channel &c = snapshot.teams.at(4).channels.at(0);
        QCOMPARE(c.notifications, ChannelNotifications::none);
        QVERIFY(!c.isPrivate); // "private" is not how the service says it
        QVERIFY(!c.sharedWithTeam);
        // Favourites only of the member's teams, with an id, once each.
        QCOMPARE(snapshot.favoriteChannelIds, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    // "pages" holds the answers by page number, "requested" is how many pages may be asked for,
    // and "rows" is how many channels must come back. Most rows include a further page that must
    // stay unread, so going on too far changes both numbers.
    void paging_data()
    {
        QTest::addColumn<QList<QJsonObject>>("pages");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("rows");
        // Each full page repeats the same two ids. Nothing removes the repeats, so the row count
        // is two per full page read.
        const QJsonArray two = json(R"([{"id": "x1"}, {"id": "x2"}])").toArray();
        QTest::newRow("no last ends") << QList<QJsonObject>{page(two, QJsonValue()), page(two, false)} << 1 << 2;
        QTest::newRow("last true ends") << QList<QJsonObject>{page(two, true), page(two, false)} << 1 << 2;
        // Only the boolean false asks for more; the text "false" ends the read like any other
        // value.
        QTest::newRow("last as text ends")
            << QList<QJsonObject>{page(two, QStringLiteral("false")), page(two, false)} << 1 << 2;
        // An empty page ends the read even when it says that more follows: page 0 gives two rows,
        // page 1 gives none, and page 2 is not asked for.
        QTest::newRow("empty page ends") << QList<QJsonObject>{page(two, false), page(QJsonArray(), false),
            page(two, false)} << 2 << 2;
        // Content that is not a list counts as an empty page. The read ends without a failure and
        // keeps the two rows from page 0.
        QTest::newRow("content not a list ends")
            << QList<QJsonObject>{page(two, false), json(R"({"content": "x", "last": false})").toObject()} << 2 << 2;
        // Thirty pages are ready, but the reader gives up after 25 (numbers 0 to 24), which makes
        // 25 x 2 = 50 rows. The limit keeps a service that never says "last" from holding the
        // client in an endless read.
        QTest::newRow("never last stops at 25") << QList<QJsonObject>(30, page(two, false)) << 25 << 50;
    }

    // Runs once per row of paging_data() and reads through fetchJoinableChannels(), whose pages
    // come from the listed-channels route.
    void paging()
    {
        QFETCH(QList<QJsonObject>, pages);
        QFETCH(int, requested);
        QFETCH(int, rows);
        QList<int> asked;
        // The handler refers to locals of this function, so it must not be asked again once the
        // function has returned.
        rig->service.route("GET", QStringLiteral("/api/v1/listed-channels"), [&](const Request &request) {
            const int number = request.query.queryItemValue(QStringLiteral("page")).toInt();
            asked.append(number);
            // A number past the prepared pages gives an empty object instead of an index error, so
            // reading too far fails the count checks below rather than crashing.
            return Reply::json(pages.value(number));
        });
        // Ada has no teams here, so no listed row can be dropped as already hers and the row count
        // depends on paging alone.
        rig->service.routeJson("GET", QStringLiteral("/api/v1/me/vesk/teams"), QJsonArray());
        const QList<Channel> joinable = await(repository().fetchJoinableChannels());
        QCOMPARE(asked.size(), requested);
        // The pages must be asked for in order from 0, with none skipped or repeated.
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(asked.at(i), i);
        QCOMPARE(joinable.size(), rows);
    }

    // Each detail fails on its own; the teams list and the channel pages fail the whole read.
    void detailsFailApart()
    {
        // Without an unread message hasUnread would be false anyway, and the failed count below
        // would prove nothing.
        rig->chat->post(rig->channel(QStringLiteral("ch-general")), QStringLiteral("u-bo"), QStringLiteral("hi"));
        // A scripted reply is used up by the next matching request, after which the normal answer
        // returns. A route, as for the members of t-beta, stays until the test ends.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/unread-counts"), {Reply::failure(500)});
        // The failure comes 100 ms late and concerns one team. The snapshot still has to arrive,
        // with t-alpha's two members intact and t-beta marked as not known rather than as empty.
        rig->service.route("GET", QStringLiteral("/api/v1/teams/t-beta/members"),
            [](const Request &) { return Reply::failure(503).after(100ms); });
        const TeamsSnapshot snapshot = await(repository().fetchSnapshot());
        for (const Team &team : snapshot.teams) {
            for (const Channel &channel : team.channels)
                QVERIFY(!channel.hasUnread);
        }
        QVERIFY(teamOf(snapshot, QStringLiteral("t-alpha"))->membersKnown);
        QCOMPARE(teamOf(snapshot, QStringLiteral("t-alpha"))->members.size(), 2);
        QVERIFY(!teamOf(snapshot, QStringLiteral("t-beta"))->membersKnown);
        QVERIFY(teamOf(snapshot, QStringLiteral("t-beta"))->members.isEmpty());

        // Without the teams list there is nothing to attach details to, so the whole read fails,
        // and the failure carries the service's own message.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"),
            {Reply::failure(500, QStringLiteral("down"), QStringLiteral("Teams are down"))});
        const std::optional<ApiFailure> teamsDown = awaitFailure<ApiFailure>(repository().fetchSnapshot());
        QVERIFY(teamsDown);
        QCOMPARE(teamsDown->message(), QStringLiteral("Teams are down"));
        // The channel pages fail 50 ms late, so the teams answer can already be in. The read must
        // fail all the same instead of giving teams without channels.
        rig->service.script("GET", QStringLiteral("/api/v1/channels"), {Reply::failure(502).after(50ms)});
        QVERIFY(awaitFailure<ApiFailure>(repository().fetchTeams()));
        // The answers that were still coming do not matter.
        QVERIFY(!await(repository().fetchSnapshot()).teams.isEmpty());
    }

    // Listed channels minus those in the member's own teams. The scripted failures at the end are
    // awaited as ordinary results, because this read answers with an empty list instead of
    // failing.
    void joinableChannels()
    {
        // A listed channel of one of Ada's teams is hers already.
        rig->teams->admin[QStringLiteral("ch-news")].listable = 1;
        QCOMPARE(idsOf(await(repository().fetchJoinableChannels())), QStringList{QStringLiteral("ch-open")});
        // A listed channel that belongs to no team can be joined as well.
        rig->channel(QStringLiteral("ch-open")).teamId.clear();
        QCOMPARE(idsOf(await(repository().fetchJoinableChannels())), QStringList{QStringLiteral("ch-open")});
        // Without the member's teams it cannot be told which listed channels are already hers, and
        // the result is empty even though the listing itself still answers.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"), {Reply::failure(500)});
        QVERIFY(await(repository().fetchJoinableChannels()).isEmpty());
        rig->service.script("GET", QStringLiteral("/api/v1/listed-channels"), {Reply::failure(500)});
        QVERIFY(await(repository().fetchJoinableChannels()).isEmpty());
    }

    // Every write as the service receives it, and what it did there.
    void writes()
    {
        // Creating a team reads no members, so membersKnown stays false even though the creator is
        // its owner.
        const Team created = await(repository().createTeam(QStringLiteral("Gamma two")));
        QCOMPARE(created.name, QStringLiteral("Gamma two"));
        QCOMPARE(created.role, TeamRole::owner);
        QVERIFY(created.channels.isEmpty());
        QVERIFY(!created.membersKnown);
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/teams")).last()),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("Gamma two")}}));

        // An argument without a value is left out of the body, so a rename sends "name" alone and
        // archiving sends "archived" alone. Neither can overwrite the other field on the service.
        const std::optional<Team> renamed
            = await(repository().updateTeam(created.id, QStringLiteral("G2"), std::nullopt));
        QCOMPARE(renamed->name, QStringLiteral("G2"));
        QCOMPARE(bodyOf(rig->sent("PATCH", QStringLiteral("/teams/:t")).last()),
            (QJsonObject{{QStringLiteral("name"), QStringLiteral("G2")}}));
        QVERIFY(await(repository().updateTeam(created.id, std::nullopt, true))->archived);
        QCOMPARE(bodyOf(rig->sent("PATCH", QStringLiteral("/teams/:t")).last()),
            (QJsonObject{{QStringLiteral("archived"), true}}));

        await(repository().addMember(QStringLiteral("t-alpha"), QStringLiteral("u-cy")));
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/teams/:t/members")).last()),
            (QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-cy")},
                {QStringLiteral("role"), QStringLiteral("MEMBER")}}));
        // Joining the team also puts the new member into its public channel on the service.
        QVERIFY(rig->channel(QStringLiteral("ch-general")).member(QStringLiteral("u-cy")));
        await(repository().removeMember(QStringLiteral("t-alpha"), QStringLiteral("u-cy")));
        QVERIFY(!rig->teams->teams[QStringLiteral("t-alpha")].member(QStringLiteral("u-cy")));
        // Removing someone who is no longer there is reported as a failure of kind notFound, not
        // passed over as already done.
        const std::optional<ApiFailure> gone
            = awaitFailure<ApiFailure>(repository().removeMember(QStringLiteral("t-alpha"), QStringLiteral("u-cy")));
        QCOMPARE(gone->kind(), ApiFailureKind::notFound);

        // A shared channel travels as type PUBLIC, and the empty topic is left out of the body
        // instead of being sent as empty text.
        const Channel shared = await(repository().createChannel(QStringLiteral("t-alpha"), ChannelLayout::posts,
            QStringLiteral("Shared"), ChannelPrivacy::shared, QString()));
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/channels")).last()),
            (QJsonObject{{QStringLiteral("type"), QStringLiteral("PUBLIC")},
                {QStringLiteral("name"), QStringLiteral("Shared")},
                {QStringLiteral("teamId"), QStringLiteral("t-alpha")},
                {QStringLiteral("conversationLayout"), QStringLiteral("POSTS")}}));
        QCOMPARE(shared.privacy, ChannelPrivacy::shared);
        QVERIFY(!shared.isPrivate);
        QCOMPARE(rig->channel(shared.id).teamId, QStringLiteral("t-alpha"));
        // A public channel of the team has the team's people in it.
        QVERIFY(rig->channel(shared.id).member(QStringLiteral("u-bo")));
        // The private counterpart: the topic is sent because there is one, and the team's people
        // are not put in, so Bo is missing from it.
        const Channel threads = await(repository().createChannel(QStringLiteral("t-alpha"), ChannelLayout::threads,
            QStringLiteral("Inner"), ChannelPrivacy::privateChannel, QStringLiteral("Only us")));
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/channels")).last()).value(QStringLiteral("topic")),
            QStringLiteral("Only us"));
        QVERIFY(threads.isPrivate);
        QCOMPARE(threads.layout, ChannelLayout::threads);
        QCOMPARE(threads.topic, QStringLiteral("Only us"));
        QCOMPARE(threads.notifications, ChannelNotifications::all);
        QVERIFY(!rig->channel(threads.id).member(QStringLiteral("u-bo")));

        await(repository().setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::mentions));
        await(repository().setConversationFavorite(QStringLiteral("ch-news"), true));
        // Both preferences go to the same path with one key each. Indexes 0 and 1 rely on the two
        // calls above being awaited in turn and on no earlier preference write in this test.
        const QList<Request> preferences = rig->sent("PATCH", QStringLiteral("/channels/:c/members/me"));
        QCOMPARE(
            bodyOf(preferences.at(0)), (QJsonObject{{QStringLiteral("notificationMode"), QStringLiteral("MENTIONS")}}));
        QCOMPARE(bodyOf(preferences.at(1)), (QJsonObject{{QStringLiteral("favorite"), true}}));
        QCOMPARE(rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->notificationMode,
            QStringLiteral("MENTIONS"));

        // The first flag says the member was in the channel already, the second that she is held
        // in the lobby. The second join of ch-open therefore differs from the first only in the
        // first flag.
        QCOMPARE(await(repository().joinChannel(QStringLiteral("ch-open"))), (ChannelJoin{false, false}));
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/channels/:c/join")).last()), QJsonObject());
        QCOMPARE(await(repository().joinChannel(QStringLiteral("ch-open"))), (ChannelJoin{true, false}));

        // The result is the number of channels detached from the team: the three sample ones plus
        // "Shared" and "Inner" created above make 5. They are detached, not deleted, as ch-general
        // shows by still being there without a team.
        QCOMPARE(await(repository().deleteTeam(QStringLiteral("t-alpha"))), 5);
        QVERIFY(rig->channel(QStringLiteral("ch-general")).teamId.isEmpty());
    }

    // Refusals become the neutral answers; answers without the keys read as their defaults.
    void answersOfWrites()
    {
        // Ada is only a member of Beta: the service refuses her changes.
        QVERIFY(!await(repository().updateTeam(QStringLiteral("t-beta"), QStringLiteral("Mine"), std::nullopt)));
        // Updating, deleting and joining turn a refusal into an empty optional. Adding a member
        // and creating a team or channel have no such neutral answer and fail instead.
        QVERIFY(!await(repository().deleteTeam(QStringLiteral("t-beta"))));
        QVERIFY(!await(repository().joinChannel(QStringLiteral("nowhere"))));
        QVERIFY(awaitFailure<ApiFailure>(repository().addMember(QStringLiteral("t-beta"), QStringLiteral("u-bo"))));
        // A name of spaces only ends in a failure.
        QVERIFY(awaitFailure<ApiFailure>(repository().createTeam(QStringLiteral("  "))));
        QVERIFY(awaitFailure<ApiFailure>(repository().createChannel(
            QStringLiteral("t-x"), ChannelLayout::posts, QStringLiteral("X"), ChannelPrivacy::standard, QString())));

        // From here on the routes are replaced to give successful answers with keys missing or of
        // the wrong type.
        rig->service.routeJson("DELETE", QStringLiteral("/api/v1/teams/:t"), QJsonObject());
        QCOMPARE(await(repository().deleteTeam(QStringLiteral("t-alpha"))), 0);
        // The count must be a number: the text "3" reads as 0, the same as a missing key.
        rig->service.routeJson("DELETE", QStringLiteral("/api/v1/teams/:t"),
            QJsonObject{{QStringLiteral("detachedChannels"), QStringLiteral("3")}});
        QCOMPARE(await(repository().deleteTeam(QStringLiteral("t-alpha"))), 0);
        rig->service.routeJson("POST", QStringLiteral("/api/v1/channels/:c/join"), QJsonObject());
        QCOMPARE(await(repository().joinChannel(QStringLiteral("ch-open"))), (ChannelJoin{false, false}));
        // Only a real boolean sets a flag, so the number 1 for alreadyMember reads as false while
        // heldInLobby is taken as true.
        rig->service.routeJson("POST", QStringLiteral("/api/v1/channels/:c/join"),
            QJsonObject{{QStringLiteral("heldInLobby"), true}, {QStringLiteral("alreadyMember"), 1}});
        QCOMPARE(await(repository().joinChannel(QStringLiteral("ch-open"))), (ChannelJoin{false, true}));
        // A created channel keeps what was asked when the answer leaves it out.
        rig->service.routeJson("POST", QStringLiteral("/api/v1/channels"), QJsonObject{{QStringLiteral("id"), 77}});
        // The answer holds nothing but a numeric id, which becomes the text "77". Name and layout
        // come from the arguments of the call.
        const Channel bare = await(repository().createChannel(QStringLiteral("t-alpha"), ChannelLayout::threads,
            QStringLiteral("Asked"), ChannelPrivacy::standard, QString()));
        QCOMPARE(bare.id, QStringLiteral("77"));
        QCOMPARE(bare.name, QStringLiteral("Asked"));
        QCOMPARE(bare.layout, ChannelLayout::threads);
    }

    // Identifiers travel as one segment each; an empty one is refused before anything is sent.
    void identifiersInPaths()
    {
        // The slashes are part of the identifier here. If they were sent as they are, the path
        // would run into the members of t-alpha instead of naming one unknown team.
        QCOMPARE(awaitFailure<ApiFailure>(
                     repository().removeMember(QStringLiteral("t-alpha/members/u-bo"), QStringLiteral("x")))
                     ->kind(),
            ApiFailureKind::notFound);
        // Checked on the raw path, where an encoded slash can still be told from a separator.
        const Request sent = rig->service.requests().last();
        QVERIFY2(sent.rawPath.contains("t-alpha%2Fmembers%2Fu-bo"), sent.rawPath.constData());
        QVERIFY(rig->teams->teams[QStringLiteral("t-alpha")].member(QStringLiteral("u-bo")));

        // Each call below has one empty identifier. Those that can fail do so, the three with an
        // optional answer give it empty, and the unchanged count at the end proves that none of
        // them reached the service.
        const int before = requestCount();
        QCOMPARE(awaitFailure<ApiFailure>(repository().removeMember(QString(), QStringLiteral("u-bo")))->kind(),
            ApiFailureKind::notFound);
        QCOMPARE(awaitFailure<ApiFailure>(repository().removeMember(QStringLiteral("t-alpha"), QString()))->kind(),
            ApiFailureKind::notFound);
        QCOMPARE(awaitFailure<ApiFailure>(repository().addMember(QString(), QStringLiteral("u-cy")))->kind(),
            ApiFailureKind::notFound);
        QCOMPARE(awaitFailure<ApiFailure>(repository().createChannel(QString(), ChannelLayout::posts,
                                              QStringLiteral("X"), ChannelPrivacy::standard, QString()))
                     ->kind(),
            ApiFailureKind::notFound);
        QVERIFY(awaitFailure<ApiFailure>(repository().setChannelNotifications(QString(), ChannelNotifications::none)));
        QVERIFY(awaitFailure<ApiFailure>(repository().setConversationFavorite(QString(), true)));
        QVERIFY(!await(repository().updateTeam(QString(), QStringLiteral("X"), std::nullopt)));
        QVERIFY(!await(repository().deleteTeam(QString())));
        QVERIFY(!await(repository().joinChannel(QString())));
        QCOMPARE(requestCount(), before);
    }
};

// The test class has Q_OBJECT inside a source file, so the moc output has to be included after it,
// as the next line does.
VESK_TEST_MAIN(TestTeamsRepository)
#include "tst_teams_repository.moc"

// The teams state holder over the stand-in: loading, navigation and view settings, every team and
// channel operation with its reload or optimistic change, posts and reactions with answers that
// come late or out of order, failures and write blocks, and the same without any service. Every
// list model goes through QAbstractItemModelTester all along.
#include "../app/container_rig.h"
#include "app/di/app_dependencies.h"
#include "await.h"
#include "core/api/api_failure.h"
#include "core/auth/session.h"
#include "features/teams/application/teams_cubit.h"
#include "features/teams/data/teams_services.h"
#include "teams_rig.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::bodyOf;
using vesk::test::TeamsRig;

namespace {

// Keeps list order and duplicates, so one comparison checks the number, the order and the content
// of the messages together.
QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &message : messages)
        out.append(message.text);
    return out;
}

// The ids come out in list order, so a comparison also fails when the right teams stand in the
// wrong order.
QStringList teamIds(const QList<Team> &teams)
{
    QStringList ids;
    for (const Team &team : teams)
        ids.append(team.id);
    return ids;
}

// A pinned entry is a team that carries the pinned channel as its first channel, and it is written
// as "t-alpha/ch-news". value(0) answers a default channel for an empty list, so an entry without
// channels shows up as a failed comparison instead of an access out of range.
QStringList pinnedIds(const TeamsState &state)
{
    QStringList ids;
    for (const Team &entry : state.pinnedChannelsTeams)
        ids.append(entry.id + QLatin1Char('/') + entry.channels.value(0).id);
    return ids;
}

// The pointer leads into the list of the state passed in, so use it before the next change of that
// state. An unknown id gives null, and most callers dereference without asking: they rely on the
// team being there at that point of the test.
const Team *teamIn(const TeamsState &state, const QString &id)
{
    for (const Team &team : state.teams) {
        if (team.id == id)
            return &team;
    }
    return nullptr;
}

// Only the id is filled in; the second field stays empty, as the member calls here are told apart
// by id alone.
Person person(const QString &id)
{
    return Person{id, {}};
}

// An empty list means either no such message or a message without reactions. A test that expects
// an empty list therefore has to know by other means that the message is there.
QList<Reaction> reactionsOf(const TeamsState &state, const QString &messageId)
{
    for (const ChatMessage &message : state.sideChatMessages) {
        if (message.id == messageId)
            return message.reactions;
    }
    return {};
}

} // namespace

// Each test function starts from its own service and its own client for Ada, made in init(), and
// then builds the holder it needs with open() or openLocal(). Tests change the service's records
// directly, script single answers or hold them back, and compare the holder's state with what the
// service recorded.
class TestTeamsCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<TeamsRig> rig;
    // The holder gets raw pointers to this member's repository and teams service, so the member
    // has to outlive the holder.
    test::TeamsMember ada;
    // Empty until a test calls open() or openLocal(); state() dereferences it without a check.
    std::unique_ptr<TeamsCubit> cubit;
    // Each tester watches a model that belongs to the holder, so the testers have to go before the
    // holder does.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Called once for each new holder and before any load, so that the first fill of the models is
    // checked as well. In QtTest mode a broken model rule is reported as a failure of the running
    // test.
    void watchModels()
    {
        const QList<QAbstractItemModel *> models{cubit->teamModel(), cubit->pinnedModel(), cubit->postModel()};
        for (QAbstractItemModel *model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // Ada's holder over the service, on `channel`, loaded.
    void open(const std::optional<QString> &channel = QStringLiteral("ch-general"), bool load = true)
    {
        // The person handed over is marked as the member herself; the sending test later expects
        // that mark on the author of her pending messages.
        Person me{QStringLiteral("u-ada"), QStringLiteral("Ada Test")};
        me.isMe = true;
        cubit = std::make_unique<TeamsCubit>(channel, ada.chat->repository.get(), me, ada.teams.get(), false);
        watchModels();
        // Without the load a test can script answers or look at the state before the first request
        // goes out.
        if (load)
            await(cubit->load());
    }

    // A holder without any service.
    void openLocal()
    {
        // Both service pointers are null and there is no member, which is the case in which
        // isRemote() answers false.
        cubit = std::make_unique<TeamsCubit>(std::nullopt, nullptr, std::nullopt, nullptr, true);
        watchModels();
    }

    // Asks the current holder each time, so successive calls follow its changes. A test that needs
    // an earlier state has to copy it, as openTeam() does.
    const TeamsState &state() const { return cubit->state(); }

    // Ada's client has had every answer and the holder has taken it in.
    bool nothingInFlight() const { return ada.chat->client->rawClient().requestsInFlight() == 0; }

    // Writes straight into the service's channel as the given author, past Ada's client and the
    // holder. The holder sees the message only once it reads that channel. The returned id is the
    // one the service gave the message.
    QString post(const QString &channel, const QString &author, const QString &text)
    {
        return rig->chat->post(rig->channel(channel), author, text).id;
    }

private slots:
    // Qt Test runs this before each test function and before each data row, so no test sees
    // another's teams, messages or scripted answers.
    void init()
    {
        rig = std::make_unique<TeamsRig>();
        ada = rig->teamsMember(QStringLiteral("u-ada"), 2s);
        // One post in each of two channels, with different texts, so that a test can tell from the
        // texts alone which channel's messages are on screen.
        post(QStringLiteral("ch-general"), QStringLiteral("u-bo"), QStringLiteral("welcome"));
        post(QStringLiteral("ch-news"), QStringLiteral("u-bo"), QStringLiteral("news one"));
    }

    // Runs after a failed test too, so it has to cope with a test that stopped halfway or never
    // made a holder.
    void cleanup()
    {
        // The order follows who points at whom: the testers watch the holder's models, the holder
        // uses Ada's repository, and Ada's client talks to the service in the rig. Another order
        // would leave one of them with a dangling pointer.
        testers.clear();
        cubit.reset();
        test::retire(ada);
        rig.reset();
    }

    void loadsTeamsPinsAndMessages()
    {
        // Pins are read from the favorite mark of the member's own channel membership, so the mark
        // has to be set before the holder loads.
        rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->favorite = true;
        open();
        QVERIFY(!state().loading);
        QCOMPARE(teamIds(state().teams), (QStringList{QStringLiteral("t-alpha"), QStringLiteral("t-beta")}));
        QCOMPARE(pinnedIds(state()), QStringList{QStringLiteral("t-alpha/ch-news")});
        QCOMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("welcome")});
        QCOMPARE(cubit->teamModel()->rowCount(), 2);
        QCOMPARE(cubit->pinnedModel()->rowCount(), 1);
        QCOMPARE(cubit->postModel()->rowCount(), 1);
        const QModelIndex alpha = cubit->teamModel()->index(0);
        QCOMPARE(alpha.data(TeamListModel::ChannelsRole).toList().size(), 3);
        QCOMPARE(alpha.data(TeamListModel::TeamRoleRole).toInt(), int(TeamRole::owner));
        QVERIFY(cubit->isRemote());
        QCOMPARE(cubit->myUserId(), QStringLiteral("u-ada"));
        // selection() pairs the selected channel with its team, channel first. It can be
        // dereferenced here because ch-general belongs to a team that has been loaded; without a
        // selected channel it is empty.
        QCOMPARE(state().selection()->second.id, QStringLiteral("t-alpha"));
        QVERIFY(!cubit->failureMessage());
        QCOMPARE(cubit->writeBlock(), std::nullopt);

        // Loaded messages are not read again; a reload of the teams keeps them.
        const qsizetype reads = rig->sent("GET", QStringLiteral("/channels/:c/messages")).size();
        await(cubit->load());
        QCOMPARE(rig->sent("GET", QStringLiteral("/channels/:c/messages")).size(), reads);
    }

    // The failure revision rises when a failure arrives and also when one is cleared. From a start
    // of r the test sees r+1 for the failure with a message, r+2 for the one without, r+3 when a
    // good load clears it, and still r+3 after a second good load.
    void loadingFlagAndFailures()
    {
        open(std::nullopt, false);
        QSignalSpy changes(cubit.get(), &CubitBase::stateChanged);
        // The delay leaves time to see the loading flag between the request and its answer. The
        // empty list is used up by this one load; the next load gets the service's real two teams.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"), {Reply::json(QJsonArray()).after(100ms)});
        // The call is kept instead of awaited, as the flag has to be set already when load()
        // returns.
        auto loading = cubit->load();
        QVERIFY(state().loading);
        await(std::move(loading));
        QVERIFY(!state().loading);

        await(cubit->load());
        QCOMPARE(state().teams.size(), 2);
        // Taken while no failure is shown, so the sums below count from a clean start.
        const int revision = state().failureRevision;
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"),
            {Reply::failure(500, QStringLiteral("down"), QStringLiteral("Teams are resting"))});
        changes.clear();
        auto failing = cubit->load();
        // Teams are on screen: no loading state.
        QVERIFY(!state().loading);
        await(std::move(failing));
        // A failed reload leaves the teams already on screen as they were.
        QCOMPARE(state().teams.size(), 2);
        QCOMPARE(cubit->failureMessage(), QStringLiteral("Teams are resting"));
        QCOMPARE(state().failureRevision, revision + 1);
        // A failure without a message counts, and shows no message.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"), {Reply::failure(500)});
        await(cubit->load());
        QCOMPARE(state().failureRevision, revision + 2);
        // Whether something failed and whether there is a text to show are separate questions:
        // here failed() is true while the message is empty. Code that looks only at the message
        // would miss this failure.
        QVERIFY(cubit->failed());
        QCOMPARE(cubit->failureMessage(), std::nullopt);
        await(cubit->load());
        // Clearing the failure counts as a change of its own, so the revision moves although
        // nothing new went wrong.
        QCOMPARE(state().failureRevision, revision + 3);
        QVERIFY(!cubit->failed());
        // Nothing to clear: nothing changes.
        await(cubit->load());
        QCOMPARE(state().failureRevision, revision + 3);
    }

    // One long walk in which every step builds on the state the earlier ones left: hidden
    // channels, filters and the selection carry over, so moving a step changes the numbers
    // expected after it.
    void navigation()
    {
        // Posted before the holder loads, so that Beta's channel already counts as unread for the
        // filter further down.
        post(QStringLiteral("ch-beta"), QStringLiteral("u-cy"), QStringLiteral("beta news"));
        open(QStringLiteral("ch-general"));
        cubit->selectTab(2);
        cubit->selectChannel(QStringLiteral("ch-general"));
        // Selecting the channel that is already selected changes nothing: tab 2 stays and the
        // messages are not dropped.
        QCOMPARE(state().selectedTabIndex, 2);
        QCOMPARE(state().sideChatMessages.size(), 1);

        // Another channel: the tab and the messages go at once, the new ones follow.
        cubit->selectChannel(QStringLiteral("ch-news"));
        // Checked without running the event loop in between, so the old channel's messages cannot
        // show under the new channel even for a moment.
        QCOMPARE(state().selectedTabIndex, 0);
        QVERIFY(state().sideChatMessages.isEmpty());
        // The read started by selectChannel() is not awaited here, so the test polls until the
        // messages arrive.
        QTRY_COMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("news one")});

        // A collapsed team opens on its first visible channel.
        cubit->toggleCollapsed(QStringLiteral("t-beta"));
        QVERIFY(state().isCollapsed(QStringLiteral("t-beta")));
        // The answer is the id of the channel that was opened, and an empty optional when there
        // was nothing to open.
        QCOMPARE(cubit->openTeam(QStringLiteral("t-beta")), QStringLiteral("ch-beta"));
        QVERIFY(!state().isCollapsed(QStringLiteral("t-beta")));
        QCOMPARE(state().selectedChannelId, QStringLiteral("ch-beta"));
        QCOMPARE(cubit->openTeam(QStringLiteral("t-nowhere")), std::nullopt);

        // The unread filter: Beta and Alpha's general and news channels have unread messages.
        cubit->setUnreadOnly(true);
        QCOMPARE(teamIds(state().visibleTeams()), (QStringList{QStringLiteral("t-alpha"), QStringLiteral("t-beta")}));
        // Alpha has three channels and two of them are unread. Both have been opened above and
        // still count, so showing a channel does not clear its unread mark in this state.
        QCOMPARE(state().visibleChannelsOf(*teamIn(state(), QStringLiteral("t-alpha"))).size(), 2);
        cubit->toggleChannelHidden(QStringLiteral("ch-general"));
        cubit->toggleChannelHidden(QStringLiteral("ch-news"));
        // Alpha's two unread channels are now hidden and the third one is read, so nothing of
        // Alpha passes the filter and the whole team drops out, in the state and in the model.
        QCOMPARE(teamIds(state().visibleTeams()), QStringList{QStringLiteral("t-beta")});
        QCOMPARE(cubit->teamModel()->rowCount(), 1);
        // A team with no visible channel cannot be opened, and the attempt leaves the selection on
        // Beta's channel.
        QCOMPARE(cubit->openTeam(QStringLiteral("t-alpha")), std::nullopt);
        QCOMPARE(state().selectedChannelId, QStringLiteral("ch-beta"));
        cubit->setShowHidden(true);
        // Showing hidden channels brings back the two hidden ones, but the unread filter still
        // holds the third back: two of three.
        QCOMPARE(state().visibleChannelsOf(*teamIn(state(), QStringLiteral("t-alpha"))).size(), 2);
        cubit->setUnreadOnly(false);
        cubit->setShowHidden(false);
        // With the filter off and hidden channels out of sight again, three channels less the two
        // hidden ones leave one.
        QCOMPARE(state().visibleChannelsOf(*teamIn(state(), QStringLiteral("t-alpha"))).size(), 1);
        cubit->toggleChannelHidden(QStringLiteral("ch-general"));
        cubit->toggleChannelHidden(QStringLiteral("ch-news"));
        // Hiding is a toggle, so the second call on the same channels shows them again and all
        // three are back.
        QCOMPARE(state().visibleChannelsOf(*teamIn(state(), QStringLiteral("t-alpha"))).size(), 3);
        // A team without channels stays under the filter.
        TeamRecord &empty
            = rig->teams->addTeam(QStringLiteral("t-empty"), QStringLiteral("Empty"), {QStringLiteral("u-ada")});
        Q_UNUSED(empty);
        // The team was added at the service only; the holder learns of it with this reload.
        await(cubit->load());
        cubit->setUnreadOnly(true);
        QVERIFY(teamIds(state().visibleTeams()).contains(QStringLiteral("t-empty")));

        const int revision = state().failureRevision;
        cubit->toggleSideChat();
        QVERIFY(state().sideChatOpen);
        cubit->setSideChatOpen(true);
        // Opening and closing the side chat is a view setting and leaves the failure revision
        // alone, also when it is set to the value it already has.
        QCOMPARE(state().failureRevision, revision);
        QVERIFY(state().tabsOf(QStringLiteral("ch-beta")).isEmpty());
        QVERIFY(state().selectedChannelTabs().isEmpty());
        cubit->selectChannel(std::nullopt);
        // Selecting no channel is allowed and leaves no selection at all, so callers of
        // selection() have to expect an empty one.
        QVERIFY(!state().selection());
    }

    // Qt Test pairs this table with openTeam() by the _data suffix. An empty opened column stands
    // for the empty optional, that is, for a team that cannot be opened.
    void openTeam_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("opened");
        const QStringList none;
        const QString beta = QStringLiteral("t-beta"), alpha = QStringLiteral("t-alpha");
        const QString betaTalk = QStringLiteral("ch-beta");
        QTest::newRow("plain") << false << false << none << beta << betaTalk;
        QTest::newRow("collapsed opens") << true << false << none << beta << betaTalk;
        // Beta has a single channel, so hiding it leaves nothing to open even without the unread
        // filter.
        QTest::newRow("only channel hidden") << false << false << QStringList{betaTalk} << beta << QString();
        QTest::newRow("unread filter, unread channel") << false << true << none << beta << betaTalk;
        // Alpha's two unread channels are hidden and its third is read, so the filter leaves
        // nothing. The team is collapsed as well, which shows that an attempt without result does
        // not expand it.
        QTest::newRow("unread filter, all read")
            << true << true << QStringList{QStringLiteral("ch-general"), QStringLiteral("ch-news")} << alpha
            << QString();
        QTest::newRow("unknown team") << false << false << none << QStringLiteral("t-none") << QString();
    }

    // Opening a team selects its first visible channel and expands it; with nothing visible it
    // changes nothing.
    void openTeam()
    {
        QFETCH(bool, collapsed);
        QFETCH(bool, unreadOnly);
        QFETCH(QStringList, hidden);
        QFETCH(QString, team);
        QFETCH(QString, opened);
        // Makes Beta's channel unread for the rows with the filter, and gives the text that proves
        // in the end that its messages were read.
        post(QStringLiteral("ch-beta"), QStringLiteral("u-cy"), QStringLiteral("beta news"));
        // Starts in Alpha, so that opening Beta is a real change of channel.
        open(QStringLiteral("ch-news"));
        if (collapsed)
            cubit->toggleCollapsed(team);
        cubit->setUnreadOnly(unreadOnly);
        for (const QString &channel : hidden)
            cubit->toggleChannelHidden(channel);
        // Away from tab 0 on purpose: a successful opening has to reset the tab, and a failed one
        // has to leave it at 1.
        cubit->selectTab(1);
        // This has to be a copy. A reference would follow the holder, and the comparison below
        // would compare the state with itself.
        const TeamsState before = state();
        const std::optional<QString> answer = cubit->openTeam(team);
        if (opened.isEmpty()) {
            QCOMPARE(answer, std::nullopt);
            // Comparing the whole state covers the selection, the tab, the collapsed teams and the
            // messages in one go.
            QCOMPARE(state(), before);
            return;
        }
        QCOMPARE(answer, opened);
        QCOMPARE(state().selectedChannelId, opened);
        QCOMPARE(state().selectedTabIndex, 0);
        QVERIFY(!state().isCollapsed(team));
        QTRY_COMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("beta news")});
    }

    // A is asked first and answers last: its answer is dropped.
    void staleMessagesAreDropped()
    {
        // Opened without a channel, so that no message read happens yet and the scripted answer
        // below is left for ch-general.
        open(std::nullopt);
        // The first message read takes this answer. That is the one for ch-general, which then
        // fails after 300 ms, while the read for ch-news gets the service's normal answer at once.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/messages"),
            {Reply::failure(500, QStringLiteral("x"), QStringLiteral("late failure")).after(300ms)});
        cubit->selectChannel(QStringLiteral("ch-general"));
        cubit->selectChannel(QStringLiteral("ch-news"));
        QTRY_COMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("news one")});
        bool due = false;
        connect(&rig->service, &StandInService::answerDue, this,
            [&](const QString &path, bool) { due = due || path.contains(QLatin1String("ch-general")); });
        // The check for no failure means something only after the late answer has gone out and the
        // client has taken it in. Without the two waits it would pass simply because the answer
        // was still on its way.
        QTRY_VERIFY(due);
        QTRY_VERIFY(nothingInFlight());
        QVERIFY(!cubit->failed());

        // A failed load of the selected channel is shown, and the next load reads it again.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/messages"), {Reply::failure(503)});
        cubit->selectChannel(QStringLiteral("ch-general"));
        QTRY_VERIFY(cubit->failed());
        await(cubit->load());
        QCOMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("welcome")});
        // The good read also clears the failure that the bad one had shown.
        QVERIFY(!cubit->failed());
    }

    // Whether a read-only channel blocks the member depends on the channel's own mark and on her
    // role in it, and the role is read from the members of the channel after it is selected.
    void readOnlyChannel()
    {
        rig->channel(QStringLiteral("ch-news")).readOnly = true;
        open(QStringLiteral("ch-general"));
        QCOMPARE(cubit->writeBlock(), std::nullopt);
        // Ada owns the channel: read-only is not for her.
        const qsizetype roleReads = rig->sent("GET", QStringLiteral("/channels/:c/members")).size();
        cubit->selectChannel(QStringLiteral("ch-news"));
        // First wait for the role request to go out, then for its answer. Checking earlier would
        // find no block merely because the role was not known yet.
        QTRY_VERIFY(rig->sent("GET", QStringLiteral("/channels/:c/members")).size() > roleReads);
        QTRY_VERIFY(nothingInFlight());
        QCOMPARE(cubit->writeBlock(), std::nullopt);
        // The same mark on a channel that Ada does not own blocks her.
        rig->channel(QStringLiteral("ch-beta")).readOnly = true;
        cubit->selectChannel(QStringLiteral("ch-beta"));
        QTRY_COMPARE(cubit->writeBlock(), ChatWriteBlock::ReadOnly);
        // The same block as a plain number, equal to the enum's value.
        QCOMPARE(cubit->writeBlockValue(), int(ChatWriteBlock::ReadOnly));
        const int revision = state().failureRevision;
        cubit->selectChannel(QStringLiteral("ch-general"));
        QCOMPARE(cubit->writeBlock(), std::nullopt);
        // A block that goes away moves the failure revision by one, just as a cleared failure
        // does, although no request failed here.
        QCOMPARE(state().failureRevision, revision + 1);
    }

    // Without any service: local teams and channels with local identifiers.
    void localTeamsAndChannels()
    {
        openLocal();
        QVERIFY(!cubit->isRemote());
        await(cubit->load());
        QVERIFY(state().teams.isEmpty());
        // Names are trimmed first, so one made of spaces counts as empty. It makes no team and
        // uses up no number: the next team is team-1.
        QCOMPARE(await(cubit->createTeam(QStringLiteral("   "))), std::nullopt);
        QCOMPARE(await(cubit->createTeam(QStringLiteral(" One "))), QStringLiteral("team-1"));
        QCOMPARE(await(cubit->createTeam(QStringLiteral("Two"))), QStringLiteral("team-2"));
        // New teams go to the front of the list, so the later one comes first.
        QCOMPARE(teamIds(state().teams), (QStringList{QStringLiteral("team-2"), QStringLiteral("team-1")}));
        // A reference into the holder's state, good for the checks right below only; adding a
        // channel changes the teams it points into.
        const Team &one = *teamIn(state(), QStringLiteral("team-1"));
        QCOMPARE(one.name, QStringLiteral("One"));
        QCOMPARE(one.channels.size(), 1);
        QCOMPARE(one.channels.first().id, QStringLiteral("team-1-general"));
        QCOMPARE(one.channels.first().name, QStringLiteral("General"));

        QCOMPARE(await(cubit->addChannel(QStringLiteral("team-1"), QStringLiteral(" About "), ChannelLayout::threads,
                     QStringLiteral("Private"), ChannelPrivacy::privateChannel, true)),
            QStringLiteral("team-1-c1"));
        // The number in a local channel id runs on over all teams. The second channel made is c2,
        // although it is the first one added to team-2.
        QCOMPARE(await(cubit->addChannel(QStringLiteral("team-2"), QString(), ChannelLayout::posts,
                     QStringLiteral("Shared"), ChannelPrivacy::shared, true)),
            QStringLiteral("team-2-c2"));
        // A channel needs a team that the holder knows; an unknown one is refused and nothing is
        // made.
        QCOMPARE(await(cubit->addChannel(QStringLiteral("team-9"), QString(), ChannelLayout::posts, QStringLiteral("X"),
                     ChannelPrivacy::standard, false)),
            std::nullopt);
        const Channel priv = *cubit->channel(QStringLiteral("team-1-c1"));
        QCOMPARE(priv.privacy, ChannelPrivacy::privateChannel);
        // A channel made without the service records its kind in privacy alone and leaves
        // isPrivate unset. In channelOperations(), with the service, isPrivate is set.
        QVERIFY(!priv.isPrivate);
        // The last argument was true for this channel too, but it only counts for the shared kind,
        // as the next channel shows.
        QVERIFY(!priv.sharedWithTeam);
        QCOMPARE(priv.topic, QStringLiteral("About"));
        QCOMPARE(priv.layout, ChannelLayout::threads);
        QVERIFY(cubit->channel(QStringLiteral("team-2-c2"))->sharedWithTeam);

        // What needs the service does nothing without it.
        QVERIFY(!await(cubit->renameTeam(QStringLiteral("team-1"), QStringLiteral("Uno"))));
        QVERIFY(!await(cubit->archiveTeam(QStringLiteral("team-1"))));
        QCOMPARE(await(cubit->deleteTeam(QStringLiteral("team-1"))), std::nullopt);
        QCOMPARE(await(cubit->addMembers(QStringLiteral("team-1"), {person(QStringLiteral("u-bo"))})), 0);
        QVERIFY(!await(cubit->removeMember(QStringLiteral("team-1"), QStringLiteral("u-bo"))));
        QVERIFY(!await(cubit->joinChannel(QStringLiteral("team-1-c1"))));
        QVERIFY(await(cubit->joinableChannels()).isEmpty());

        // Pins and notification modes stay local.
        await(cubit->togglePinnedChannel(QStringLiteral("team-1-general")));
        await(cubit->togglePinnedChannel(QStringLiteral("team-1-c1")));
        // Each pinned channel has an entry of its own, so a team with two pins appears twice, each
        // time with a different first channel.
        QCOMPARE(pinnedIds(state()),
            (QStringList{QStringLiteral("team-1/team-1-general"), QStringLiteral("team-1/team-1-c1")}));
        await(cubit->setChannelNotifications(QStringLiteral("team-1-c1"), ChannelNotifications::none));
        QCOMPARE(cubit->notificationsOf(QStringLiteral("team-1-c1")), ChannelNotifications::none);
        // A channel that is not known reads as notifying for everything; there is no separate
        // answer for "not found".
        QCOMPARE(cubit->notificationsOf(QStringLiteral("nowhere")), ChannelNotifications::all);

        // Leaving a team takes its pinned channels with it.
        QVERIFY(await(cubit->leaveTeam(QStringLiteral("team-1"))));
        QCOMPARE(teamIds(state().teams), QStringList{QStringLiteral("team-2")});
        QVERIFY(state().pinnedChannelsTeams.isEmpty());
        QCOMPARE(cubit->pinnedModel()->rowCount(), 0);
        // The team is gone after the first call, so leaving it again has nothing to do and answers
        // false.
        QVERIFY(!await(cubit->leaveTeam(QStringLiteral("team-1"))));
    }

    void localPostsAndReactions()
    {
        openLocal();
        await(cubit->sendSideChatMessage(QStringLiteral("  ")));
        QVERIFY(state().sideChatMessages.isEmpty());
        await(cubit->sendSideChatMessage(QStringLiteral(" hello ")));
        await(cubit->sendSideChatMessage(QStringLiteral("again")));
        // Local messages are numbered in the order they are sent. The blank message above was
        // dropped before it took a number.
        QCOMPARE(state().sideChatMessages.at(0).id, QStringLiteral("local-1"));
        QCOMPARE(state().sideChatMessages.at(1).id, QStringLiteral("local-2"));
        const ChatMessage first = state().sideChatMessages.first();
        QCOMPARE(first.text, QStringLiteral("hello"));
        QCOMPARE(first.author.id, QStringLiteral("me"));
        QVERIFY(first.author.isMe);
        // With no service to wait for, a message is sent at once and never passes through the
        // pending state.
        QCOMPARE(first.delivery, MessageDelivery::sent);
        // The label holds the current time, so only its form can be checked: "3/7, 9:05 AM" fits,
        // with no leading zeros needed except in the minutes.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2}, \\d{1,2}:\\d{2} (AM|PM)$"))
                    .match(first.timeLabel)
                    .hasMatch());
        await(cubit->replyToPost(first, QStringLiteral("  ")));
        QCOMPARE(state().sideChatMessages.size(), 2);
        await(cubit->replyToPost(first, QStringLiteral("re")));
        // The reply is added at the end like any other message and keeps the id of the post it
        // answers. It also takes the next number of the same count, local-3.
        QCOMPARE(state().sideChatMessages.last().replyTo->messageId, QStringLiteral("local-1"));
        QCOMPARE(state().sideChatMessages.last().id, QStringLiteral("local-3"));
        // Without the service a toggle only adds: three calls give counts of 1, 2 and 3, and the
        // reaction is never marked as the member's own. With the service a second toggle takes the
        // reaction off, as reactions() shows.
        for (int count = 1; count <= 3; ++count) {
            await(cubit->toggleReaction(QStringLiteral("local-1"), QStringLiteral("👍")));
            QCOMPARE(reactionsOf(state(), QStringLiteral("local-1")),
                (QList<Reaction>{{QStringLiteral("👍"), count, false}}));
        }
        // There is no message to change; the call only has to come back.
        await(cubit->toggleReaction(QStringLiteral("nowhere"), QStringLiteral("👍")));
    }

    // Team changes through the service, each followed by its reload or its own update.
    void teamOperations()
    {
        open();
        QCOMPARE(await(cubit->createTeam(QStringLiteral("  "))), std::nullopt);
        const std::optional<QString> created = await(cubit->createTeam(QStringLiteral("  Delta ")));
        QVERIFY(created);
        // As without a service, a new team goes to the front of the list.
        QCOMPARE(state().teams.first().id, *created);
        QCOMPARE(state().teams.first().name, QStringLiteral("Delta"));
        QCOMPARE(bodyOf(rig->sent("POST", QStringLiteral("/teams")).last()).value(QStringLiteral("name")),
            QStringLiteral("Delta"));

        // The name shown is the one the service answered.
        rig->service.script("PATCH", QStringLiteral("/api/v1/teams/:t"),
            {Reply::json(
                QJsonObject{{QStringLiteral("id"), *created}, {QStringLiteral("name"), QStringLiteral("Delta (2)")}})});
        // The scripted name differs from the trimmed one that is sent. With the same name in both
        // places the check could not tell which of them is shown.
        QVERIFY(await(cubit->renameTeam(*created, QStringLiteral(" Delta two "))));
        QCOMPARE(bodyOf(rig->sent("PATCH", QStringLiteral("/teams/:t")).last()).value(QStringLiteral("name")),
            QStringLiteral("Delta two"));
        QCOMPARE(teamIn(state(), *created)->name, QStringLiteral("Delta (2)"));
        QVERIFY(!await(cubit->renameTeam(*created, QStringLiteral(" "))));
        // Ada is no owner of Beta: refused, nothing shown.
        QVERIFY(!await(cubit->renameTeam(QStringLiteral("t-beta"), QStringLiteral("Mine"))));
        // A refused rename answers false and sets no failure, so the caller has only the result to
        // go by. A refused removal of a member, further down, does set one.
        QVERIFY(!cubit->failed());

        QVERIFY(await(cubit->archiveTeam(*created)));
        QVERIFY(teamIn(state(), *created)->archived);
        QVERIFY(!await(cubit->archiveTeam(QStringLiteral("t-beta"))));

        // Three people, the second unknown: two added, one reload, the failure shown.
        const qsizetype reloads = rig->sent("GET", QStringLiteral("/me/vesk/teams")).size();
        // Makes u-eve known to the service, so that she can be added. u-ghost is left out on
        // purpose and is the one who fails.
        rig->chat->people.insert(QStringLiteral("u-eve"),
            ChatPerson{QStringLiteral("u-eve"), QStringLiteral("Eve"), QStringLiteral("Test"), {}});
        const int added = await(cubit->addMembers(QStringLiteral("t-alpha"),
            {person(QStringLiteral("u-cy")), person(QStringLiteral("u-ghost")), person(QStringLiteral("u-eve"))}));
        // The failure in the middle does not stop the run: the third person is still added, and
        // the result counts only those who were.
        QCOMPARE(added, 2);
        QCOMPARE(rig->sent("GET", QStringLiteral("/me/vesk/teams")).size(), reloads + 1);
        QVERIFY(cubit->failed());
        // Alpha had two members and two were added, so the reload brings four.
        QCOMPARE(teamIn(state(), QStringLiteral("t-alpha"))->members.size(), 4);
        // With nobody to add the answer is zero.
        QCOMPARE(await(cubit->addMembers(QStringLiteral("t-alpha"), {})), 0);

        // Removing someone already gone counts as done, and reloads.
        QVERIFY(await(cubit->removeMember(QStringLiteral("t-alpha"), QStringLiteral("u-eve"))));
        QVERIFY(await(cubit->removeMember(QStringLiteral("t-alpha"), QStringLiteral("u-eve"))));
        QVERIFY(!teamIn(state(), QStringLiteral("t-alpha"))->members.contains(QStringLiteral("u-eve")));
        QVERIFY(!await(cubit->removeMember(QStringLiteral("t-alpha"), QString())));
        // Other refusals are shown.
        QVERIFY(!await(cubit->removeMember(QStringLiteral("t-beta"), QStringLiteral("u-cy"))));
        QVERIFY(cubit->failed());

        // The answer is an optional number, 1 for this team. Ask whether there is a value to learn
        // if the deletion went through; the number itself is not a yes or no.
        const std::optional<int> detached = await(cubit->deleteTeam(*created));
        QCOMPARE(detached, 1);
        QVERIFY(!teamIn(state(), *created));
        // Ada is no owner of Beta, so the service refuses and the answer stays empty.
        QCOMPARE(await(cubit->deleteTeam(QStringLiteral("t-beta"))), std::nullopt);
    }

    // Leaving through the service drops the team and its pinned channels, even when the reload
    // that follows fails.
    void leavingATeam()
    {
        // One pin in each team, so that leaving Beta can be seen to take Beta's pin and to leave
        // Alpha's.
        rig->channel(QStringLiteral("ch-beta")).member(QStringLiteral("u-ada"))->favorite = true;
        rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->favorite = true;
        open();
        // Beta's channel was marked first above, yet Alpha's pin comes first: the entries do not
        // follow the order in which the marks were set here.
        QCOMPARE(
            pinnedIds(state()), (QStringList{QStringLiteral("t-alpha/ch-news"), QStringLiteral("t-beta/ch-beta")}));
        // Scripted after the first load, so that the failure hits the reload that follows the
        // leaving.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"), {Reply::failure(500)});
        QVERIFY(await(cubit->leaveTeam(QStringLiteral("t-beta"))));
        // The member is really gone at the service, not only from the holder's list.
        QVERIFY(!rig->teams->teams[QStringLiteral("t-beta")].member(QStringLiteral("u-ada")));
        QCOMPARE(teamIds(state().teams), QStringList{QStringLiteral("t-alpha")});
        QCOMPARE(pinnedIds(state()), QStringList{QStringLiteral("t-alpha/ch-news")});
        QCOMPARE(cubit->pinnedModel()->rowCount(), 1);
    }

    void channelOperations()
    {
        open();
        QCOMPARE(await(cubit->addChannel(QStringLiteral("t-alpha"), QString(), ChannelLayout::posts,
                     QStringLiteral(" "), ChannelPrivacy::standard, false)),
            std::nullopt);
        // Counted before the call, so that an unchanged count proves that a team the holder does
        // not know is refused without any request.
        const qsizetype creations = rig->sent("POST", QStringLiteral("/channels")).size();
        QCOMPARE(await(cubit->addChannel(QStringLiteral("t-other"), QString(), ChannelLayout::posts,
                     QStringLiteral("X"), ChannelPrivacy::standard, false)),
            std::nullopt);
        QCOMPARE(rig->sent("POST", QStringLiteral("/channels")).size(), creations);

        const std::optional<QString> standard
            = await(cubit->addChannel(QStringLiteral("t-alpha"), QStringLiteral(" Topic "), ChannelLayout::threads,
                QStringLiteral(" Plans "), ChannelPrivacy::standard, true));
        // A copy, as the channels added below change the list it comes from.
        const Channel made = *cubit->channel(*standard);
        QCOMPARE(made.name, QStringLiteral("Plans"));
        QCOMPARE(made.topic, QStringLiteral("Topic"));
        // The last argument was true, but a standard channel does not take it over.
        QVERIFY(!made.sharedWithTeam);
        // New channels go to the end of their team, while new teams go to the front of the list.
        QCOMPARE(teamIn(state(), QStringLiteral("t-alpha"))->channels.last().id, *standard);
        const std::optional<QString> priv = await(cubit->addChannel(QStringLiteral("t-alpha"), QString(),
            ChannelLayout::posts, QStringLiteral("Quiet"), ChannelPrivacy::privateChannel, false));
        QVERIFY(cubit->channel(*priv)->isPrivate);
        const std::optional<QString> shared = await(cubit->addChannel(QStringLiteral("t-alpha"), QString(),
            ChannelLayout::posts, QStringLiteral("Open"), ChannelPrivacy::shared, true));
        QVERIFY(cubit->channel(*shared)->sharedWithTeam);
        // The request does not carry sharedWithTeam, so the mark on the channel comes from the
        // holder's own side. A channel built from the request alone would lack it.
        QVERIFY(
            !bodyOf(rig->sent("POST", QStringLiteral("/channels")).last()).contains(QStringLiteral("sharedWithTeam")));
        // Refused by the service: shown.
        rig->teams->teams[QStringLiteral("t-alpha")].archived = true;
        // The team was archived at the service only. The holder has not reloaded and still takes
        // it for active, so the request goes out and the refusal comes from the service.
        QCOMPARE(await(cubit->addChannel(QStringLiteral("t-alpha"), QString(), ChannelLayout::posts,
                     QStringLiteral("Late"), ChannelPrivacy::standard, false)),
            std::nullopt);
        QVERIFY(cubit->failed());

        // Joining: a listed channel is joined and the snapshot read again; a lobby holds without one.
        QCOMPARE(await(cubit->joinableChannels()).size(), 1);
        const qsizetype reloads = rig->sent("GET", QStringLiteral("/me/vesk/teams")).size();
        rig->teams->admin[QStringLiteral("ch-open")].lobby = 1;
        // With the lobby on, the answer is still true but there is no reload. True therefore means
        // that the request was accepted, not that the channel is now among the member's own.
        QVERIFY(await(cubit->joinChannel(QStringLiteral("ch-open"))));
        QCOMPARE(rig->sent("GET", QStringLiteral("/me/vesk/teams")).size(), reloads);
        rig->teams->admin[QStringLiteral("ch-open")].lobby = 0;
        QVERIFY(await(cubit->joinChannel(QStringLiteral("ch-open"))));
        QCOMPARE(rig->sent("GET", QStringLiteral("/me/vesk/teams")).size(), reloads + 1);
        QVERIFY(!await(cubit->joinChannel(QStringLiteral("nowhere"))));
    }

    void pinsAndNotifications()
    {
        open();
        // A pin shows at once and reaches the service.
        await(cubit->togglePinnedChannel(QStringLiteral("ch-news")));
        QVERIFY(state().isChannelPinned(QStringLiteral("ch-news")));
        QVERIFY(rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->favorite);
        // A channel of no team: no entry, the request still goes.
        await(cubit->togglePinnedChannel(QStringLiteral("ch-open")));
        // Pins are shown per team, so a channel outside the loaded teams has no place to appear.
        QVERIFY(!state().isChannelPinned(QStringLiteral("ch-open")));
        // The holder knows of no pin on this channel, so the toggle asks for true.
        QCOMPARE(bodyOf(rig->sent("PATCH", QStringLiteral("/channels/:c/members/me")).last()),
            (QJsonObject{{QStringLiteral("favorite"), true}}));

        // Refused: undone and shown.
        int revision = state().failureRevision;
        rig->service.script("PATCH", QStringLiteral("/api/v1/channels/:c/members/me"), {Reply::failure(500)});
        // The channel was pinned above, so this toggle takes the pin off at first; the refusal
        // puts it back.
        await(cubit->togglePinnedChannel(QStringLiteral("ch-news")));
        QVERIFY(state().isChannelPinned(QStringLiteral("ch-news")));
        QCOMPARE(state().failureRevision, revision + 1);

        // Refused late, after a second toggle that went through: the second stays.
        rig->service.script(
            "PATCH", QStringLiteral("/api/v1/channels/:c/members/me"), {Reply::failure(500).after(300ms)});
        // Kept on its way while the second toggle runs. The first pins the channel and is refused
        // after 300 ms; the second unpins it and is accepted at once.
        auto first = cubit->togglePinnedChannel(QStringLiteral("ch-general"));
        QVERIFY(state().isChannelPinned(QStringLiteral("ch-general")));
        await(cubit->togglePinnedChannel(QStringLiteral("ch-general")));
        QVERIFY(!state().isChannelPinned(QStringLiteral("ch-general")));
        // Read again here, so that only what the late refusal does is measured.
        revision = state().failureRevision;
        await(std::move(first));
        // An undo that simply toggled once more would pin the channel at this point. The late
        // refusal is shown, but it must not touch a newer choice.
        QVERIFY(!state().isChannelPinned(QStringLiteral("ch-general")));
        QVERIFY(state().failureRevision > revision);

        // Notification modes follow the same rule.
        const qsizetype patches = rig->sent("PATCH", QStringLiteral("/channels/:c/members/me")).size();
        await(cubit->setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::all));
        await(cubit->setChannelNotifications(QStringLiteral("nowhere"), ChannelNotifications::none));
        // The first call sets the mode the channel already has and the second names an unknown
        // channel. Neither is worth a request.
        QCOMPARE(rig->sent("PATCH", QStringLiteral("/channels/:c/members/me")).size(), patches);
        await(cubit->setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::mentions));
        QCOMPARE(cubit->notificationsOf(QStringLiteral("ch-news")), ChannelNotifications::mentions);
        QCOMPARE(rig->channel(QStringLiteral("ch-news")).member(QStringLiteral("u-ada"))->notificationMode,
            QStringLiteral("MENTIONS"));
        rig->service.script("PATCH", QStringLiteral("/api/v1/channels/:c/members/me"), {Reply::failure(500)});
        await(cubit->setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::none));
        // The refused change falls back to the mode that was set before it, mentions, and not to
        // the default.
        QCOMPARE(cubit->notificationsOf(QStringLiteral("ch-news")), ChannelNotifications::mentions);
        rig->service.script(
            "PATCH", QStringLiteral("/api/v1/channels/:c/members/me"), {Reply::failure(500).after(300ms)});
        // When this one is refused, the mode before it was mentions, but the member has chosen all
        // since then. Ending on all shows that the late undo did not win.
        auto late = cubit->setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::none);
        await(cubit->setChannelNotifications(QStringLiteral("ch-news"), ChannelNotifications::all));
        await(std::move(late));
        QCOMPARE(cubit->notificationsOf(QStringLiteral("ch-news")), ChannelNotifications::all);
    }

    void sending()
    {
        open();
        QSignalSpy changes(cubit.get(), &CubitBase::stateChanged);
        await(cubit->sendSideChatMessage(QStringLiteral("   ")));
        // A blank text is dropped before anything is shown, so the state does not change even
        // briefly.
        QCOMPARE(changes.size(), 0);

        // Two sends on their way at once, answered late: each replaces its own copy in place.
        rig->chat->sendInterceptor
            = [](const Request &, const std::function<Reply()> &send) { return send().after(150ms); };
        auto one = cubit->sendSideChatMessage(QStringLiteral("one"));
        auto two = cubit->sendSideChatMessage(QStringLiteral(" two "));
        // Both copies are on screen, trimmed and in order, before the service has answered either
        // of them.
        QCOMPARE(texts(state().sideChatMessages),
            (QStringList{QStringLiteral("welcome"), QStringLiteral("one"), QStringLiteral("two")}));
        const QString pendingId = state().sideChatMessages.at(1).id;
        // Pending messages carry an id made by the holder. It has to differ between messages,
        // since an answer finds the copy it replaces by it.
        QVERIFY(pendingId.startsWith(QLatin1String("teams-")));
        QVERIFY(pendingId != state().sideChatMessages.at(2).id);
        QCOMPARE(state().sideChatMessages.at(1).delivery, MessageDelivery::pending);
        QVERIFY(state().sideChatMessages.at(1).author.isMe);
        // Awaited in the opposite order to the sending; the list must keep the order of sending
        // all the same.
        await(std::move(two));
        await(std::move(one));
        QCOMPARE(texts(state().sideChatMessages),
            (QStringList{QStringLiteral("welcome"), QStringLiteral("one"), QStringLiteral("two")}));
        for (const ChatMessage &message : state().sideChatMessages)
            QCOMPARE(message.delivery, MessageDelivery::sent);
        // The pending id is also sent to the service as the client id. Index 1, because the
        // welcome post takes index 0.
        QCOMPARE(rig->clientIdsAt(QStringLiteral("ch-general")).at(1), pendingId);
        QCOMPARE(cubit->postModel()->rowCount(), 3);

        // A reply carries its quote.
        rig->chat->sendInterceptor = nullptr;
        await(cubit->replyToPost(state().sideChatMessages.first(), QStringLiteral("agreed")));
        QVERIFY(!rig->channel(QStringLiteral("ch-general")).messages.last().replyToId.isEmpty());

        // Muted: the message fails and the composer is blocked, without a failure banner.
        rig->channel(QStringLiteral("ch-general")).member(QStringLiteral("u-ada"))->modMutedUntil
            = QDateTime::currentDateTimeUtc().addSecs(600);
        // The mute runs for ten minutes from now, far longer than the test, so it cannot end by
        // itself in between.
        await(cubit->sendSideChatMessage(QStringLiteral("muted")));
        QCOMPARE(state().sideChatMessages.last().delivery, MessageDelivery::failed);
        QCOMPARE(cubit->writeBlock(), ChatWriteBlock::Muted);
        QVERIFY(!cubit->failed());
        // Any other refusal is shown.
        rig->service.script("POST", QStringLiteral("/api/v1/channels/:c/messages"),
            {Reply::failure(500, QStringLiteral("x"), QStringLiteral("Could not send"))});
        await(cubit->sendSideChatMessage(QStringLiteral("broken")));
        QCOMPARE(cubit->failureMessage(), QStringLiteral("Could not send"));

        // An answer that comes after a change of channel finds nothing to replace.
        rig->channel(QStringLiteral("ch-general")).member(QStringLiteral("u-ada"))->modMutedUntil = QDateTime();
        // send() puts the message into the service's channel right away and only the answer waits
        // 200 ms, which leaves time to change the channel in between.
        rig->chat->sendInterceptor
            = [](const Request &, const std::function<Reply()> &send) { return send().after(200ms); };
        auto away = cubit->sendSideChatMessage(QStringLiteral("away"));
        cubit->selectChannel(QStringLiteral("ch-news"));
        await(std::move(away));
        // The message sent to the other channel must not turn up here once its answer arrives.
        QTRY_COMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("news one")});

        // No selected channel: nothing is sent.
        cubit->selectChannel(std::nullopt);
        // Counted just before the call, so that an equal count afterwards proves that no request
        // went out.
        const qsizetype sends = rig->sent("POST", QStringLiteral("/channels/:c/messages")).size();
        await(cubit->sendSideChatMessage(QStringLiteral("nowhere")));
        QCOMPARE(rig->sent("POST", QStringLiteral("/channels/:c/messages")).size(), sends);
    }

    // The reactions a message already has show when its channel opens, the member's own marked:
    // toggling that one takes it off at the service instead of adding it again. A failed read
    // of the reactions still shows the messages.
    void loadedReactions()
    {
        const QString id = post(QStringLiteral("ch-news"), QStringLiteral("u-bo"), QStringLiteral("react here"));
        ChatMessageRecord *message = rig->channel(QStringLiteral("ch-news")).message(id);
        message->reactions = {ChatReaction{QStringLiteral("👍"), {QStringLiteral("u-bo"), QStringLiteral("u-cy")}},
            ChatReaction{QStringLiteral("🎉"), {QStringLiteral("u-ada")}}};
        open(QStringLiteral("ch-news"));
        // The service keeps the user ids for each emoji, and the holder shows their number and
        // whether Ada is among them. Two other members give 2 and false; Ada alone gives 1 and
        // true.
        QCOMPARE(reactionsOf(state(), id),
            (QList<Reaction>{{QStringLiteral("👍"), 2, false}, {QStringLiteral("🎉"), 1, true}}));

        await(cubit->toggleReaction(id, QStringLiteral("🎉")));
        QVERIFY(!cubit->failed());
        QCOMPARE(reactionsOf(state(), id), (QList<Reaction>{{QStringLiteral("👍"), 2, false}}));
        // The mark of the member's own reaction decides between taking off and adding. If it were
        // lost on loading, this toggle would send a POST instead.
        QCOMPARE(rig->sent("DELETE", QStringLiteral("/messages/:m/reactions/:emoji")).size(), 1);
        QVERIFY(rig->sent("POST", QStringLiteral("/messages/:m/reactions")).isEmpty());

        // ch-general has not been read yet in this test, so selecting it asks for its messages and
        // for its reactions, and only the second read fails.
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/reactions"), {Reply::failure(500)});
        cubit->selectChannel(QStringLiteral("ch-general"));
        QTRY_COMPARE(texts(state().sideChatMessages), QStringList{QStringLiteral("welcome")});
        QVERIFY(!cubit->failed());
    }

    // Messages without reactions at the service start without any, and follow the member's
    // toggles.
    void reactions()
    {
        open();
        const QString id = state().sideChatMessages.first().id;
        // Points at the service's own record, so the checks below see what reached the service
        // without another request.
        ChatMessageRecord *message = rig->channel(QStringLiteral("ch-general")).message(id);
        await(cubit->toggleReaction(id, QStringLiteral("🎉")));
        await(cubit->toggleReaction(id, QStringLiteral("👀")));
        QCOMPARE(reactionsOf(state(), id),
            (QList<Reaction>{{QStringLiteral("🎉"), 1, true}, {QStringLiteral("👀"), 1, true}}));
        QCOMPARE(message->reactions.size(), 2);
        QCOMPARE(message->reactions.first().userIds, QStringList{QStringLiteral("u-ada")});
        // Mine alone: gone, here and at the service.
        await(cubit->toggleReaction(id, QStringLiteral("👀")));
        QCOMPARE(reactionsOf(state(), id), (QList<Reaction>{{QStringLiteral("🎉"), 1, true}}));
        // Accepts both ways in which the service may keep it: the entry removed, or left behind
        // without any user.
        QVERIFY(std::none_of(message->reactions.cbegin(), message->reactions.cend(),
            [](const ChatReaction &r) { return r.emoji == QStringLiteral("👀") && !r.userIds.isEmpty(); }));

        // Refused: back to what it was, and shown.
        int revision = state().failureRevision;
        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/reactions"), {Reply::failure(500)});
        await(cubit->toggleReaction(id, QStringLiteral("👍")));
        QCOMPARE(reactionsOf(state(), id), (QList<Reaction>{{QStringLiteral("🎉"), 1, true}}));
        QCOMPARE(state().failureRevision, revision + 1);

        // A refusal that comes after another emoji's toggle went through undoes only its own.
        rig->service.script(
            "DELETE", QStringLiteral("/api/v1/messages/:m/reactions/:emoji"), {Reply::failure(500).after(300ms)});
        // Taking the reaction off shows at once and leaves the message with none, while the
        // refusal is still 300 ms away.
        auto refused = cubit->toggleReaction(id, QStringLiteral("🎉"));
        QVERIFY(reactionsOf(state(), id).isEmpty());
        await(cubit->toggleReaction(id, QStringLiteral("❤️")));
        QCOMPARE(reactionsOf(state(), id), (QList<Reaction>{{QStringLiteral("❤️"), 1, true}}));
        revision = state().failureRevision;
        await(std::move(refused));
        // Only the refused reaction comes back, at the front where it was, and the one added in
        // the meantime stays. Restoring the whole earlier list would have lost the newer one.
        QCOMPARE(reactionsOf(state(), id),
            (QList<Reaction>{{QStringLiteral("🎉"), 1, true}, {QStringLiteral("❤️"), 1, true}}));
        QCOMPARE(state().failureRevision, revision + 1);
        // The model shows the same.
        QCOMPARE(cubit->postModel()->index(0).data(MessageListModel::ReactionsRole).toList().size(), 2);

        const qsizetype requests = rig->service.requests().size();
        await(cubit->toggleReaction(QStringLiteral("nowhere"), QStringLiteral("👍")));
        // An unknown message is noticed before anything is sent.
        QCOMPARE(rig->service.requests().size(), requests);
    }

    void closedHolderStaysQuiet()
    {
        open();
        // The delay keeps the load open until after close(). The empty list is chosen so that an
        // answer taken in by mistake would show as zero teams.
        rig->service.script("GET", QStringLiteral("/api/v1/me/vesk/teams"), {Reply::json(QJsonArray()).after(200ms)});
        auto loading = cubit->load();
        auto creating = cubit->createTeam(QStringLiteral("Late"));
        // Made after both calls have begun, so that their own first changes are not counted. From
        // here on none is allowed.
        QSignalSpy changes(cubit.get(), &CubitBase::stateChanged);
        cubit->close();
        await(std::move(loading));
        // Calls still on their way when the holder closes do come to an end. The creation then
        // answers as if no team had been made, so callers are not left waiting.
        QCOMPARE(await(std::move(creating)), std::nullopt);
        QCOMPARE(changes.size(), 0);
        // The two teams from before are still there, so the empty answer was dropped.
        QCOMPARE(state().teams.size(), 2);
    }

    // The container makes the repositories once and the holder for the member signed in.
    void madeByTheContainer()
    {
        // Uses a service of its own rather than the one from init(), because the container builds
        // its own client and signs in by itself.
        test::ContainerRig containers;
        ChatEndpoints chat(containers.service, *containers.identity);
        chat.people.insert(QStringLiteral("u-ada"), ChatPerson{QStringLiteral("u-ada"), QStringLiteral("Ada"), {}, {}});
        TeamsEndpoints teams(containers.service, *containers.identity, chat);
        TeamRecord &team = teams.addTeam(QStringLiteral("t-1"), QStringLiteral("One"), {QStringLiteral("u-ada")});
        teams.addTeamChannel(team, QStringLiteral("c-1"), QStringLiteral("PUBLIC"), QStringLiteral("General"));
        // A team that Ada does not belong to: seeing only one team below proves that the request
        // was made in her name.
        teams.addTeam(QStringLiteral("t-2"), QStringLiteral("Not hers"), {QStringLiteral("u-bo")});
        std::unique_ptr<AppDependencies> container = containers.container();
        // The session is opened before the repositories and the holder are asked for, since both
        // work for the member signed in.
        container->session().open(containers.identity->newAccessToken(QStringLiteral("u-ada")));
        // Its repository asks as the member signed in: Ada sees her team only.
        const QList<Team> seen = await(container->teamsServices().teamsRepository().fetchTeams());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().id, QStringLiteral("t-1"));
        // The container hands back a plain pointer, and the test takes ownership of it here.
        std::unique_ptr<TeamsCubit> made(container->createTeamsCubit(QStringLiteral("c-1"), true, nullptr));
        QVERIFY(made->isRemote());
        QCOMPARE(made->myUserId(), QStringLiteral("u-ada"));
        QVERIFY(made->state().sideChatOpen);
        await(made->load());
        QCOMPARE(made->state().teams.size(), 1);
        QCOMPARE(made->state().selection()->first.name, QStringLiteral("General"));
        // The holder uses what the container keeps, so it goes before the container is settled and
        // destroyed.
        made.reset();
        containers.settle(*container);
    }
};

VESK_TEST_MAIN(TestTeamsCubit)
#include "tst_teams_cubit.moc"

// The teams screens' rules that hold without a window: the rail's rows for a state, the side
// chat's runs, and what the page's presentation object gives the screens.
#include "await.h"
#include "features/chat/data/message_list_model.h"
#include "features/teams/application/teams_cubit.h"
#include "features/teams/presentation/side_chat_runs_model.h"
#include "features/teams/presentation/teams_rail_model.h"
#include "features/teams/presentation/teams_screen_actions.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace vesk;
using vesk::test::await;

namespace {

Channel channel(const QString &id, bool unread = false)
{
    Channel out;
    out.id = id;
    out.name = id.toUpper();
    out.hasUnread = unread;
    return out;
}

Team team(const QString &id, QList<Channel> channels)
{
    return Team{id, id.toUpper(), std::move(channels)};
}

// Two teams: "a" with "a1" (unread) and "a2"; "b" with "b1"; "a2" is pinned; "e" has no channel.
TeamsState sampleState()
{
    TeamsState state;
    state.teams = {team(QStringLiteral("a"), {channel(QStringLiteral("a1"), true), channel(QStringLiteral("a2"))}),
        team(QStringLiteral("b"), {channel(QStringLiteral("b1"))}), team(QStringLiteral("e"), {})};
    state.pinnedChannelsTeams = {pinnedEntry(state.teams.at(0), state.teams.at(0).channels.at(1))};
    return state;
}

// The rows as short words: "P" and "Y" the sections (lower case when collapsed), "pin:<id>*"
// (selected), "team:<id>", "ch:<id>", "all:<team>", each prefixed by "+" when a 12-pixel gap
// comes before it.
QString shape(const QList<TeamsRailRow> &rows)
{
    QStringList words;
    for (const TeamsRailRow &row : rows) {
        QString word;
        switch (row.kind) {
        case TeamsRailRow::PinnedSection: word = row.expanded ? QStringLiteral("P") : QStringLiteral("p"); break;
        case TeamsRailRow::TeamsSection: word = row.expanded ? QStringLiteral("Y") : QStringLiteral("y"); break;
        case TeamsRailRow::Pinned: word = QStringLiteral("pin:") + row.channelId; break;
        case TeamsRailRow::TeamEntry: word = QStringLiteral("team:") + row.teamId; break;
        case TeamsRailRow::ChannelEntry: word = QStringLiteral("ch:") + row.channelId; break;
        case TeamsRailRow::SeeAll: word = QStringLiteral("all:") + row.teamId; break;
        }
        if (row.selected)
            word += QLatin1Char('*');
        if (row.gapBefore)
            word.prepend(QLatin1Char('+'));
        words.append(word);
    }
    return words.join(QLatin1Char(' '));
}

ChatMessage message(const QString &id, const QString &author, int reactions = 0)
{
    ChatMessage out;
    out.id = id;
    out.author.id = author;
    out.text = id;
    for (int i = 0; i < reactions; ++i)
        out.reactions.append(Reaction{QStringLiteral("👍"), 1, false});
    return out;
}

} // namespace

class TestTeamsScreenRules : public QObject {
    Q_OBJECT

private slots:
    void railRows_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("collapsed");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<bool>("noPins");
        QTest::addColumn<QString>("expected");

        const QString p = TeamsState::kPinnedSection, y = TeamsState::kTeamsSection;
        QTest::newRow("everything") << "" << QStringList() << QStringList() << false << false << false
                                    << "P pin:a2 +Y team:a ch:a1 ch:a2 all:a +team:b ch:b1 all:b +team:e";
        // A pinned channel of a listed team is listed twice, and both rows are selected.
        QTest::newRow("pinned and selected") << "a2" << QStringList() << QStringList() << false << false << false
                                             << "P pin:a2* +Y team:a ch:a1 ch:a2* all:a +team:b ch:b1 all:b +team:e";
        QTest::newRow("no pins: the header alone") << "" << QStringList() << QStringList() << false << false << true
                                                   << "P +Y team:a ch:a1 ch:a2 all:a +team:b ch:b1 all:b +team:e";
        QTest::newRow("both sections collapsed")
            << "a2" << QStringList{p, y} << QStringList() << false << false << false << "p +y";
        // Collapsing a team keeps the selection; the pinned row still shows it.
        QTest::newRow("collapsed team") << "a2" << QStringList{QStringLiteral("a")} << QStringList() << false << false
                                        << false << "P pin:a2* +Y team:a +team:b ch:b1 all:b +team:e";
        // A team whose channels are all hidden keeps its row and "See all channels"; a hidden
        // selected channel shows selected only where it is pinned.
        QTest::newRow("hidden") << "a2" << QStringList() << QStringList{QStringLiteral("a1"), QStringLiteral("a2")}
                                << false << false << false << "P pin:a2* +Y team:a all:a +team:b ch:b1 all:b +team:e";
        QTest::newRow("hidden shown") << "" << QStringList() << QStringList{QStringLiteral("a1")} << false << true
                                      << false << "P pin:a2 +Y team:a ch:a1 ch:a2 all:a +team:b ch:b1 all:b +team:e";
        // Unread only: teams with an unread channel and teams without any channel stay; the
        // pinned section does not filter.
        QTest::newRow("unread only") << "a2" << QStringList() << QStringList() << true << false << false
                                     << "P pin:a2* +Y team:a ch:a1 all:a +team:e";
    }

    void railRows()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, collapsed);
        QFETCH(QStringList, hidden);
        QFETCH(bool, unreadOnly);
        QFETCH(bool, showHidden);
        QFETCH(bool, noPins);
        QFETCH(QString, expected);
        TeamsState state = sampleState();
        if (!selected.isEmpty())
            state.selectedChannelId = selected;
        state.collapsedIds = QSet<QString>(collapsed.cbegin(), collapsed.cend());
        state.hiddenChannelIds = QSet<QString>(hidden.cbegin(), hidden.cend());
        state.unreadOnly = unreadOnly;
        state.showHidden = showHidden;
        if (noPins)
            state.pinnedChannelsTeams.clear();
        QCOMPARE(shape(TeamsRailModel::rowsOf(state)), expected);
    }

    // Unread-only with no unread channel: the teams without channels alone, with nothing under them.
    void railUnreadOnlyWithoutUnread()
    {
        TeamsState state = sampleState();
        state.teams[0].channels[0].hasUnread = false;
        state.unreadOnly = true;
        QCOMPARE(shape(TeamsRailModel::rowsOf(state)), QStringLiteral("P pin:a2 +Y team:e"));
    }

    // The rail follows the holder through row-level changes, under the model tester.
    void railFollowsTheHolder()
    {
        TeamsCubit cubit(std::nullopt, nullptr, std::nullopt, nullptr, false);
        TeamsRailModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCubit(&cubit);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.selectedRow(), -1);
        await(cubit.createTeam(QStringLiteral("Local")));
        QVERIFY(model.rowCount() > 2);
        cubit.selectChannel(cubit.state().teams.constFirst().channels.constFirst().id);
        QVERIFY(model.selectedRow() > 0);
        cubit.toggleCollapsed(TeamsState::kTeamsSection);
        QCOMPARE(model.rowCount(), 2);
    }

    // A message continues a run when the one before it has the same author and no reaction.
    void runs_data()
    {
        QTest::addColumn<QString>("authors"); // one letter per message; "!" after it: it has a reaction
        QTest::addColumn<QString>("grouped"); // "1" continues the run, "0" starts one
        QTest::newRow("one author") << "bbb"
                                    << "011";
        QTest::newRow("a reaction ends the run") << "bb!b"
                                                 << "010";
        QTest::newRow("authors take turns") << "bab"
                                            << "000";
        QTest::newRow("mine after someone else's") << "bbm"
                                                   << "010";
        QTest::newRow("reaction on the last") << "mmm!"
                                              << "011";
    }

    void runs()
    {
        QFETCH(QString, authors);
        QFETCH(QString, grouped);
        QList<ChatMessage> messages;
        for (qsizetype i = 0; i < authors.size(); ++i) {
            if (authors.at(i) == QLatin1Char('!'))
                continue;
            const bool reacted = i + 1 < authors.size() && authors.at(i + 1) == QLatin1Char('!');
            messages.append(message(QString::number(i), QString(authors.at(i)), reacted ? 1 : 0));
        }
        MessageListModel list;
        list.show(messages);
        SideChatRunsModel runs;
        runs.setMessages(&list);
        QString shown;
        for (int row = 0; row < runs.rowCount(); ++row)
            shown += runs.index(row, 0).data(SideChatRunsModel::GroupedRole).toBool() ? QLatin1Char('1')
                                                                                      : QLatin1Char('0');
        QCOMPARE(shown, grouped);
    }

    // A reaction given to a message, or a message added after it, tells the next row its run
    // changed.
    void runsFollowChanges()
    {
        MessageListModel list;
        const QList<ChatMessage> three{message(QStringLiteral("1"), QStringLiteral("b")),
            message(QStringLiteral("2"), QStringLiteral("b")), message(QStringLiteral("3"), QStringLiteral("b"))};
        list.show(three);
        SideChatRunsModel runs;
        QAbstractItemModelTester tester(&runs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        runs.setMessages(&list);
        QVERIFY(runs.roleNames().value(SideChatRunsModel::GroupedRole) == "grouped");
        QSignalSpy changed(&runs, &QAbstractItemModel::dataChanged);
        QList<ChatMessage> reacted = three;
        reacted[1].reactions.append(Reaction{QStringLiteral("🎉"), 1, true});
        list.show(reacted);
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toModelIndex().row() == 2
                && args.at(2).value<QList<int>>().contains(SideChatRunsModel::GroupedRole);
        }));
        QVERIFY(!runs.grouped(2));
        QVERIFY(runs.grouped(1));
        changed.clear();
        list.show(three.mid(0, 2) + QList<ChatMessage>{message(QStringLiteral("4"), QStringLiteral("c")), three.at(2)});
        QVERIFY(!runs.grouped(3));
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(),
            [](const QList<QVariant> &args) { return args.at(0).toModelIndex().row() == 3; }));
    }

    // The tab lists in both languages and layouts, and the tab shown for an index.
    void tabs()
    {
        TeamsScreenActions actions;
        QCOMPARE(actions.channelTabs(false, false, {}), (QStringList{"Posts", "Files", "Notes"}));
        QCOMPARE(actions.channelTabs(true, true, {QStringLiteral("Wiki")}),
            (QStringList{"Publications", "Fichiers", "Notes", "Conversation", "Wiki"}));
        // The phone's Chat (3) on a desktop window of three tabs shows Posts.
        QCOMPARE(actions.shownTab(3, 3), 0);
        QCOMPARE(actions.shownTab(3, 4), 3);
        QCOMPARE(actions.shownTab(-1, 3), 0);
        QCOMPARE(actions.postText(QStringLiteral("  \n hello\n\nworld \n ")), QStringLiteral("hello\n\nworld"));
        QCOMPARE(actions.postText(QStringLiteral(" \n\t ")), QString());
    }
};

VESK_TEST_MAIN(TestTeamsScreenRules)
#include "tst_teams_screen_rules.moc"

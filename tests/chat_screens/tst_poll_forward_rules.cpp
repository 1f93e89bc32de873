/*
 * Checks the poll and forward rules as plain function calls and one list model, without building a
 * dialog. Three of the tests are table-driven: a slot ending in _data declares typed columns and
 * fills named rows, and Qt Test then runs the slot of the same name once for each row, fetching
 * the values by column name. The last test has no table, because it follows one model through
 * successive calls of apply, where each step depends on the rows left by the one before.
 */
#include "features/chat/application/chat_cubit.h"
#include "features/chat/presentation/dialogs/forward_dialog_state.h"
#include "features/chat/presentation/dialogs/polls_dialog_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>

using namespace vesk;

namespace {

// "a b" as a list of words.
QStringList words(const char *text)
{
    // Skipping empty parts makes words("") an empty list instead of a list holding one empty
    // string, so the tables can use it for "no votes" and "no matches".
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The rules of the polls and forward dialogs that need no screen: what a click on a poll option
// sends, which conversations a typed text suggests, what the forward dialog says, and the poll
// list's model.
class TestPollForwardRules : public QObject {
    Q_OBJECT

private slots:
    // Values are streamed in the order of the addColumn calls, and each column name must match a
    // QFETCH variable in choiceAfterClick. The expected choice is the whole new set of votes, not
    // just the clicked option: with votes "a c" and a click on "a", it is "c".
    void choiceAfterClick_data()
    {
        QTest::addColumn<bool>("multiChoice");
        QTest::addColumn<QStringList>("myVotes");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("choice");
        QTest::newRow("first vote") << false << words("") << "a" << words("a");
        QTest::newRow("single choice replaced") << false << words("a") << "b" << words("b");
        QTest::newRow("single choice withdrawn") << false << words("a") << "a" << words("");
        // The list comparison is sensitive to order. The new vote goes after the earlier one,
        // giving "b a", although option a comes before b in the poll.
        QTest::newRow("multiple choice added at the end") << true << words("b") << "a" << words("b a");
        QTest::newRow("multiple choice keeps the other") << true << words("a c") << "a" << words("c");
    }
    void choiceAfterClick()
    {
        QFETCH(bool, multiChoice);
        QFETCH(QStringList, myVotes);
        QFETCH(QString, clicked);
        QFETCH(QStringList, choice);
        Poll poll;
        poll.id = QStringLiteral("p");
        poll.multiChoice = multiChoice;
        poll.myVotes = myVotes;
        poll.options = {{QStringLiteral("a"), QStringLiteral("A"), 0}, {QStringLiteral("b"), QStringLiteral("B"), 0},
            {QStringLiteral("c"), QStringLiteral("C"), 0}};
        QCOMPARE(pollChoiceAfterClick(poll, clicked), choice);
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // A query of spaces counts as empty and keeps all four candidates, in their given order.
        QTest::newRow("empty: every one") << "  " << words("1 2 3 4");
        // The query is trimmed and matched without regard to case, anywhere in the title: "team"
        // is at the end of "Design Team" and at the start of "TEAM sync".
        QTest::newRow("case and spaces") << " team " << words("1 2");
        QTest::newRow("accents are not folded") << "equipe" << words("");
        QTest::newRow("accented query") << "Équipe" << words("3");
        QTest::newRow("nothing") << "zzz" << words("");
    }
    void suggestions()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<std::pair<QString, QString>> candidates{{QStringLiteral("1"), QStringLiteral("Design Team")},
            {QStringLiteral("2"), QStringLiteral("TEAM sync")}, {QStringLiteral("3"), QStringLiteral("Équipe")},
            {QStringLiteral("4"), QStringLiteral("Bo")}};
        QCOMPARE(forwardSuggestions(candidates, query), ids);
    }

    void reportText_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("notYetSent");
        QTest::addColumn<int>("attempted");
        QTest::addColumn<int>("reached");
        QTest::addColumn<QString>("text");
        // The wording follows from the two counts: equal counts give the plain sentence, a smaller
        // but non-zero reached gives "1 of 3", and zero reached gives the failure text.
        QTest::newRow("all") << false << false << 2 << 2 << "Forwarded to 2 conversations.";
        QTest::newRow("one") << false << false << 1 << 1 << "Forwarded to 1 conversation.";
        QTest::newRow("some") << false << false << 3 << 1
                              << "Forwarded to 1 of 3 conversations; the others refused it.";
        QTest::newRow("none") << false << false << 2 << 0 << "The message couldn't be forwarded.";
        // Nothing was reached here either, yet the text differs from the "none" row: the
        // notYetSent flag takes precedence over the counts.
        QTest::newRow("not sent") << false << true << 0 << 0
                                  << "This message hasn't been sent yet, so it can't be forwarded.";
        QTest::newRow("fr all") << true << false << 2 << 2 << "Transféré dans 2 conversations.";
        QTest::newRow("fr some") << true << false << 2 << 1
                                 << "Transféré dans 1 des 2 conversations ; les autres l'ont refusé.";
        QTest::newRow("fr none") << true << false << 1 << 0 << "Le message n'a pas pu être transféré.";
    }
    void reportText()
    {
        QFETCH(bool, french);
        QFETCH(bool, notYetSent);
        QFETCH(int, attempted);
        QFETCH(int, reached);
        QFETCH(QString, text);
        ForwardReport report;
        report.notYetSent = notYetSent;
        report.attempted = attempted;
        report.reached = reached;
        QCOMPARE(forwardReportText(french, report), text);
    }

    void pollModel()
    {
        PollListModel model;
        // The tester listens to the model's signals and checks its consistency at each change, so
        // the apply calls below are also tested for correct insert, remove and change
        // notifications. In QtTest mode a violation is reported as a failure of this test. It is
        // declared after the model, so it is destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Poll first;
        first.id = QStringLiteral("p1");
        first.question = QStringLiteral("Where?");
        first.options
            = {{QStringLiteral("a"), QStringLiteral("Lake"), 2}, {QStringLiteral("b"), QStringLiteral("Loft"), 1}};
        first.myVotes = {QStringLiteral("b")};
        // The copy shares question and options with the first poll. Only the id and the cleared
        // votes set it apart, so the id is what tells the two rows apart.
        Poll second = first;
        second.id = QStringLiteral("p2");
        second.myVotes.clear();
        model.apply({first, second});
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex top = model.index(0, 0);
        // The total is summed over the options: 2 for "Lake" plus 1 for "Loft".
        QCOMPARE(model.data(top, PollListModel::TotalVotesRole).toInt(), 3);
        const QVariantList options = model.data(top, PollListModel::OptionsRole).toList();
        QCOMPARE(options.size(), 2);
        // The voted flag comes from myVotes, which holds just "b": option a reads false and option
        // b true.
        QCOMPARE(options.at(0).toMap().value(QStringLiteral("voted")).toBool(), false);
        QCOMPARE(options.at(1).toMap().value(QStringLiteral("voted")).toBool(), true);
        // A vote changes its row in place.
        first.options[0].voteCount = 3;
        first.myVotes = {QStringLiteral("a")};
        model.apply({first, second});
        // The total is now 3 + 1 = 4. It is read through the index taken before the second apply;
        // a plain QModelIndex doesn't follow moved rows, so this relies on p1 still being row 0.
        QCOMPARE(model.data(top, PollListModel::TotalVotesRole).toInt(), 4);
        model.apply({second});
        QCOMPARE(model.rowCount(), 1);
        // Dropping p1 shifts p2 up to row 0, so a new index is built here instead of reusing the
        // earlier one.
        QCOMPARE(model.data(model.index(0, 0), PollListModel::IdRole).toString(), QStringLiteral("p2"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that include its meta-object code would be undefined at link time.
VESK_TEST_MAIN(TestPollForwardRules)
#include "tst_poll_forward_rules.moc"

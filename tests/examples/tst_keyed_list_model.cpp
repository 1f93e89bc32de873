/*
 * Checks that applying a new list to the notes model touches only the rows that differ, without a
 * reset or layout change. Short text specs are parsed into notes, a first list is applied, signal
 * spies are attached, and then the second list is applied and its signals are counted.
 */
#include "notes_list_model.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace vesk::examples;

namespace {

// "a b* c=x": ids a, b (pinned) and c (text "x"); text defaults to the id.
QList<Note> notesFrom(const QString &spec)
{
    QList<Note> notes;
    for (QString token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Note note;
        // The star is read and cut off first, so "c=x*" gives id c, text x and pinned.
        note.pinned = token.endsWith(QLatin1Char('*'));
        if (note.pinned)
            token.chop(1);
        const qsizetype equals = token.indexOf(QLatin1Char('='));
        // Without an equals sign indexOf gives -1 and the whole token serves as both id and text;
        // "f=new" splits into f and new.
        note.id = equals < 0 ? token : token.left(equals);
        note.text = equals < 0 ? token : token.mid(equals + 1);
        notes.append(note);
    }
    return notes;
}

// Counts rows, not signals, because one signal may cover a run: arguments 1 and 2 are its first
// and last row, both included, so rows 0 to 1 count as 1 - 0 + 1 = 2.
int rowsIn(const QSignalSpy &spy)
{
    int rows = 0;
    for (const QList<QVariant> &call : spy)
        rows += call.at(2).toInt() - call.at(1).toInt() + 1;
    return rows;
}

} // namespace

class TestKeyedListModel : public QObject {
    Q_OBJECT

private slots:
    void appliesChangesRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");

        QTest::newRow("fill empty") << ""
                                    << "a b c" << 3 << 0 << 0 << 0;
        QTest::newRow("clear") << "a b c"
                               << "" << 0 << 3 << 0 << 0;
        QTest::newRow("same rows") << "a b c"
                                   << "a b c" << 0 << 0 << 0 << 0;
        QTest::newRow("prepend") << "a b c"
                                 << "x y a b c" << 2 << 0 << 0 << 0;
        QTest::newRow("append") << "a b c"
                                << "a b c x" << 1 << 0 << 0 << 0;
        QTest::newRow("interleave") << "a c e"
                                    << "a b c d e" << 2 << 0 << 0 << 0;
        QTest::newRow("remove middle") << "a b c d"
                                       << "a d" << 0 << 2 << 0 << 0;
        QTest::newRow("swap last two") << "a b c"
                                       << "a c b" << 0 << 0 << 1 << 0;
        // Three moves are enough, since one of the four rows can stay where it is while the others
        // move around it.
        QTest::newRow("reverse") << "a b c d"
                                 << "d c b a" << 0 << 0 << 3 << 0;
        QTest::newRow("edit one") << "a b c"
                                  << "a b=edited c" << 0 << 0 << 0 << 1;
        QTest::newRow("pin one") << "a b c"
                                 << "a b* c" << 0 << 0 << 0 << 1;
        // a, c and e go, x and y come; the remaining b d f becomes f b d with one move, and f
        // (text) and d (pin) change.
        QTest::newRow("everything at once") << "a b c d e f"
                                            << "x f=new b d* y" << 2 << 3 << 1 << 2;
        QTest::newRow("replace all") << "a b"
                                     << "x y z" << 3 << 2 << 0 << 0;
    }

    void appliesChangesRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(int, changed);

        NotesListModel model;
        // Watches the model for broken signals and indexes during both applies, which the final
        // comparison alone could miss.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(notesFrom(before));

        // The spies start after the first apply, so filling the model is not counted.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

        model.apply(notesFrom(after));

        QCOMPARE(model.rows(), notesFrom(after));
        QCOMPARE(rowsIn(inserts), inserted);
        QCOMPARE(rowsIn(removes), removed);
        // Moves and changes are compared by signal count, so the table expects each moved or
        // edited row to have a signal of its own.
        QCOMPARE(moves.count(), moved);
        QCOMPARE(changes.count(), changed);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(layouts.count(), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.data(model.index(row), NotesListModel::IdRole).toString(), model.rows().at(row).id);
        }
    }

    void reportsOnlyTheRolesThatChanged()
    {
        NotesListModel model;
        model.apply(notesFrom(QStringLiteral("a b")));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.apply(notesFrom(QStringLiteral("a b*")));

        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        // Only the pin differs between "b" and "b*", so the id and text roles must not be listed.
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{NotesListModel::PinnedRole});
    }

    void exposesRoleNamesForDelegates()
    {
        NotesListModel model;
        const auto names = model.roleNames();
        QCOMPARE(names.value(NotesListModel::IdRole), QByteArray("noteId"));
        QCOMPARE(names.value(NotesListModel::TextRole), QByteArray("noteText"));
        QCOMPARE(names.value(NotesListModel::PinnedRole), QByteArray("pinned"));
    }
};

VESK_TEST_MAIN(TestKeyedListModel)
#include "tst_keyed_list_model.moc"

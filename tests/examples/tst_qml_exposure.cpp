/*
 * Runs the example screen in a real window against a scope made in C++. A click on the screen
 * starts the load, the status text and the list are followed until the notes arrive, and then the
 * view goes away while the scope stays. The scope must be installed before the view loads its QML,
 * because create asserts that one is set.
 */
#include "example_scope.h"
#include "screenshot.h"
#include "test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

using namespace vesk::examples;

class TestQmlExposure : public QObject {
    Q_OBJECT

private slots:
    void screenBindsToStateAndForwardsActions()
    {
        ExampleScope scope(nullptr);
        scope.repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false},
            {QStringLiteral("2"), QStringLiteral("second"), true}};
        ExampleScope::install(&scope);

        {
            QQuickView view;
            vesk::test::failOnQmlWarnings(view.engine());
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/Examples/NotesView.qml")));
            QCOMPARE(view.status(), QQuickView::Ready);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));

            // The screen forwards the click; the state holder does the work.
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 100));
            auto *status = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("status"));
            QVERIFY(status);
            // loadNotes emits the loading state before its first wait, so the text is compared at
            // once; the rows need QTRY because they come later.
            QCOMPARE(status->property("text").toString(), QStringLiteral("Loading"));
            QTRY_COMPARE(scope.notes()->notes()->rowCount(), 2);
            QTRY_VERIFY(vesk::test::findItem(view.rootObject(), QStringLiteral("note-2")));
            QCOMPARE(vesk::test::findItem(view.rootObject(), QStringLiteral("note-2"))->property("text").toString(),
                QStringLiteral("* second"));
            QCOMPARE(status->property("text").toString(), QString());
            QVERIFY(!vesk::test::saveScreenshot(&view, QStringLiteral("example-notes-view")).isEmpty());
        }

        // The engine is gone; the singleton it borrowed is still ours and alive.
        QCOMPARE(scope.notes()->state().count(), 2);
        // The scope is a local, so the stored pointer is cleared before it dangles.
        ExampleScope::install(nullptr);
    }
};

VESK_TEST_MAIN(TestQmlExposure)
#include "tst_qml_exposure.moc"

/*
 * Drives a small QML window with simulated mouse input and checks what its title bar buttons do to
 * the window and how they look. Each test function gets a new engine and window from init() and
 * loses them in cleanup(), so a changed language or window state does not carry over. The ready
 * flag does carry over: the first function checks that the bar is inert and then sets the flag,
 * and the later ones need it set to have any effect. Window changes are polled, because the
 * platform applies them asynchronously.
 */
#include "core/desktop/desktop_window_ready.h"
#include "test_main.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace vesk;

namespace {

// The bar is 800 wide and 48 high with the controls against its right edge. Three buttons of 48
// take x from 656 to 800, which leaves the rest of the bar free for dragging and double clicks.
const QByteArray kTitleBar = R"(
import QtQuick
import Vesk.App

Window {
    width: 800
    height: 480
    visible: true

    WindowDragArea {
        objectName: "bar"
        width: parent.width
        height: 48

        WindowControls {
            objectName: "controls"
            anchors.right: parent.right
            french: false
        }
    }
}
)";

} // namespace

class TestWindowControls : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object, so it is valid only between init() and cleanup().
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const char *name) { return test::findItem(m_window->contentItem(), QString::fromLatin1(name)); }

    // Clicks the centre of a 48 by 48 button, mapped to window coordinates. A missing button fails
    // the test, but the check returns from this helper only, so the caller carries on.
    void click(const char *name)
    {
        QQuickItem *button = item(name);
        QVERIFY(button);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, button->mapToScene(QPointF(24, 24)).toPoint());
    }

    void doubleClickBar()
    {
        // The free middle of the bar, away from the buttons.
        QTest::mouseDClick(m_window, Qt::LeftButton, {}, QPoint(100, 24));
    }

    // Neither this nor label() checks for a missing item, so the name must be one that exists in
    // the loaded window.
    int glyph(const char *name) { return item(name)->property("glyph").toInt(); }
    QString label(const char *name) { return item(name)->property("text").toString(); }

private slots:
    void init()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // Where the application finds its modules (Qt 6.4 does not look there by itself).
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Installed before the QML is loaded, so that warnings raised during loading count as
        // well.
        test::failOnQmlWarnings(m_engine.get());
        m_engine->loadData(kTitleBar);
        // A document that fails to load leaves no root object, and taking the first of an empty
        // list would be invalid.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    // Runs first: the flag is process-wide and is never reset.
    void inertUntilTheWindowIsReady()
    {
        QVERIFY(!desktopWindowReady());
        click("maximizeButton");
        doubleClickBar();
        click("minimizeButton");
        click("closeButton");
        // A window asked to change its state records the request at once, before the platform acts.
        QCoreApplication::processEvents();
        // Each request would leave its own trace: maximising or minimising changes the state, and
        // closing hides the window. Unchanged values therefore show that all the clicks were
        // ignored.
        QCOMPARE(m_window->windowStates(), Qt::WindowNoState);
        QCOMPARE(m_window->visibility(), QWindow::Windowed);
        QVERIFY(m_window->isVisible());

        // The remaining functions depend on this call. Without it their clicks would be ignored,
        // so this function has to stay first in the class.
        DesktopWindowReady::instance().markReady();
    }

    void showTheButtonsOfTheBar()
    {
        const QStringList names{
            QStringLiteral("minimizeButton"), QStringLiteral("maximizeButton"), QStringLiteral("closeButton")};
        // Starts left of any valid position, so the first button passes and each later one must
        // lie further right: 656, 704, then 752 in a window 800 wide.
        qreal x = -1;
        for (const QString &name : names) {
            QQuickItem *button = test::findItem(m_window->contentItem(), name);
            QVERIFY(button);
            QCOMPARE(button->size(), QSizeF(48, 48));
            QVERIFY(button->mapToScene({}).x() > x);
            x = button->mapToScene({}).x();
        }
        // The right edge of the last button, 752 + 48, must meet the window's edge at 800, with no
        // gap in the corner.
        QCOMPARE(item("closeButton")->mapToScene({48, 0}).x(), qreal(m_window->width()));
        QCOMPARE(glyph("minimizeButton"), 0xEBCF);
        QCOMPARE(glyph("maximizeButton"), 0xF533);
        QCOMPARE(glyph("closeButton"), 0xF368);
        QCOMPARE(label("minimizeButton"), QStringLiteral("Minimize"));
        QCOMPARE(label("closeButton"), QStringLiteral("Close"));

        // Changed on the live item, so this also proves that the labels follow the property
        // without a reload.
        item("controls")->setProperty("french", true);
        QCOMPARE(label("minimizeButton"), QStringLiteral("Réduire"));
        QCOMPARE(label("maximizeButton"), QStringLiteral("Agrandir"));
        QCOMPARE(label("closeButton"), QStringLiteral("Fermer"));
    }

    void maximiseAndRestore()
    {
        click("maximizeButton");
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        // The glyph follows the window's state, which may arrive a little later than the
        // visibility, hence a second poll.
        QTRY_COMPARE(glyph("maximizeButton"), 0xEB95);
        QCOMPARE(label("maximizeButton"), QStringLiteral("Restore"));

        click("maximizeButton");
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        QTRY_COMPARE(label("maximizeButton"), QStringLiteral("Maximize"));

        // A double click on the free part of the bar does the same.
        doubleClickBar();
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        QTRY_COMPARE(label("maximizeButton"), QStringLiteral("Restore"));
        doubleClickBar();
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);
        QTRY_COMPARE(glyph("maximizeButton"), 0xF533);
    }

    void hoveringCloseTurnsItRed()
    {
        QQuickItem *close = item("closeButton");
        const QPoint centre = close->mapToScene(QPointF(24, 24)).toPoint();
        QCOMPARE(close->property("fill").value<QColor>(), QColor(Qt::transparent));
        QTest::mouseMove(m_window, centre);
        QTRY_VERIFY(close->property("hovered").toBool());
        // Compared once, right after the hover is seen, so the colour has to switch at once; a
        // fade would fail here.
        QCOMPARE(close->property("fill").value<QColor>(), QColor(0xC4, 0x2B, 0x1C));
        QCOMPARE(close->property("glyphFill").value<QColor>(), QColor(Qt::white));

        QQuickItem *minimize = item("minimizeButton");
        QTest::mouseMove(m_window, minimize->mapToScene(QPointF(24, 24)).toPoint());
        QTRY_VERIFY(minimize->property("hovered").toBool());
        QCOMPARE(minimize->property("fill").value<QColor>(), QColor(0xF5, 0xF5, 0xF5));
        // Moving to the neighbour must also end the close button's hover, which its dark glyph
        // shows.
        QCOMPARE(close->property("glyphFill").value<QColor>(), QColor(0x24, 0x24, 0x24));
    }

    void minimiseAndClose()
    {
        click("minimizeButton");
        QTRY_VERIFY(m_window->windowStates() & Qt::WindowMinimized);
        // Brings the window back from its minimised state before the close button is clicked.
        m_window->showNormal();
        click("closeButton");
        QTRY_VERIFY(!m_window->isVisible());
    }
};

VESK_TEST_MAIN(TestWindowControls)
#include "tst_window_controls.moc"

/*
 * Loads small QML scenes built from the design kit into a window and checks them through sampled
 * pixels, item geometry and properties. Expected colours come from the kit's own palettes, while
 * the theme switch decides which palette the controls draw with. Results that follow animation or
 * input are mostly polled, and pixels are sampled once a popup has reached full opacity. The
 * placement, size and blur functions are also called directly, the blur against a plain version
 * written here. Theme and language outlive a scene, so they are set around each test instead of
 * inside the scene.
 */
#include "design_testkit.h"
#include "test_main.h"

#include "design/layout/fluent_layout.h"
#include "design/layout/fluent_shadow.h"
#include "design/theme/fluent_colors.h"
#include "design/theme/fluent_theme.h"

#include <QAccessible>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// Gives the expected colours only. The same flag has to go to test::useTheme(), or the controls
// draw from the other palette.
const FluentColors &palette(bool dark)
{
    return dark ? FluentColors::dark() : FluentColors::light();
}

// Compares channel by channel and ignores alpha. With the default tolerance a red of 100 matches
// 103 but not 104. Callers widen it to between 16 and 30 for borders and text, where antialiasing
// mixes the colour with its surroundings.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Alpha is part of the text although near() does not compare it.
QByteArray describe(const QColor &actual, const QColor &expected)
{
    return (actual.name(QColor::HexArgb) + u" instead of "_s + expected.name(QColor::HexArgb)).toLatin1();
}

// Three box blurs of `radius`, rows then columns each time, the way a shadow's blur is defined:
// outside the image counts as 0 and each mean is rounded down.
QImage boxBlurredThreeTimes(QImage alpha, int radius)
{
    // Blurs `lines` lines of `count` values, each value reached through `at(line, i)`.
    const auto blurLines = [radius](int lines, int count, auto at) {
        // Lines are independent of each other, so one line's values are all the working memory
        // needed.
        for (int line = 0; line < lines; ++line) {
            // The line is copied before it is written. Summing straight from the image would feed
            // means already stored for earlier pixels into the later ones.
            std::vector<int> values(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                values[size_t(i)] = at(line, i);
            for (int i = 0; i < count; ++i) {
                int sum = 0;
                for (int j = i - radius; j <= i + radius; ++j)
                    sum += (j >= 0 && j < count) ? values[size_t(j)] : 0;
                // Rounding down happens here, after each one-dimensional blur, so six times for a
                // pixel over the three passes. Keeping fractions until the end would give other
                // values than the exact match the test asks for.
                at(line, i) = uchar(sum / (2 * radius + 1));
            }
        }
    };
    // Rows and columns alternate within a pass. As the means are rounded each time, doing three
    // row blurs and then three column blurs could give slightly different bytes.
    for (int pass = 0; pass < 3; ++pass) {
        // For rows the line number is y and the position in it is x.
        blurLines(alpha.height(), alpha.width(), [&](int y, int x) -> uchar & { return alpha.scanLine(y)[x]; });
        // For columns the roles swap: the line number is x, the position is y, and the width and
        // height change places in the call.
        blurLines(alpha.width(), alpha.height(), [&](int x, int y) -> uchar & { return alpha.scanLine(y)[x]; });
    }
    // The image came in by value and scanLine() detaches it from the caller's, so the caller still
    // holds the unblurred picture.
    return alpha;
}

// Opaque `over` drawn at `alpha` over `under`.
QColor blend(const QColor &over, qreal alpha, const QColor &under)
{
    // The result is opaque, which is right only while `under` is opaque too. Black at 0.4 over
    // white gives 0.6 in each channel, that is 153.
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha),
        over.greenF() * alpha + under.greenF() * (1 - alpha), over.blueF() * alpha + under.blueF() * (1 - alpha));
}

} // namespace

// Each slot is a test of its own, and a slot ending in _data supplies the rows for the one it is
// named after. A failed check returns from its slot at once, so what has to be undone belongs in
// cleanup() or in a destructor.
class TestControlPixels : public QObject {
    Q_OBJECT

private slots:
    // Some checks compare words shown by the kit, such as the close button's tooltip, so the
    // language is fixed before every test.
    void init() { test::useLanguage(false); }
    // Puts the light theme back even after a test that failed halfway. Several tests compare with
    // FluentColors::light() without choosing a theme themselves.
    void cleanup() { test::useTheme(false); }

    // Makes eight rows, four appearances in two themes, tagged like "dark subtle".
    void buttonFillsPerStateInBothPalettes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("appearance");
        for (bool dark : {false, true}) {
            const char *names[] = {"primary", "secondary", "subtle", "transparent"};
            // The index goes into the QML as the appearance and also picks from the expected
            // lists, so these names, the QML enumeration and the lists have to stay in the same
            // order.
            for (int appearance = 0; appearance < 4; ++appearance)
                QTest::addRow("%s %s", dark ? "dark" : "light", names[appearance]) << dark << appearance;
        }
    }

    // Walks one button through rest, hover and press in that order and samples the same point each
    // time. The pointer's position and the held mouse button carry over from one step to the next.
    void buttonFillsPerStateInBothPalettes()
    {
        QFETCH(bool, dark);
        QFETCH(int, appearance);
        test::useTheme(dark);
        const FluentColors &c = palette(dark);
        // Stands in the lists below for "no fill": what shows is the window's colour behind the
        // button.
        const QColor canvas = c.background1();
        const QList<QColor> rest = {c.brandBackground(), c.background1(), canvas, canvas};
        // The secondary button rests on its own background but shares the subtle hover fill. The
        // transparent one shows nothing on hover.
        const QList<QColor> hover
            = {c.brandBackgroundHover(), c.subtleBackgroundHover(), c.subtleBackgroundHover(), canvas};
        // Pressing is the only one of the three states in which the transparent button gets a
        // fill.
        const QList<QColor> pressed = {c.brandBackgroundPressed(), c.subtleBackgroundPressed(),
            c.subtleBackgroundPressed(), c.subtleBackgroundPressed()};

        test::QmlScene scene({200, 80});
        // The root Item paints nothing, so the window needs the palette's canvas colour for the
        // unfilled states to match.
        scene.view().setColor(canvas);
        // The empty pressAction matters: a button without one is disabled, as disabledLooks()
        // shows, and would not react to the pointer.
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { FluentButton { objectName: \"button\"; x: 20; "
                           "y: 20; label: \"Send\"; appearance: "
            + QByteArray::number(appearance) + "; pressAction: () => {} } }"));
        QQuickItem *button = scene.find(u"button"_s);
        QCOMPARE(button->height(), 32.0); // 20 of text, 5 above and below, 2 under the label
        // Four pixels in from the left, halfway down: inside the border and beside the label, so
        // only the fill is sampled.
        const QPointF probe = test::QmlScene::at(button, 4, button->height() / 2);
        // Polled, so a fill that needs some frames to arrive is waited for. The message takes a
        // sample of its own.
        QTRY_VERIFY2(near(scene.pixel(probe), rest[appearance]), describe(scene.pixel(probe), rest[appearance]));
        // Qt ignores a move to where the pointer already is, so come from elsewhere.
        QTest::mouseMove(&scene.view(), QPoint(1, 1));
        QTest::mouseMove(&scene.view(), test::QmlScene::centreOf(button).toPoint());
        QTRY_VERIFY2(near(scene.pixel(probe), hover[appearance]), describe(scene.pixel(probe), hover[appearance]));
        // The mouse button stays down while the colour is polled and is released only afterwards,
        // since the pressed fill is what is being read.
        QTest::mousePress(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(button).toPoint());
        QTRY_VERIFY2(near(scene.pixel(probe), pressed[appearance]), describe(scene.pixel(probe), pressed[appearance]));
        QTest::mouseRelease(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(button).toPoint());
        // An offset of 0.5 hits the middle of the outermost pixel column. The pointer still rests
        // on the button here, so this is the border with the button hovered.
        if (appearance == 1) // the secondary border
            QVERIFY(near(scene.pixel(test::QmlScene::at(button, 0.5, button->height() / 2)), c.stroke1(), 24));
    }

    // Leaves out every action and checks what that does: the buttons become disabled by
    // themselves, while the bare pressable stays enabled but stops being interactive.
    void disabledLooks()
    {
        test::QmlScene scene({400, 200});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Column {
                x: 10; y: 10; spacing: 10
                FluentButton { objectName: "primary"; label: "Send"; appearance: FluentButtonAppearance.Primary }
                FluentButton { objectName: "secondary"; label: "Send"; appearance: FluentButtonAppearance.Secondary }
                FluentIconButton { objectName: "icon"; icon: 0xF369; appearance: FluentButtonAppearance.Secondary }
                FluentPressable {
                    objectName: "inert"; width: 60; height: 20
                    contentItem: Item {}
                }
            }
        )"));
        const FluentColors &c = FluentColors::light();
        QQuickItem *primary = scene.find(u"primary"_s);
        QVERIFY(!primary->isEnabled());
        // A disabled primary button keeps its brand fill; the label's colour is what tells the
        // state. The probe's 16 is half the button's height of 32.
        QVERIFY(near(scene.pixel(test::QmlScene::at(primary, 4, 16)), c.brandBackground()));
        QCOMPARE(test::findItem(primary, u"buttonLabel"_s)->property("color").value<QColor>(), c.foregroundDisabled());
        const QColor disabledBorder = scene.pixel(test::QmlScene::at(scene.find(u"secondary"_s), 0.5, 16));
        QVERIFY2(near(disabledBorder, c.strokeDisabled(), 16), describe(disabledBorder, c.strokeDisabled()));
        // The icon button keeps its normal border when disabled, unlike the secondary button just
        // checked, whose border changes to the disabled stroke.
        QVERIFY(near(scene.pixel(test::QmlScene::at(scene.find(u"icon"_s), 0.5, 16)), c.stroke1(), 16));

        // Enabled but without any action: no hover fill, no focus.
        QQuickItem *inert = scene.find(u"inert"_s);
        QVERIFY(!inert->property("interactive").toBool());
        QVERIFY(!inert->activeFocusOnTab());
        QTest::mouseMove(&scene.view(), test::QmlScene::centreOf(inert).toPoint());
        QVERIFY(!inert->property("hovered").toBool()); // hover is taken as the move is delivered
        // White is the scene's background showing through, as the pressable's content is an empty
        // Item and it draws no hover fill.
        QVERIFY(near(scene.pixel(test::QmlScene::centreOf(inert)), Qt::white));
    }

    // Waits for the selected fill alone before moving the pointer in, so the second colour can
    // only come from hovering.
    void selectedHoveredPressableBlendsHalfTheHoverFill()
    {
        test::QmlScene scene({200, 80});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                FluentPressable {
                    objectName: "row"; x: 10; y: 10; width: 100; height: 30; selected: true
                    tapAction: () => {}
                    contentItem: Item {}
                }
            }
        )"));
        const FluentColors &c = FluentColors::light();
        QQuickItem *row = scene.find(u"row"_s);
        const QPointF centre = test::QmlScene::centreOf(row);
        QTRY_VERIFY(near(scene.pixel(centre), c.subtleBackgroundSelected()));
        // Starts the pointer outside the row, so that the next move really enters it.
        QTest::mouseMove(&scene.view(), QPoint(1, 1));
        QTest::mouseMove(&scene.view(), centre.toPoint());
        // The hover fill lies at half strength on the selected one. A hover channel of 240 over a
        // selected channel of 224, for instance, would give 232.
        const QColor expected = blend(c.subtleBackgroundHover(), 0.5, c.subtleBackgroundSelected());
        QTRY_VERIFY2(near(scene.pixel(centre), expected), describe(scene.pixel(centre), expected));
    }

    void dialogWidthFollowsTheWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("expected");
        // Below the breakpoint the card leaves 12 pixels on either side: 400 - 2 * 12 = 376,
        // whatever larger width it prefers.
        QTest::newRow("narrow window") << 400 << 480 << 376;
        // At 480 the margins are already gone and the card may fill the window.
        QTest::newRow("just wide enough") << 480 << 480 << 480;
        QTest::newRow("wide window") << 1200 << 520 << 520;
        // From there on the smaller of window and preferred width counts: 560 against 600 gives
        // 560, without margins.
        QTest::newRow("window narrower than the preferred width") << 560 << 600 << 560;
    }

    // Opens a dialog in a window of the row's width and checks the card twice, by its item's width
    // and by the pixels near both of its edges.
    void dialogWidthFollowsTheWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, preferred);
        QFETCH(int, expected);
        test::QmlScene scene({windowWidth, 500});
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { FluentDialogRoute { objectName: \"route\"; "
                           "dialog: Component { FluentDialog { objectName: \"dialog\"; title: \"Status\"; "
                           "preferredWidth: "
            + QByteArray::number(preferred) + "; FluentText { text: \"Body\" } } } } }"));
        QObject *route = scene.root()->findChild<QObject *>(u"route"_s);
        QVERIFY(QMetaObject::invokeMethod(route, "open"));
        // The card comes from a Component, so its item can be looked up only once the route has
        // opened.
        QTRY_VERIFY(scene.find(u"dialog"_s));
        QQuickItem *dialog = scene.find(u"dialog"_s);
        QCOMPARE(dialog->width(), qreal(expected));
        // While the route fades in, card and scrim are mixed with what lies behind them, so the
        // colours are read only at full opacity.
        QTRY_COMPARE(route->property("opacity").toReal(), 1.0);
        // The card is centred and drawn across its whole width, on the scrim.
        const QPointF left = test::QmlScene::at(dialog, 1, dialog->height() / 2);
        // One pixel short of the last column, mirroring the probe on the left.
        const QPointF right = test::QmlScene::at(dialog, dialog->width() - 2, dialog->height() / 2);
        // The probe sits one pixel inside the card, so subtracting 1 gives its left edge. For the
        // 400 window that is (400 - 376) / 2 = 12.
        QCOMPARE(qRound(left.x() - 1), (windowWidth - expected) / 2);
        QVERIFY(near(scene.pixel(left), Qt::white));
        QVERIFY(near(scene.pixel(right), Qt::white));
        // Alpha 0x66 is 0.4, so black over white gives 153. The corner lies on the scrim even when
        // the card is as wide as the window, because the card is lower than the 500-pixel window
        // and is centred.
        const QColor scrim = blend(Qt::black, 0x66 / 255.0, Qt::white);
        QVERIFY2(near(scene.pixel({2, 2}), scrim), describe(scene.pixel({2, 2}), scrim));
    }

    // Closes the same route in three ways: its close button, an action passing a value, and a
    // click on the scrim. The page appends to one list, and comparing the whole list each time
    // also catches a result reported twice.
    void dialogResults()
    {
        test::QmlScene scene({600, 400});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                id: page
                property var results: []
                FluentDialogRoute {
                    objectName: "route"
                    onFinished: result => page.results = page.results.concat([result === undefined ? "none" : result])
                    dialog: Component {
                        FluentDialog {
                            objectName: "dialog"; title: "Delete?"; closeLabel: ""
                            actions: [ FluentButton { objectName: "ok"; label: "OK"; appearance: FluentButtonAppearance.Primary; pressAction: () => FluentRoute.close(42) } ]
                            FluentText { text: "Body" }
                        }
                    }
                }
                FluentDialogRoute {
                    objectName: "bare"
                    dialog: Component { FluentDialog { objectName: "bareDialog"; title: "Bare"; FluentText { text: "Only a body" } } }
                }
            }
        )"));
        QObject *route = scene.root()->findChild<QObject *>(u"route"_s);
        // Reads the list afresh on each call, which lets the polling checks see it grow. The
        // conversion turns the number 42 into text.
        auto results = [&] { return scene.root()->property("results").toStringList(); };
        // Waits for the card's item and for the route to report itself opened, so that the clicks
        // that follow meet a card that is in place.
        auto openAndWait = [&](QObject *which, const QString &dialogName) {
            QMetaObject::invokeMethod(which, "open");
            QTRY_VERIFY(scene.find(dialogName) && which->property("opened").toBool());
        };

        openAndWait(route, u"dialog"_s);
        QQuickItem *close = test::findItem(scene.find(u"dialog"_s), u"dialogClose"_s);
        QCOMPARE(close->property("tooltip").toString(), u"Close"_s); // the platform's label
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(close).toPoint());
        // The close button passes no value, so the handler gets undefined and records "none".
        QTRY_COMPARE(results(), QStringList{u"none"_s});

        openAndWait(route, u"dialog"_s);
        // The action sits at the end of the card.
        QQuickItem *dialogItem = scene.find(u"dialog"_s);
        QQuickItem *ok = scene.find(u"ok"_s);
        // Maps the button's right edge into the card's coordinates: it ends 24 pixels before the
        // card's own right edge, the same inset as above and below the content.
        QCOMPARE(ok->mapToItem(dialogItem, QPointF(ok->width(), 0)).x(), dialogItem->width() - 24);
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(scene.find(u"ok"_s)).toPoint());
        // The value given to FluentRoute.close() arrives in the finished handler after the earlier
        // entry.
        QTRY_COMPARE(results(), (QStringList{u"none"_s, u"42"_s}));

        openAndWait(route, u"dialog"_s);
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, QPoint(3, 3)); // on the scrim
        QTRY_COMPARE(results(), (QStringList{u"none"_s, u"42"_s, u"none"_s}));

        // Without actions the card ends with its body: 24 + title row + 8 + body + 24.
        QObject *bare = scene.root()->findChild<QObject *>(u"bare"_s);
        openAndWait(bare, u"bareDialog"_s);
        QQuickItem *dialog = scene.find(u"bareDialog"_s);
        // The actions row still exists as an item but takes no height. A gap kept for it would
        // make the card taller than the 108 pixels expected next.
        QCOMPARE(test::findItem(dialog, u"dialogActions"_s)->height(), 0.0);
        QCOMPARE(dialog->height(), 24 + 32 + 8 + 20 + 24.0);
    }

    void taskModuleSizes_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QSize>("expected");
        // Both sides leave 24 pixels all round and are then capped: 1000 - 48 = 952 becomes 720,
        // and 700 - 48 = 652 becomes the given 560.
        QTest::newRow("1000 x 700, 560") << QSize(1000, 700) << 560 << QSize(720, 560);
        QTest::newRow("1000 x 700, 520") << QSize(1000, 700) << 520 << QSize(720, 520);
        // A small window is filled completely, with no margin, instead of shrinking to 252 by 252.
        QTest::newRow("300 x 300") << QSize(300, 300) << 560 << QSize(300, 300);
        // Here neither cap applies, so only the margins count: 600 - 48 = 552 and 400 - 48 = 352.
        QTest::newRow("600 x 400") << QSize(600, 400) << 560 << QSize(552, 352);
    }

    // Checks the sizing function first and then the QML component with the same numbers, so a
    // component that stopped following the function would be noticed.
    void taskModuleSizes()
    {
        QFETCH(QSize, window);
        QFETCH(int, maxHeight);
        QFETCH(QSize, expected);
        QCOMPARE(taskModuleSize(QSizeF(window), maxHeight), QSizeF(expected));
        test::QmlScene scene(window);
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { FluentTaskModule { objectName: \"module\"; "
                           "title: \"Add a tab\"; maxHeight: "
            + QByteArray::number(maxHeight) + " } }"));
        QQuickItem *module = scene.find(u"module"_s);
        QCOMPARE(QSizeF(module->width(), module->height()), QSizeF(expected));
        QCOMPARE(test::findItem(module, u"taskModuleActions"_s)->height(), 0.0);
    }

    void menuPlacement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("surface");
        QTest::addColumn<bool>("alignRight");
        QTest::addColumn<QPointF>("expected");
        const QSizeF menu(200, 150);
        // The gap to the anchor is 4: 100 + 32 + 4 = 136.
        QTest::newRow("below the anchor") << QRectF(100, 100, 80, 32) << menu << false << QPointF(100, 136);
        // Below, the menu would end at 536 + 150 = 686, past the window's 600, so it goes above:
        // 500 - 4 - 150 = 346.
        QTest::newRow("above an anchor near the bottom")
            << QRectF(100, 500, 80, 32) << menu << false << QPointF(100, 346);
        // Too tall for either side, it covers the anchor and keeps 8 pixels to the window's
        // bottom: 600 - 8 - 560 = 32.
        QTest::newRow("taller than both sides")
            << QRectF(100, 100, 80, 32) << QSizeF(200, 560) << false << QPointF(100, 32);
        // The menu's right edge meets the anchor's: 300 + 80 - 200 = 180.
        QTest::newRow("right edges line up") << QRectF(300, 100, 80, 32) << menu << true << QPointF(180, 136);
        // Lining up the right edges would give 2 + 40 - 200 = -158, so the 8-pixel margin takes
        // over.
        QTest::newRow("pushed right at the left edge") << QRectF(2, 100, 40, 32) << menu << true << QPointF(8, 136);
        // Starting at 700 the menu would end at 900; held 8 pixels inside it starts at 800 - 8 -
        // 200 = 592.
        QTest::newRow("pulled left at the right edge")
            << QRectF(700, 100, 80, 32) << menu << false << QPointF(592, 136);
    }

    // The rows above assume the 800 by 600 window passed here; another size would change the
    // expected points of those near an edge.
    void menuPlacement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, surface);
        QFETCH(bool, alignRight);
        QFETCH(QPointF, expected);
        QCOMPARE(menuPosition(anchor, QSizeF(800, 600), surface, alignRight), expected);
    }

    void menuWidthBounds()
    {
        // A finite wish is capped at 320.
        QCOMPARE(menuLowerWidthBound(400), 320.0);
        // Infinity does not run into that cap but has a value of its own, 160.
        QCOMPARE(menuLowerWidthBound(qInf()), 160.0);
        QCOMPARE(menuLowerWidthBound(0), 0.0);
        // A negative wish counts as none, like zero.
        QCOMPARE(menuLowerWidthBound(-5), 0.0);

        // The same bounds seen through the surface: entries with a one-letter label are narrow
        // enough for the lower bound to decide the first two widths.
        test::QmlScene scene({600, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Row {
                spacing: 10
                FluentMenuSurface { objectName: "wide"; minWidth: 400; FluentMenuItem { label: "A"; pressAction: () => {} } }
                FluentMenuSurface { objectName: "infinite"; minWidth: Infinity; FluentMenuItem { label: "A"; pressAction: () => {} } }
                FluentMenuSurface { objectName: "tight"; minWidth: 0; FluentMenuItem { label: "A"; pressAction: () => {} } }
            }
        )"));
        QCOMPARE(scene.find(u"wide"_s)->width(), 320.0);
        QCOMPARE(scene.find(u"infinite"_s)->width(), 160.0);
        // Without a lower bound the surface shrinks to its entry.
        QVERIFY(scene.find(u"tight"_s)->width() < 60);
    }

    // By convention destructive entries come last, after a divider, drawn in the danger colour.
    void menuEntriesInOrderWithTheDestructiveOneLast()
    {
        test::QmlScene scene({500, 400});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                id: page
                property bool menuOpenWhenActionRan: true
                FluentButton { id: more; objectName: "more"; x: 40; y: 40; label: "More"; pressAction: () => menu.openFor(more) }
                FluentMenu {
                    id: menu
                    objectName: "menu"
                    FluentMenuHeader { text: "Conversation" }
                    FluentMenuItem { objectName: "rename"; label: "Rename"; checked: false; pressAction: () => {} }
                    FluentMenuItem { objectName: "pin"; label: "Pin"; checked: true; shortcut: "Ctrl+P"; pressAction: () => {} }
                    FluentMenuItem { objectName: "off"; label: "Unavailable" }
                    FluentMenuDivider { objectName: "divider" }
                    FluentMenuItem {
                        objectName: "delete"; label: "Delete"; danger: true
                        pressAction: () => page.menuOpenWhenActionRan = menu.opened
                    }
                }
            }
        )"));
        QQuickItem *more = scene.find(u"more"_s);
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(more).toPoint());
        QTRY_VERIFY(scene.find(u"delete"_s) && scene.find(u"delete"_s)->isVisible());
        QObject *menu = scene.root()->findChild<QObject *>(u"menu"_s);
        // Full opacity comes before the colour checks, because a menu still fading in would be
        // mixed with the page.
        QTRY_COMPARE(menu->property("opacity").toReal(), 1.0);

        QStringList order;
        QList<std::pair<qreal, QString>> rows;
        // The names are collected with their heights on the screen and sorted by them, so the
        // order compared below is the one drawn, not the one declared.
        for (const QString &name : {u"rename"_s, u"pin"_s, u"off"_s, u"divider"_s, u"delete"_s})
            rows.append({scene.find(name)->mapToScene({0, 0}).y(), name});
        // Pairs compare by their first member, the y position; the name would only decide between
        // entries at the same height.
        std::sort(rows.begin(), rows.end());
        for (const auto &row : rows)
            order << row.second;
        QCOMPARE(order, (QStringList{u"rename"_s, u"pin"_s, u"off"_s, u"divider"_s, u"delete"_s}));

        // Opened under the button, 4 pixels from it, its left edge on the button's.
        const QPointF menuCorner(menu->property("x").toReal(), menu->property("y").toReal());
        QCOMPARE(menuCorner, QPointF(40, 40 + 32 + 4));

        const FluentColors &c = FluentColors::light();
        // The colour property is compared here; that the colour also reaches the screen is checked
        // further down.
        QCOMPARE(test::findItem(scene.find(u"delete"_s), u"menuItemLabel"_s)->property("color").value<QColor>(),
            c.dangerForeground());
        QCOMPARE(test::findItem(scene.find(u"off"_s), u"menuItemLabel"_s)->property("color").value<QColor>(),
            c.foregroundDisabled());
        // Labels line up whether the check mark shows or not.
        QCOMPARE(test::findItem(scene.find(u"rename"_s), u"menuItemLabel"_s)->mapToScene({0, 0}).x(),
            test::findItem(scene.find(u"pin"_s), u"menuItemLabel"_s)->mapToScene({0, 0}).x());
        // Both entries have the check mark item; only its visibility differs, which is what lets
        // their labels start at the same x.
        QVERIFY(!test::findItem(scene.find(u"rename"_s), u"checkMark"_s)->isVisible());
        QVERIFY(test::findItem(scene.find(u"pin"_s), u"checkMark"_s)->isVisible());
        // The divider is taller than its line, which runs 4 pixels below the item's top.
        QVERIFY(near(scene.pixel(test::QmlScene::at(scene.find(u"divider"_s), 20, 4)), c.stroke2()));
        // Looks for a single pixel close to the danger colour anywhere in the label. Thin
        // antialiased strokes contain few pixels of the pure colour, hence the tolerance of 30.
        bool dangerInk = false;
        // One grab serves the whole search.
        const QImage shot = scene.grab();
        QQuickItem *label = test::findItem(scene.find(u"delete"_s), u"menuItemLabel"_s);
        for (int x = 0; x < int(label->width()) && !dangerInk; ++x)
            for (int y = 0; y < int(label->height()) && !dangerInk; ++y)
                dangerInk = near(shot.pixelColor(test::QmlScene::at(label, x, y).toPoint()), c.dangerForeground(), 30);
        QVERIFY(dangerInk);

        // The menu goes before the action runs.
        QTest::mouseClick(
            &scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(scene.find(u"delete"_s)).toPoint());
        // The flag starts as true and only the delete action writes it. Finding it false therefore
        // shows both that the action ran and that the menu was no longer opened at that moment.
        QTRY_VERIFY(!scene.root()->property("menuOpenWhenActionRan").toBool());
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // The button ends at about 282 in a window 300 high, which leaves no room below for two
    // entries, so the menu has to open upwards.
    void menuNearTheBottomOpensAbove()
    {
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                FluentButton { id: anchorButton; objectName: "anchor"; x: 300; y: 250; label: "Sort"; pressAction: () => menu.openFor(anchorButton) }
                FluentMenu {
                    id: menu; objectName: "menu"; alignRight: true
                    FluentMenuItem { label: "Newest first"; pressAction: () => {} }
                    FluentMenuItem { label: "Oldest first"; pressAction: () => {} }
                }
            }
        )"));
        QQuickItem *anchor = scene.find(u"anchor"_s);
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(anchor).toPoint());
        QObject *menu = scene.root()->findChild<QObject *>(u"menu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        // The bottom edge is computed from the menu's own height, so the check holds whatever
        // height two entries take.
        const qreal bottom = menu->property("y").toReal() + menu->property("height").toReal();
        QCOMPARE(bottom, 250 - 4.0);
        // With alignRight the right edges meet, even though the menu and the button differ in
        // width.
        QCOMPARE(menu->property("x").toReal() + menu->property("width").toReal(), anchor->x() + anchor->width());
    }

    // A host makes its menu only when it first opens, then keeps it for the next openings.
    void menuHostMakesItsMenuAtTheFirstOpening()
    {
        test::QmlScene scene({600, 400});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                property int chosen: 0
                FluentButton { id: sort; objectName: "anchor"; x: 100; y: 100; label: "Sort"; pressAction: () => host.openFor(sort) }
                FluentMenuHost {
                    id: host
                    objectName: "host"
                    component: FluentMenu {
                        objectName: "menu"
                        FluentMenuItem { objectName: "newest"; label: "Newest first"; pressAction: () => chosen += 1 }
                    }
                }
            }
        )"));
        QObject *host = scene.root()->findChild<QObject *>(u"host"_s);
        // Before the first opening the host holds no menu, and the next check finds none elsewhere
        // in the object tree.
        QVERIFY(!host->property("menu").value<QObject *>());
        QVERIFY(!scene.root()->findChild<QObject *>(u"menu"_s));

        QQuickItem *anchor = scene.find(u"anchor"_s);
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(anchor).toPoint());
        // Read without polling: the menu has to exist as soon as the click has been handled, even
        // if it is still opening.
        auto *menu = host->property("menu").value<QObject *>();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"menu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = scene.find(u"newest"_s);
        QVERIFY(entry);
        QTest::mouseClick(
            &scene.view(), Qt::LeftButton, {}, entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_VERIFY(!menu->property("visible").toBool());
        // A count instead of a flag, so an action that ran twice would show.
        QCOMPARE(scene.root()->property("chosen").toInt(), 1);

        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(anchor).toPoint());
        QTRY_VERIFY(menu->property("opened").toBool());
        // The same pointer as at the first opening: the host reused its menu and did not make
        // another.
        QCOMPARE(host->property("menu").value<QObject *>(), menu);
    }

    // A large shadow is its corners' shadow with the middle stretched: its corners and edges match,
    // pixel for pixel, a shadow small enough to be blurred whole.
    void largeShadowsMatchTheShadowBlurredWhole()
    {
        // The small shadow takes x and y from 0 to 188; the large one starts at y = 200 and ends
        // at 600 on both axes, so neither overlaps the other.
        test::QmlScene scene({700, 700});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Rectangle {
                color: "white"
                FluentShadow { objectName: "whole"; x: 0; y: 0; width: 189; height: 189; kind: FluentShadow.Menu; radius: 14 }
                FluentShadow { objectName: "stretched"; x: 0; y: 200; width: 600; height: 400; kind: FluentShadow.Menu; radius: 14 }
            }
        )"));
        const QImage shot = scene.grab();
        // Half of 189 without its middle line: 94 + 1 + 94. Everything outside the corners of the
        // small shadow is thus a single row or column, the one that gets stretched.
        const int corner = 94;
        // Compares two areas of the one picture exactly, with no tolerance, since a visible seam
        // could be a difference of one step.
        const auto same = [&](QPoint whole, QPoint stretched, QSize size) {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (shot.pixel(whole + QPoint(x, y)) != shot.pixel(stretched + QPoint(x, y)))
                        return false;
            return true;
        };
        // The large shadow's corner is at y = 200, its place in the scene.
        QVERIFY2(same({0, 0}, {0, 200}, {corner, corner}), "top left corner");
        // The second point fits both axes because the large shadow ends at x = 600 and at y = 200
        // + 400 = 600. Its corner starts at 506, the small one's at 95.
        QVERIFY2(
            same({189 - corner, 189 - corner}, {600 - corner, 600 - corner}, {corner, corner}), "bottom right corner");
        // Along the edges, the middle line of the whole one, repeated.
        for (int x : {corner, 300, 600 - corner - 1})
            QVERIFY2(same({corner, 0}, {x, 200}, {1, corner}), qPrintable(u"top edge at %1"_s.arg(x)));
        // The first row after the top corner (294), one in the middle, and the last before the
        // bottom corner (505), so both joins are covered.
        for (int y : {200 + corner, 400, 600 - corner - 1})
            QVERIFY2(same({0, corner}, {0, y}, {corner, 1}), qPrintable(u"left edge at %1"_s.arg(y)));
        // And it is a shadow: darker under the surface's edge than far from it.
        QVERIFY(qGray(shot.pixel(300, 200 + 40)) < qGray(shot.pixel(300, 200 + 2)));
    }

    // The blur is exact, not an approximation of the plain definition, whatever the image's shape:
    // wider or narrower than the box, square or not, with full and partial coverage.
    void shadowBlurMatchesThePlainBoxBlurs_data()
    {
        // In these rows the radius is sigma rounded down, as with 9.74 and 9. It is written out
        // instead of computed, so the reference blur does not depend on how blurAlpha() derives
        // its own.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("sigma");
        QTest::addColumn<int>("radius");
        QTest::newRow("menu key shadow") << QSize(185, 185) << 9.74 << 9;
        QTest::newRow("ambient shadow at 2x") << QSize(120, 90) << 3.3 << 3;
        // A box of 2 * 50 + 1 = 101 is wider than the rows but shorter than the columns, so both
        // cases occur in one image.
        QTest::newRow("dialog at 3x") << QSize(60, 200) << 50.0 << 50;
        // The box of 19 covers the whole line from any pixel, so a blurred line has the same value
        // throughout.
        QTest::newRow("narrower than the box") << QSize(7, 5) << 9.74 << 9;
        // One pixel of 255 is divided by 3 six times, rounding down: 85, 28, 9, 3, 1, 0.
        QTest::newRow("one pixel") << QSize(1, 1) << 1.0 << 1;
    }

    void shadowBlurMatchesThePlainBoxBlurs()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, sigma);
        QFETCH(int, radius);
        QImage alpha(size, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            // The inner scope ends the painter before the image's bytes are touched directly.
            QPainter shape(&alpha);
            // Antialiasing supplies the partial coverage along the rounded corners.
            shape.setRenderHint(QPainter::Antialiasing);
            shape.setPen(Qt::NoPen);
            shape.setBrush(Qt::black);
            shape.drawRoundedRect(
                QRectF(size.width() * 0.2, size.height() * 0.25, size.width() * 0.55, size.height() * 0.5), 9.5, 9.5);
        }
        // A full pixel in the very corner, where the box hangs over two borders at once. Set after
        // the drawing, it also fixes the value of the one-pixel image.
        alpha.scanLine(0)[0] = 255;
        // Computed before the next call, which blurs `alpha` in place.
        const QImage expected = boxBlurredThreeTimes(alpha, radius);
        blurAlpha(alpha, sigma);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QVERIFY2(alpha.constScanLine(y)[x] == expected.constScanLine(y)[x],
                    qPrintable(u"at %1,%2: %3 instead of %4"_s.arg(x)
                                   .arg(y)
                                   .arg(alpha.constScanLine(y)[x])
                                   .arg(expected.constScanLine(y)[x])));
    }

    // The picture taken by a fade covers what changed under it, then goes away with the fade:
    // over the fade item's own area, or over a part of the window away from its origin, where
    // it shows that part's old pixels and leaves the rest uncovered.
    void fadeOutShowsTheOldPixelsUntilItEnds_data()
    {
        QTest::addColumn<bool>("wholeArea");
        QTest::newRow("the fade's own area") << true;
        QTest::newRow("a part of the window") << false;
    }

    // Captures, changes the colours beneath, then samples early and after the end. What is still
    // old after the change can only come from the captured picture.
    void fadeOutShowsTheOldPixelsUntilItEnds()
    {
        QFETCH(bool, wholeArea);
        test::QmlScene scene({300, 200});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                Rectangle { objectName: "below"; anchors.fill: parent; color: "#FFFF0000" }
                Rectangle { objectName: "part"; x: 150; y: 100; width: 120; height: 80; color: "#FF00FF00" }
                FluentFadeOut { objectName: "fade"; anchors.fill: parent; duration: 1500 }
            }
        )"));
        QQuickItem *fade = scene.find(u"fade"_s);
        QQuickItem *part = scene.find(u"part"_s);
        const QPointF inPart = part->mapToScene(QPointF(10, 10));
        // Under the fade item but outside the green part, so it tells the two capture modes apart.
        const QPointF outside(20, 20);
        QVERIFY(near(scene.pixel(inPart), QColor(0, 0xFF, 0)));
        // A null item means the fade's own area; otherwise the given item's area is captured.
        QMetaObject::invokeMethod(fade, "capture", Q_ARG(QQuickItem *, wholeArea ? nullptr : part));
        QVERIFY(fade->property("running").toBool());
        // Everything below turns blue after the capture, so red and green can come only from the
        // picture.
        scene.find(u"below"_s)->setProperty("color", QColor(0, 0, 0xFF));
        part->setProperty("color", QColor(0, 0, 0xFF));
        // Early in the fade the old colours still dominate where the picture lies; at its end
        // only the new blue is left.
        const QColor early = scene.pixel(inPart);
        // More green than blue means that the old picture still outweighs the new colour. Little
        // red means that the picture holds the part's own pixels: one taken from the window's
        // origin would be red.
        QVERIFY2(early.green() > early.blue() && early.red() < 0x40, qPrintable(early.name()));
        const QColor earlyOutside = scene.pixel(outside);
        if (wholeArea)
            QVERIFY2(earlyOutside.red() > earlyOutside.blue(), qPrintable(earlyOutside.name()));
        else
            QVERIFY2(near(earlyOutside, QColor(0, 0, 0xFF)), qPrintable(earlyOutside.name()));
        // Sampled again only when the fade reports its end, so no remainder of the picture is
        // mixed in.
        QTRY_VERIFY(!fade->property("running").toBool());
        QVERIFY(near(scene.pixel(inPart), QColor(0, 0, 0xFF)));
    }

    // A view that hides its spinner and shows it again within one turn of the event loop (the
    // next conversation is loading too) still shows it turning; hidden, it does not turn.
    void spinnerShownAgainAtOnceStillDraws()
    {
        test::QmlScene scene({100, 100});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Rectangle { color: "white"; FluentSpinner { objectName: "spinner"; anchors.centerIn: parent } }
        )"));
        QQuickItem *spinner = scene.find(u"spinner"_s);
        // The page is white and otherwise empty, so a pixel darker than 200 has to belong to the
        // spinner.
        const auto drawn = [&scene] {
            const QImage shot = scene.grab();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 200)
                        return true;
            return false;
        };
        // The spinner must have been drawn once first, or hiding it would not test a return.
        QTRY_VERIFY(drawn());
        // Both calls run with no event loop turn between them, so no frame is drawn with the
        // spinner hidden.
        spinner->setVisible(false);
        spinner->setVisible(true);
        QTRY_VERIFY2(drawn(), "the spinner stays blank");
        QVERIFY(spinner->property("running").toBool());
        spinner->setVisible(false);
        QTRY_VERIFY(!spinner->property("running").toBool());
    }

    void quietElements()
    {
        // Chosen before the scene is made; cleanup() sets the light theme again.
        test::useTheme(true);
        test::QmlScene scene({500, 400});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                property int clicks: 0
                FluentDivider { objectName: "line"; x: 10; y: 10; length: 100 }
                FluentDivider { objectName: "coloured"; x: 10; y: 20; length: 100; color: "#FF00FF00" }
                FluentDivider { objectName: "vertical"; x: 10; y: 30; vertical: true; length: 20 }
                Rectangle {
                    x: 200; y: 10; width: 100; height: 40; color: "#FF202020"
                    MouseArea { anchors.fill: parent; onClicked: parent.parent.clicks += 1 }
                    FluentEdgeShadow { objectName: "shadow"; anchors.left: parent.left; anchors.top: parent.top; anchors.bottom: parent.bottom }
                }
                FluentEmptyState { objectName: "bare"; x: 0; y: 60; icon: 0xF68F; title: "Nothing here" }
                FluentEmptyState {
                    objectName: "long"; x: 0; y: 220; width: 360; icon: 0xF68F; title: "Nothing"
                    message: "A message long enough to need several lines of text inside the empty state, so that it wraps."
                }
                FluentPlaceholderCanvas { objectName: "placeholder"; x: 380; y: 60; width: 110; height: 80; title: "Shared content" }
            }
        )"));
        const FluentColors &c = FluentColors::dark();
        // The divider's own colour in the dark theme, against the explicit one that replaces it
        // two checks later.
        QCOMPARE(scene.find(u"line"_s)->property("color").value<QColor>(), QColor::fromRgba(0xFF525252));
        QCOMPARE(scene.find(u"line"_s)->height(), 1.0);
        QCOMPARE(scene.find(u"coloured"_s)->property("color").value<QColor>(), QColor::fromRgba(0xFF00FF00));
        QQuickItem *vertical = scene.find(u"vertical"_s);
        // Turned upright, the thickness of 1 becomes the width and the length the height.
        QCOMPARE(QSizeF(vertical->width(), vertical->height()), QSizeF(1, 20));
        QCOMPARE(scene.find(u"shadow"_s)->width(), 8.0);
        // The shadow covers x from 200 to 208, so this click lands on it and has to reach the
        // MouseArea underneath.
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, QPoint(202, 30));
        QCOMPARE(scene.root()->property("clicks").toInt(), 1);

        // Icon 48, a 16-pixel gap and the title, inside 32-pixel insets.
        QCOMPARE(scene.find(u"bare"_s)->height(), 32 + 48 + 16 + 22 + 32.0);
        QQuickItem *message = test::findItem(scene.find(u"long"_s), u"emptyMessage"_s);
        // The width of 360 less the two 32-pixel insets.
        QCOMPARE(message->width(), 296.0);
        QVERIFY(message->property("lineCount").toInt() > 1);
        QCOMPARE(test::findItem(scene.find(u"placeholder"_s), u"placeholderTitle"_s)->property("text").toString(),
            u"SHARED CONTENT"_s);
        // Near the corner, away from the centre, so the placeholder's background is sampled.
        QVERIFY(near(scene.pixel(test::QmlScene::at(scene.find(u"placeholder"_s), 5, 5)), c.brandBackground2()));
    }

    void countersAndChips()
    {
        test::QmlScene scene({400, 100});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Row {
                spacing: 6
                CounterBadge { objectName: "one"; count: 1 }
                CounterBadge { objectName: "ninetyNine"; count: 99 }
                CounterBadge { objectName: "hundred"; count: 100 }
                CounterBadge { objectName: "many"; count: 1234 }
                UnreadDot { objectName: "dot" }
                FluentBadge { objectName: "badge"; label: "Shared" }
                ReactionChip { objectName: "chip"; emoji: "👍"; count: 3 }
            }
        )"));
        auto text = [&](const QString &name) {
            return test::findItem(scene.find(name), u"counterText"_s)->property("text").toString();
        };
        QCOMPARE(text(u"one"_s), u"1"_s);
        QCOMPARE(text(u"ninetyNine"_s), u"99"_s);
        // 99 is the last count shown as it is; from 100 on the text stays "99+", so it stops
        // growing.
        QCOMPARE(text(u"hundred"_s), u"99+"_s);
        QCOMPARE(text(u"many"_s), u"99+"_s);
        QQuickItem *one = scene.find(u"one"_s);
        // A single digit gives a circle, as wide as it is high.
        QCOMPARE(QSizeF(one->width(), one->height()), QSizeF(16, 16));
        QVERIFY(scene.find(u"ninetyNine"_s)->width() > 16);
        // Half the height of 16, so a wider badge becomes a pill with round ends.
        QCOMPARE(scene.find(u"ninetyNine"_s)->property("radius").toReal(), 8.0);
        QVERIFY(
            near(scene.pixel(test::QmlScene::centreOf(scene.find(u"dot"_s))), FluentColors::light().unreadAccent()));
        QCOMPARE(scene.find(u"badge"_s)->height(), 24.0);

        // What its accessible face tells (read through the bridge in tst_kit_accessibility).
        QQuickItem *chip = scene.find(u"chip"_s);
        QCOMPARE(chip->property("semanticLabel").toString(), u"👍 3"_s);
        // A chip that cannot be tapped must not present itself as a button.
        QVERIFY(chip->property("accessibleRole").toInt() != int(QAccessible::Button)); // no tap action
    }

    void fieldLooks()
    {
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Column {
                width: 300; spacing: 10
                FluentTextInput { objectName: "plain"; width: 300; hint: "Name" }
                FluentTextInput { objectName: "labelled"; width: 300; label: "Name"; required: true }
                FluentTextInput { objectName: "multi"; width: 300; maxLines: 3; text: "1\n2\n3\n4\n5" }
                FluentTextInput { objectName: "off"; width: 300; enabled: false }
                Item { width: 300; height: 32; FluentSearchField { objectName: "search"; hint: "Search" } }
                Row { FluentSearchField { objectName: "narrowSearch"; width: 240; hint: "Search" } }
            }
        )"));
        const FluentColors &c = FluentColors::light();
        // The field's frame and its underline are inner items with fixed names, so these two
        // helpers work for each field in the scene.
        auto box = [&](const QString &name) { return test::findItem(scene.find(name), u"fieldBox"_s); };
        auto line = [&](const QString &name) { return test::findItem(scene.find(name), u"focusLine"_s); };
        QCOMPARE(scene.find(u"plain"_s)->height(), 32.0); // no label row
        QVERIFY(scene.find(u"labelled"_s)->height() > 32);
        QCOMPARE(box(u"plain"_s)->height(), 32.0);
        // Three lines of text at most, 8 pixels above and below, the multi-line keyboard.
        QQuickItem *multiEditor = test::findItem(scene.find(u"multi"_s), u"editor"_s);
        QVERIFY(multiEditor->property("inputMethodHints").toInt() & Qt::ImhMultiLine);
        // Five lines of text divided by five give one line's height, which keeps the check
        // independent of the font's metrics.
        const qreal lineHeight = multiEditor->property("contentHeight").toReal() / 5;
        // maxLines limits the box to three lines although the text has five; the 16 is the padding
        // of 8 above and below.
        QCOMPARE(box(u"multi"_s)->height(), 3 * lineHeight + 16);
        QCOMPARE(line(u"plain"_s)->height(), 1.0);
        QCOMPARE(line(u"plain"_s)->property("color").value<QColor>(), c.strokeAccessible());
        QCOMPARE(box(u"off"_s)->property("color").value<QColor>(), c.background3());
        QCOMPARE(line(u"off"_s)->property("color").value<QColor>(), c.strokeDisabled());

        // Focusing doubles the underline and gives it the brand colour; both are polled.
        QMetaObject::invokeMethod(scene.find(u"plain"_s), "focusEditor");
        QTRY_COMPARE(line(u"plain"_s)->height(), 2.0);
        QTRY_COMPARE(line(u"plain"_s)->property("color").value<QColor>(), c.brandStroke1());

        // A multi-line field gives the focus to its text, not to the scroller around it: keys
        // go in, and the underline is thick while they do and thin once the focus moves on.
        QMetaObject::invokeMethod(scene.find(u"multi"_s), "focusEditor");
        QTRY_COMPARE(scene.view().activeFocusItem(), multiEditor);
        QTRY_COMPARE(line(u"multi"_s)->height(), 2.0);
        // The first field must lose its thick underline as the second gains one.
        QTRY_COMPARE(line(u"plain"_s)->height(), 1.0);
        // Key events need an active window, and activation comes from the window system, so it is
        // awaited before typing.
        scene.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.view()));
        QTest::keyClick(&scene.view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&scene.view(), Qt::Key_6);
        QTRY_COMPARE(scene.find(u"multi"_s)->property("text").toString(), u"1\n2\n3\n4\n56"_s);
        QMetaObject::invokeMethod(scene.find(u"plain"_s), "focusEditor");
        QTRY_COMPARE(line(u"multi"_s)->height(), 1.0);

        QCOMPARE(scene.find(u"search"_s)->width(), 300.0); // fills its parent
        QCOMPARE(scene.find(u"search"_s)->height(), 32.0);
        // In a Row the search field keeps the width it was given; filling the parent applies in
        // the plain Item above.
        QCOMPARE(scene.find(u"narrowSearch"_s)->width(), 240.0);
    }

    void pillsAndTabs()
    {
        test::QmlScene scene({500, 200});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Column {
                spacing: 10
                FluentFilterPill { objectName: "on"; label: "Unread"; selected: true; tapAction: () => {} }
                FluentFilterPill { objectName: "off"; label: "Unread"; tapAction: () => {} }
                FluentHorizontalTabs { objectName: "tabs"; labels: ["Chat", "Files"]; selectedIndex: 1; selectAction: i => {} }
            }
        )"));
        const FluentColors &c = FluentColors::light();
        QQuickItem *on = scene.find(u"on"_s);
        QQuickItem *off = scene.find(u"off"_s);
        QCOMPARE(on->height(), 28.0);
        QCOMPARE(test::findItem(on, u"pillLabel"_s)->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(test::findItem(off, u"pillLabel"_s)->property("color").value<QColor>(), c.foreground1());
        // Six pixels in and halfway down the 28: on the fill, before the label begins.
        QVERIFY(near(scene.pixel(test::QmlScene::at(on, 6, 14)), c.brandBackground()));
        QVERIFY(near(scene.pixel(test::QmlScene::at(off, 6, 14)), c.background1()));
        QVERIFY(near(scene.pixel(test::QmlScene::at(on, on->width() / 2, 0.5)), c.brandBackground(), 24));
        // The outermost pixel row at the middle of the pill, clear of its round ends. The selected
        // pill shows the brand colour there, this one the normal stroke.
        const QColor border = scene.pixel(test::QmlScene::at(off, off->width() / 2, 0.5));
        QVERIFY2(near(border, c.stroke1(), 24), describe(border, c.stroke1()));

        QQuickItem *tabs = scene.find(u"tabs"_s);
        QCOMPARE(tabs->height(), 52.0);
        // Tabs are named by position from zero, so this is "Files", the one selectedIndex picks.
        QQuickItem *files = test::findItem(tabs, u"tab-1"_s);
        QQuickItem *indicator = test::findItem(files, u"tabIndicator"_s);
        QVERIFY(indicator->isVisible());
        QCOMPARE(indicator->height(), 3.0);
        // The indicator is 16 pixels narrower than its tab.
        QCOMPARE(indicator->width(), files->width() - 16);
        // Row 51 is the last of the strip's 52, so the indicator has to reach the bottom edge.
        QVERIFY(near(scene.pixel(test::QmlScene::at(files, files->width() / 2, 51)), c.brandBackground()));
        // The other tab has an indicator item too, but keeps it hidden.
        QVERIFY(!test::findItem(test::findItem(tabs, u"tab-0"_s), u"tabIndicator"_s)->isVisible());
    }
};

VESK_TEST_MAIN(TestControlPixels)
#include "tst_control_pixels.moc"

#include "design_testkit.h"
#include "screenshot.h"
#include "test_main.h"

#include <QQmlComponent>
#include <QQuickItem>

using namespace vesk;
using namespace Qt::StringLiterals;

// Renders the whole kit in both palettes, with its popups open, into PNGs under
// test-output/screenshots/ so a person can look at it at once. Any QML warning fails it.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void init() { test::useLanguage(false); }
    void cleanup() { test::useTheme(false); }

    void catalogue_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void catalogue()
    {
        QFETCH(bool, dark);
        test::useTheme(dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        QQuickView view;
        test::failOnQmlWarnings(view.engine());
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(VESK_CATALOGUE_QML)));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *page = view.rootObject();

        QTest::qWait(50);
        QVERIFY(!test::saveScreenshot(&view, u"catalogue-"_s + theme).isEmpty());

        // The popups, one at a time, once their opening animation is over.
        for (const char *popup : {"dialogRoute", "sheetRoute"}) {
            QObject *route = page->property(popup).value<QObject *>();
            QVERIFY(QMetaObject::invokeMethod(route, "open"));
            QTRY_VERIFY(route->property("opened").toBool());
            QTest::qWait(50);
            QVERIFY(!test::saveScreenshot(&view, u"catalogue-"_s + QLatin1String(popup) + u'-' + theme).isEmpty());
            QVERIFY(QMetaObject::invokeMethod(route, "close"));
            QTRY_VERIFY(!route->property("visible").toBool());
        }
        QObject *menu = page->property("menu").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, page->property("menuAnchor"))));
        QTRY_VERIFY(menu->property("opened").toBool());
        QVERIFY(!test::saveScreenshot(&view, u"catalogue-menu-"_s + theme).isEmpty());
    }
};

VESK_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

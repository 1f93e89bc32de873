#include "screenshot.h"
#include "test_main.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void embeddedFontsAreRegistered()
    {
        const QStringList families = QFontDatabase::families();
        for (const char *family : {"Inter", "FluentSystemIcons-Regular", "FluentSystemIcons-Filled"})
            QVERIFY2(families.contains(QLatin1String(family)), family);
    }

    // The glyphs are named by code point, so the pinned font must keep its code points.
    void iconFacesHoldTheExpectedGlyphs_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("glyphName");
        QTest::addColumn<uint>("codePoint");
        QTest::newRow("available presence dot") << "FluentSystemIcons-Filled"
                                                << "PresenceAvailable10Filled" << 0xF620u;
        QTest::newRow("12 px chevron") << "FluentSystemIcons-Regular"
                                       << "ChevronDown12Regular" << 0xF2A1u;
    }

    void iconFacesHoldTheExpectedGlyphs()
    {
        QFETCH(QString, face);
        QFETCH(QString, glyphName);
        QFETCH(uint, codePoint);

        QFile map(qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/third_party/icon-font/") + face
            + QStringLiteral(".json"));
        QVERIFY2(map.open(QIODevice::ReadOnly), qPrintable(map.fileName()));
        QCOMPARE(uint(QJsonDocument::fromJson(map.readAll()).object().value(glyphName).toInt()), codePoint);

        QFile font(QStringLiteral(":/fonts/") + face + QStringLiteral(".ttf"));
        QVERIFY(font.open(QIODevice::ReadOnly));
        const QRawFont raw(font.readAll(), 16);
        QVERIFY(raw.isValid());
        QVERIFY(raw.supportsCharacter(char32_t(codePoint)));
    }

    void windowOpensWithItsMinimumSize()
    {
        QQmlApplicationEngine engine;
        vesk::test::failOnQmlWarnings(&engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        window->show(); // start-up shows it once its options are set
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->minimumSize(), QSize(640, 480));

        // Before start-up installs the application the first frame is the background alone: the
        // shell and the overlay hosts are not made yet.
        auto *content = window->findChild<QQuickItem *>(QStringLiteral("windowContent"));
        QVERIFY(content);
        QVERIFY(!content->property("item").value<QQuickItem *>());
        QVERIFY(!window->findChild<QQuickItem *>(QStringLiteral("appShell")));
        QCOMPARE(window->grabWindow().pixelColor(640, 400), window->color());

        const QString shot = vesk::test::saveScreenshot(window, QStringLiteral("main-window"));
        QVERIFY(!shot.isEmpty());
    }

    // Start-up has the engine compile the window's content on its loading thread, from the
    // address the window names, while the keyring is read; the content must come out whole there.
    void windowContentCompilesInTheBackground()
    {
        QQmlApplicationEngine engine;
        vesk::test::failOnQmlWarnings(&engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        const QUrl content = engine.rootObjects().constFirst()->property("contentUrl").toUrl();
        QCOMPARE(content, QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/MainContent.qml")));

        QQmlComponent component(&engine, content, QQmlComponent::Asynchronous);
        QVERIFY(component.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 20000);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }
};

VESK_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

/*
 * Checks the icon fonts bundled with the application and what the main window does as it opens.
 * Helper functions gather code points from three places, namely a face's JSON map, the build's
 * list and the C++ tables, and the font tests compare them with the full face on disk and with the
 * bundled copy. The window tests load Main.qml into an engine of their own, once to look at the
 * first frame and once to compile the content asynchronously. The full faces and their maps are
 * read under VESK_SOURCE_DIR, so that variable must be set in the environment.
 */
#include "app/shell/app_destination.h"
#include "design/avatar/presence_style.h"
#include "features/more/data/apps_store.h"
#include "features/more/data/remote_apps_repository.h"
#include "features/more/presentation/settings_sections.h"
#include "screenshot.h"
#include "test_main.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSet>

namespace {

// A file that cannot be opened reads as empty; the tests notice through an empty map, an invalid
// font or too few code points.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString iconFontFile(const QString &name)
{
    return qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/third_party/icon-font/") + name;
}

// The face's glyph names with their code points.
QJsonObject glyphMap(const QString &face)
{
    return QJsonDocument::fromJson(contentsOf(iconFontFile(face + QStringLiteral(".json")))).object();
}

// Iterating the object yields its values, so the names are dropped and names that share a code
// point count once.
QSet<uint> mappedCodePoints(const QString &face)
{
    QSet<uint> points;
    for (const QJsonValue &value : glyphMap(face))
        points.insert(uint(value.toInt()));
    return points;
}

// The build's list of the code points the sources name ("U+F369", one a line).
QSet<uint> namedCodePoints()
{
    QSet<uint> points;
    // This path is a literal fixed when the test is built, unlike the font folder, which is looked
    // up at run time.
    for (const QByteArray &line : contentsOf(QStringLiteral(VESK_ICON_CODE_POINTS)).split('\n')) {
        // "U+F369" loses its first two characters and the rest is read in base 16, giving 0xF369.
        // Lines without the prefix, such as the empty one after a final newline, are skipped.
        if (line.startsWith("U+"))
            points.insert(line.mid(2).toUInt(nullptr, 16));
    }
    return points;
}

// What the C++ tables hand to the screens.
QSet<uint> tableCodePoints()
{
    using namespace vesk;
    QSet<uint> points;
    // The statuses are listed by hand, so a new one is covered once it is added here.
    for (PresenceStatus status : {PresenceStatus::Available, PresenceStatus::Busy, PresenceStatus::Away,
             PresenceStatus::DoNotDisturb, PresenceStatus::Offline, PresenceStatus::OutOfOffice})
        points.insert(presenceGlyph(status).codePoint);
    for (AppDestination::Value destination : AppDestination::all())
        points << uint(AppDestination::glyph(destination)) << uint(AppDestination::selectedGlyph(destination));
    for (const QVariant &section : SettingsSections::all())
        points.insert(uint(SettingsSections::icon(section.toInt())));
    for (const char *key : {"files", "admin", "audit", "anything else"})
        points.insert(uint(RemoteAppsRepository::glyphOf(QString::fromLatin1(key))));
    for (const MoreApp &app : AppsStore::instance().apps())
        points.insert(uint(app.icon));
    return points;
}

// Returns an empty path unless the code point gives exactly one glyph. Two empty paths compare
// equal, so a caller has to reject an empty shape before comparing.
QPainterPath outline(const QRawFont &font, uint codePoint)
{
    const char32_t character = codePoint;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&character, 1));
    return glyphs.size() == 1 ? font.pathForGlyph(glyphs.constFirst()) : QPainterPath();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void embeddedFontsAreRegistered()
    {
        // The glyph tests build their fonts straight from the file bytes and would pass without
        // registration, so the registration is checked here.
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
        // The map stores plain numbers: 0xF620 is 63008 there and 0xF2A1 is 62113.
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

        const QJsonObject map = glyphMap(face);
        // Checked first, so that an unreadable map is reported with its path and not as a wrong
        // code point. A name missing from a readable map gives 0 and fails the next comparison.
        QVERIFY2(!map.isEmpty(), qPrintable(iconFontFile(face + QStringLiteral(".json"))));
        QCOMPARE(uint(map.value(glyphName).toInt()), codePoint);

        const QRawFont raw(contentsOf(QStringLiteral(":/fonts/") + face + QStringLiteral(".ttf")), 16);
        QVERIFY(raw.isValid());
        QVERIFY(raw.supportsCharacter(char32_t(codePoint)));
    }

    void bundledIconFacesHoldTheNamedIconsAlone_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("regular") << "FluentSystemIcons-Regular";
        QTest::newRow("filled") << "FluentSystemIcons-Filled";
    }

    // The bundle holds cut-down copies of the faces: every icon the sources or the C++ tables
    // name, drawn as the full face draws it, and nothing else.
    void bundledIconFacesHoldTheNamedIconsAlone()
    {
        QFETCH(QString, face);
        const QString file = face + QStringLiteral(".ttf");
        // Both faces are loaded at the same pixel size, because the metrics and outlines compared
        // below scale with it.
        const QRawFont bundled(contentsOf(QStringLiteral(":/fonts/") + file), 16);
        const QRawFont full(contentsOf(iconFontFile(file)), 16);
        QVERIFY(bundled.isValid() && full.isValid());
        QCOMPARE(bundled.familyName(), face);
        QCOMPARE(bundled.familyName(), full.familyName());
        QCOMPARE(bundled.ascent(), full.ascent());
        QCOMPARE(bundled.descent(), full.descent());

        const QSet<uint> mapped = mappedCodePoints(face);
        const QSet<uint> named = namedCodePoints();
        // An unreadable or cut-off list would leave the loop below with little or nothing to
        // check, and it would pass.
        QVERIFY(named.size() > 100);
        const QSet<uint> tables = tableCodePoints();
        for (uint point : tables)
            QVERIFY2(named.contains(point), qPrintable(QString::number(point, 16)));
        // The tables' code points are among the named ones (checked just above).
        for (uint point : named) {
            // The list does not say which face a code point belongs to; one that this face does
            // not map is no concern of this row.
            if (!mapped.contains(point))
                continue;
            const QString hex = QString::number(point, 16);
            QVERIFY2(bundled.supportsCharacter(char32_t(point)), qPrintable(hex));
            const QPainterPath shape = outline(bundled, point);
            // Without this, a glyph empty in both faces would pass as equal.
            QVERIFY2(!shape.isEmpty(), qPrintable(hex));
            QVERIFY2(shape == outline(full, point), qPrintable(hex));
        }

        QList<uint> unnamed;
        for (uint point : mapped) {
            if (!named.contains(point))
                unnamed << point;
        }
        // Makes sure that the check for absent glyphs has plenty to work on.
        QVERIFY(unnamed.size() > 1000);
        for (uint point : unnamed) {
            // The full face must have the glyph, so that its absence from the bundle comes from
            // the cut and not from a wrong map entry.
            QVERIFY2(full.supportsCharacter(char32_t(point)), qPrintable(QString::number(point, 16)));
            QVERIFY2(!bundled.supportsCharacter(char32_t(point)), qPrintable(QString::number(point, 16)));
        }
    }

    void windowOpensWithItsMinimumSize()
    {
        QQmlApplicationEngine engine;
        // Set up before the load, so that warnings raised while loading count too.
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
        // The holder itself exists, but its item is still null, which shows that nothing has been
        // loaded into it.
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
        // The address is read from the window, as start-up does, so the component compiled below
        // is the one the window names.
        const QUrl content = engine.rootObjects().constFirst()->property("contentUrl").toUrl();
        QCOMPARE(content, QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/MainContent.qml")));

        QQmlComponent component(&engine, content, QQmlComponent::Asynchronous);
        // Still loading right after construction means that the constructor did not compile the
        // content on the spot.
        QVERIFY(component.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 20000);
        // Loading also ends on an error, so leaving that state is not enough; the error string
        // then says what failed.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }
};

VESK_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

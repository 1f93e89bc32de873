// The destinations of the shell: which one a location marks in the header and in the phone tab
// bar, detail locations, the widths the layouts switch at, and where each page's file lives.
#include "app/router/app_router.h"
#include "app/shell/app_destination.h"
#include "app/shell/breakpoints.h"
#include "app/shell/page_directory.h"
#include "l10n/app_l10n.h"
#include "test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace vesk;

namespace {

// Turns a missing destination into "none", so the table below can state it as text and a failed
// comparison prints two readable names.
QString nameOf(std::optional<AppDestination::Value> destination)
{
    return destination ? AppDestination::toString(*destination) : QStringLiteral("none");
}

// Reads a face's map of glyph names to code points from the source tree, so VESK_SOURCE_DIR must
// be set when the test runs. A file that can't be opened, or text that is no JSON object, gives an
// empty object.
QJsonObject glyphNames(const char *face)
{
    QFile map(qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/third_party/icon-font/") + QLatin1String(face)
        + QStringLiteral(".json"));
    if (!map.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(map.readAll()).object();
}

// The name of the glyph at `codePoint` in a face's map, or "" when there is none.
QString glyphName(const QJsonObject &names, int codePoint)
{
    // The map goes from name to code point, so the reverse lookup walks it and stops at the first
    // match.
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it.value().toInt() == codePoint)
            return it.key();
    }
    return {};
}

} // namespace

class TestDestinations : public QObject {
    Q_OBJECT

private slots:
    // "header" is what fromLocation should name, "tab" what forMobileBar should, and "detail" what
    // isDetailLocation should return. The location is also the row's tag, so each one is listed
    // once.
    void locationsMapToDestinations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("detail");
        const auto row = [](const char *location, const char *header, const char *tab, bool detail) {
            QTest::newRow(location) << QString::fromLatin1(location) << QString::fromLatin1(header)
                                    << QString::fromLatin1(tab) << detail;
        };
        row("/activity", "AppDestination.activity", "AppDestination.activity", false);
        row("/chat", "AppDestination.chat", "AppDestination.chat", false);
        // An id below a destination leaves both marks as they were and only turns "detail" on.
        row("/chat/c-1", "AppDestination.chat", "AppDestination.chat", true);
        // "/chatter" begins with the letters of "/chat" but marks nothing: a destination matches
        // whole path segments.
        row("/chatter", "none", "none", false);
        row("/teams", "AppDestination.teams", "AppDestination.teams", false);
        row("/teams/ch-1", "AppDestination.teams", "AppDestination.teams", true);
        row("/calendar/m-1", "AppDestination.calendar", "AppDestination.calendar", true);
        // Calls, files and apps have a mark of their own in the header but no tab on the phone,
        // where More stands for them.
        row("/calls", "AppDestination.calls", "AppDestination.more", false);
        row("/files", "AppDestination.files", "AppDestination.more", false);
        row("/more", "AppDestination.more", "AppDestination.more", false);
        row("/apps", "AppDestination.apps", "AppDestination.more", false);
        // Settings and search are reached from no header destination, yet the phone still marks
        // More.
        row("/settings", "none", "AppDestination.more", false);
        row("/search", "none", "AppDestination.more", false);
        // The tab bar's prefixes are plain text ones.
        row("/settingsx", "none", "AppDestination.more", false);
        row("/integrations", "none", "none", false);
        row("/login", "none", "none", false);
    }

    void locationsMapToDestinations()
    {
        QFETCH(QString, location);
        QFETCH(QString, header);
        QFETCH(QString, tab);
        QFETCH(bool, detail);
        QCOMPARE(nameOf(AppDestination::fromLocation(location)), header);
        QCOMPARE(nameOf(AppDestination::forMobileBar(location)), tab);
        QCOMPARE(AppDestination::isDetailLocation(location), detail);
    }

    void detailLocationsReadTheAddressPath()
    {
        // The second slash is in the query, so counting slashes over the whole location would
        // wrongly make this a detail.
        QVERIFY(!AppDestination::isDetailLocation(QStringLiteral("/teams?team=a/b")));
        // A trailing slash leaves an empty segment, which is no id.
        QVERIFY(!AppDestination::isDetailLocation(QStringLiteral("/chat/")));
        QVERIFY(AppDestination::isDetailLocation(QStringLiteral("/meeting/m-1/prejoin")));
    }

    void labelsFollowTheLocalisation()
    {
        const AppL10n &english = lookupAppL10n(QStringLiteral("en"));
        const AppL10n &french = lookupAppL10n(QStringLiteral("fr-CA"));
        QCOMPARE(AppDestination::label(english, AppDestination::Chat), QStringLiteral("Chat"));
        QCOMPARE(AppDestination::label(french, AppDestination::Chat), QStringLiteral("Conversation"));
        QCOMPARE(AppDestination::label(french, AppDestination::Teams), QStringLiteral("Équipes"));
        QCOMPARE(AppDestination::label(french, AppDestination::Apps), QStringLiteral("Applications"));
        // Adding or removing a destination fails here first; the eight are those named in the
        // "header" column above.
        QCOMPARE(AppDestination::all().size(), 8);
        // List equality goes by position, so this fixes the order of the tabs as well as the
        // choice of them.
        QCOMPARE(AppDestination::mobileTabs(),
            (QList<AppDestination::Value>{AppDestination::Activity, AppDestination::Chat, AppDestination::Teams,
                AppDestination::Calendar, AppDestination::More}));
    }

    // Each destination's glyph is the same picture in the regular and the filled face.
    void glyphsAreOnePictureInBothFaces()
    {
        const QJsonObject regular = glyphNames("FluentSystemIcons-Regular");
        const QJsonObject filled = glyphNames("FluentSystemIcons-Filled");
        // Without this check an unreadable map would show up later as a glyph with an empty name,
        // which hides the real cause.
        QVERIFY(!regular.isEmpty() && !filled.isEmpty());
        for (const AppDestination::Value destination : AppDestination::all()) {
            // The glyphs are compared by name, so a destination may use different code points in
            // the two faces. A code point missing from its map gives an empty name and fails the
            // suffix check.
            QString plain = glyphName(regular, AppDestination::glyph(destination));
            QString selected = glyphName(filled, AppDestination::selectedGlyph(destination));
            QVERIFY2(plain.endsWith(QLatin1String("24Regular")), qPrintable(plain));
            QVERIFY2(selected.endsWith(QLatin1String("24Filled")), qPrintable(selected));
            // Only the style word goes, 7 letters here and 6 below, so the size stays in the
            // comparison: "Name24Regular" and "Name24Filled" both become "Name24".
            plain.chop(int(qstrlen("Regular")));
            selected.chop(int(qstrlen("Filled")));
            QCOMPARE(selected, plain);
        }
    }

    void searchLocationsCarryTheQuery()
    {
        // Blank text counts as no query, so the address has no "q" at all.
        QCOMPARE(AppDestination::searchLocation(QStringLiteral("  ")), QStringLiteral("/search"));
        // The outer spaces are trimmed. "&" and "=" must be escaped, or the query would end after
        // "a" and "b" would become a parameter of its own.
        QCOMPARE(AppDestination::searchLocation(QStringLiteral(" a&b=c ")), QStringLiteral("/search?q=a%26b%3Dc"));
        // The router reads back what was typed.
        const RouteMatch match = AppRouter::resolve(AppDestination::searchLocation(QStringLiteral("100% été/x?")));
        // The percent sign, space, accent, slash and question mark must all survive the round
        // trip. The address calls the value "q", the route's parameters call it "query".
        QCOMPARE(match.params.value(QStringLiteral("query")).toString(), QStringLiteral("100% été/x?"));
    }

    void breakpoints()
    {
        // A phone is anything below 640, fractions included: 639.5 is not rounded up to the limit.
        QVERIFY(Breakpoints::isPhone(639.5));
        QVERIFY(!Breakpoints::isPhone(640));
        QVERIFY(!Breakpoints::isDesktop(1007));
        QVERIFY(Breakpoints::isDesktop(1008));
        // Every ordered comparison with NaN is false, so a width that isn't known yet is neither.
        // Writing isPhone as the negation of "at least 640" would break this.
        QVERIFY(!Breakpoints::isPhone(std::nan("")) && !Breakpoints::isDesktop(std::nan("")));
        QVERIFY(Breakpoints::compactSearchButton(1179));
        QVERIFY(!Breakpoints::compactSearchButton(1180));
    }

    // Every page the router can name has a file; anything else is the not-found page.
    void everyRoutedPageHasAPlace()
    {
        const QStringList locations{"/activity", "/chat", "/chat/1", "/teams", "/teams/1", "/calendar", "/calendar/1",
            "/calls", "/files", "/more", "/settings", "/search", "/apps", "/integrations", "/login", "/join", "/meet/1",
            "/invite/1", "/email-invitations/1", "/meeting/1/prejoin", "/meeting/1", "/nowhere"};
        QStringList named;
        for (const QString &location : locations) {
            const QString page = AppRouter::resolve(location).page;
            named << page;
            QVERIFY2(PageDirectory::pages().contains(page), qPrintable(page));
            // The path of a "qrc:/qt/..." address is "/qt/...", and a colon in front makes it the
            // resource name that QFile opens.
            QVERIFY2(QFile::exists(QLatin1Char(':') + PageDirectory::url(page).path()), qPrintable(page));
        }
        named.removeDuplicates();
        // The loop has shown that each named page is in pages(), so equal counts mean none is left
        // out. A new page needs a location in the list above that leads to it.
        QCOMPARE(named.size(), PageDirectory::pages().size());
        // A page's name need not be its file's name: LoginPage lives in SignInPage.qml.
        QCOMPARE(PageDirectory::url(QStringLiteral("LoginPage")).toString(),
            QStringLiteral("qrc:/qt/qml/Vesk/Auth/SignInPage.qml"));
        QCOMPARE(PageDirectory::url(QStringLiteral("Bogus")), PageDirectory::url(QStringLiteral("NotFoundPage")));
        // An empty name means no page and gives an empty address, unlike an unknown name, which
        // gives the not-found page.
        QCOMPARE(PageDirectory::url(QString()), QUrl());
    }
};

VESK_TEST_MAIN(TestDestinations)
#include "tst_destinations.moc"

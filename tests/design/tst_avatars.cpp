/*
 * Checks avatars from the text of their initials down to the pixels on screen. Most tests install
 * lookups or pick a theme, load a QML snippet into a window, then compare item properties and
 * sampled colours with values taken from the palette. The presence lookup, photo address lookup,
 * image cache and theme are process-wide singletons, so init() resets them before each test.
 * Lookups must be installed before the scene loads when its first state matters, and photos arrive
 * asynchronously, so those checks poll.
 */
#include "design_testkit.h"
#include "standin_service.h"
#include "test_main.h"

#include "design/avatar/avatar_image_cache.h"
#include "design/avatar/avatar_lookups.h"
#include "design/avatar/avatar_painting.h"
#include "design/avatar/presence_style.h"
#include "design/people/name_initials.h"
#include "design/theme/fluent_colors.h"

#include <QAccessible>
#include <QBuffer>
#include <QQuickItem>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// The default size is deliberately not square, so a photo made from it has to be fitted to the
// avatar's square. The colour is uniform, so any point inside the photo can be sampled.
QByteArray solidPng(const QColor &colour, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Compares channel by channel and ignores alpha. With the default tolerance, red 200 matches 206
// but not 207; callers pass a larger one where smoothed edges blend two colours.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The background comes from the name alone, so finding it on screen shows that an avatar fell back
// to its initials.
QColor pairBackground(const QString &name)
{
    return FluentColors::avatarColorsFor(name).background;
}

} // namespace

class TestAvatars : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. An empty function removes
    // the lookup an earlier test installed, and clearing the cache stops its photos from answering
    // for this one.
    void init()
    {
        AvatarUrlLookup::instance().install({});
        PresenceLookup::instance().install({});
        AvatarImageCache::instance().clear();
        test::useTheme(false);
    }

    void initialsOfNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // At most two initials, from the first two words and not from the first and last: "ada
        // byron lovelace" gives AB, not AL.
        QTest::newRow("three words") << u"ada byron lovelace"_s << u"AB"_s;
        QTest::newRow("one word with spaces") << u"  ada  "_s << u"A"_s;
        // With no letter anywhere in the name the characters themselves are used, so "?" stays
        // "?".
        QTest::newRow("question mark") << u"?"_s << u"?"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << u" \t\n"_s << QString();
        QTest::newRow("accented") << u"élodie marsh"_s << u"ÉM"_s;
        QTest::newRow("tabs between words") << u"Ada\t\tLovelace"_s << u"AL"_s;
        // What is not a letter is skipped, and so is a word without any.
        QTest::newRow("company in brackets") << u"Rita (Northwind)"_s << u"RN"_s;
        QTest::newRow("leading bracket") << u"(Guest) rita"_s << u"GR"_s;
        // Words without letters do not use up one of the two places: "2" is passed over and the L
        // of the third word follows the A.
        QTest::newRow("number between words") << u"Ada 2 Lovelace"_s << u"AL"_s;
        QTest::newRow("word without letters") << u"Rita --"_s << u"R"_s;
        QTest::newRow("quoted") << u"\"Bo\" Marsh"_s << u"BM"_s;
        // The same fallback as for "?": no word has a letter, so the first character of each word
        // is taken, 4 and 1.
        QTest::newRow("only digits") << u"42 17"_s << u"41"_s;
    }

    void initialsOfNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(nameInitials(name), initials);
    }

    void initialsAndBadgeSizes()
    {
        // The ratio is not constant: 24 and 32 both give 0.4375 of the size (10.5 and 14), while
        // 20 would give 8.75 by that rule and gets 7 instead.
        QCOMPARE(avatar_painting::initialsFontSize(20), 7.0);
        QCOMPARE(avatar_painting::initialsFontSize(24), 10.5);
        QCOMPARE(avatar_painting::initialsFontSize(32), 14.0);

        test::QmlScene scene({300, 80});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Core
            import Vesk.Design
            Row {
                spacing: 8
                FluentAvatar { objectName: "a24"; name: "Ada"; size: 24; presence: Records.Available }
                FluentAvatar { objectName: "a32"; name: "Ada"; size: 32; presence: Records.Available }
                FluentAvatar { objectName: "a40"; name: "Ada"; size: 40; presence: Records.Available }
                FluentAvatar { objectName: "a48"; name: "Ada"; size: 48; presence: Records.Available }
                FluentAvatar { objectName: "none"; name: "Ada"; size: 32 }
            }
        )"));
        // The glyph grows in steps and not in proportion: sizes 32 and 40 share a glyph of 10.
        const QList<std::pair<QString, qreal>> expected
            = {{u"a24"_s, 8}, {u"a32"_s, 10}, {u"a40"_s, 10}, {u"a48"_s, 12}};
        for (const auto &[name, glyph] : expected) {
            QQuickItem *avatar = scene.find(name);
            QQuickItem *badge = test::findItem(avatar, u"presenceBadge"_s);
            QVERIFY2(badge->isVisible(), qPrintable(name));
            // The badge is the glyph plus one pixel on each side for the ring. For the avatar of
            // 32 that makes 12, so the badge starts at x 21 and ends at 33, one past the avatar's
            // edge.
            QCOMPARE(badge->width(), glyph + 2);
            // One pixel beyond the right and bottom edges; the avatar keeps its size.
            QCOMPARE(badge->x() + badge->width(), avatar->width() + 1);
            QCOMPARE(badge->y() + badge->height(), avatar->height() + 1);
            QCOMPARE(avatar->width(), avatar->height());
        }
        // An avatar without a presence still contains the badge item, merely hidden, so the lookup
        // finds something to ask.
        QVERIFY(!test::findItem(scene.find(u"none"_s), u"presenceBadge"_s)->isVisible());
    }

    void presenceBadgeGlyphAndColourPerStatus_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("face");
        QTest::addColumn<uint>("glyph");
        const QList<std::tuple<const char *, PresenceStatus, const char *, uint>> rows = {
            {"available", PresenceStatus::Available, "FluentSystemIcons-Filled", 0xF620},
            {"busy", PresenceStatus::Busy, "FluentSystemIcons-Filled", 0xF626},
            {"away", PresenceStatus::Away, "FluentSystemIcons-Filled", 0xF623},
            {"do not disturb", PresenceStatus::DoNotDisturb, "FluentSystemIcons-Filled", 0xF629},
            {"offline", PresenceStatus::Offline, "FluentSystemIcons-Regular", 0xF619},
            {"out of office", PresenceStatus::OutOfOffice, "FluentSystemIcons-Regular", 0xF61C},
        };
        // Runs the six statuses under both palettes, twelve rows in all. The palette is part of
        // each row's name, which keeps the names distinct.
        for (bool dark : {false, true}) {
            for (const auto &[tag, status, face, glyph] : rows) {
                QTest::addRow("%s %s", dark ? "dark" : "light", tag)
                    << dark << int(status) << QString::fromLatin1(face) << glyph;
            }
        }
    }

    void presenceBadgeGlyphAndColourPerStatus()
    {
        QFETCH(bool, dark);
        QFETCH(int, status);
        QFETCH(QString, face);
        QFETCH(uint, glyph);
        test::useTheme(dark);
        // The palette is taken directly and not from the active theme, so the expected colours do
        // not depend on the theme switch having worked.
        const FluentColors &colors = dark ? FluentColors::dark() : FluentColors::light();
        test::QmlScene scene({40, 40});
        // Magenta shows wherever the badge paints nothing, so the ring cannot be mistaken for the
        // window behind it.
        scene.view().setColor(Qt::magenta);
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { PresenceBadge { objectName: \"badge\"; "
                           "x: 10; y: 10; size: 16; status: "
            + QByteArray::number(status) + " } }"));
        QQuickItem *icon = test::findItem(scene.find(u"badge"_s), u"presenceGlyph"_s);
        QCOMPARE(icon->property("text").toString(), QString(QChar(char16_t(glyph))));
        QCOMPARE(icon->property("font").value<QFont>().family(), face);
        const QColor expected = presenceColor(colors, PresenceStatus(status));
        QCOMPARE(icon->property("color").value<QColor>(), expected);

        // The ring of the surface colour, and the glyph drawn in the status colour.
        const QImage shot = scene.grab();
        // The badge covers 18 pixels from 10 on, so y 19 is its middle row and x 10 its left edge.
        // The ring is one pixel wide and smoothed, so either of two neighbouring pixels may match,
        // with a wide tolerance.
        QVERIFY(near(shot.pixelColor(10, 19), colors.background1(), 40)
            || near(shot.pixelColor(11, 19), colors.background1(), 40));
        // The properties above could be right with nothing drawn, so the pixels in the status
        // colour are counted. Smoothing makes the exact number uncertain, hence a lower bound.
        int glyphPixels = 0;
        for (int y = 10; y < 28; ++y)
            for (int x = 10; x < 28; ++x)
                glyphPixels += near(shot.pixelColor(x, y), expected, 24) ? 1 : 0;
        QVERIFY2(glyphPixels > 12, qPrintable(QString::number(glyphPixels)));
    }

    void livePresenceReplacesTheGivenOneOnlyWhenOneIsGiven()
    {
        // An empty answer means the lookup does not know the person, and the presence given in QML
        // then stands, as for u-bo.
        PresenceLookup::instance().install([](const QString &id) -> std::optional<PresenceStatus> {
            return id == u"u-ada"_s ? std::optional(PresenceStatus::Busy) : std::nullopt;
        });
        test::QmlScene scene({300, 60});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Core
            import Vesk.Design
            import Vesk.DesignTest
            Row {
                FluentAvatar { objectName: "live"; name: "Ada"; userId: "u-ada"; presence: Records.Available }
                FluentAvatar { objectName: "unknown"; name: "Bo"; userId: "u-bo"; presence: Records.Away }
                FluentAvatar { objectName: "noPresence"; name: "Ada"; userId: "u-ada" }
                ConversationAvatar {
                    objectName: "oneToOne"
                    conversation: DesignTestKit.conversation(Records.OneToOne, [DesignTestKit.person("u-ada", "Ada", Records.Offline)])
                }
            }
        )"));
        // Reads the property anew on each call, so the same helper serves before and after the
        // lookup is replaced.
        auto shown = [&](const QString &name) { return scene.find(name)->property("shownPresence"); };
        QCOMPARE(shown(u"live"_s).toInt(), int(PresenceStatus::Busy));
        QCOMPARE(shown(u"unknown"_s).toInt(), int(PresenceStatus::Away));
        // The lookup knows u-ada as Busy, yet an avatar given no presence stays without one: live
        // data replaces a presence but does not add it.
        QVERIFY(shown(u"noPresence"_s).isNull());
        QQuickItem *conversationAvatar = scene.find(u"oneToOne"_s);
        QQuickItem *badge = test::findItem(conversationAvatar, u"presenceBadge"_s);
        QVERIFY(badge->isVisible());
        // The person was given as Offline, so Busy can only have come from the lookup.
        QCOMPARE(badge->property("status").toInt(), int(PresenceStatus::Busy));

        // A change in the registry reaches every avatar.
        PresenceLookup::instance().install([](const QString &) { return std::optional(PresenceStatus::DoNotDisturb); });
        // Compared at once, without polling: installing a lookup must update existing avatars
        // before install() returns.
        QCOMPARE(shown(u"live"_s).toInt(), int(PresenceStatus::DoNotDisturb));
        QCOMPARE(shown(u"unknown"_s).toInt(), int(PresenceStatus::DoNotDisturb));
        QVERIFY(shown(u"noPresence"_s).isNull());
    }

    void photosLoadOverHttpAtTheSizeShown()
    {
        standin::StandInService service;
        QVERIFY(service.start());
        // One route serves both outcomes: missing.png gets a 404 and any other name the red
        // picture.
        service.route("GET", u"/avatars/:name"_s, [](const standin::Request &request) {
            if (request.params.value(u"name"_s) == u"missing.png"_s)
                return standin::Reply::failure(404);
            return standin::Reply::text(solidPng(QColor(200, 30, 30)), 200, "image/png");
        });
        const QString origin = service.origin().toString();
        // The origin is captured by value because the lookup stays installed after this function's
        // locals are gone, until init() replaces it. u-ada and u-twin share one address, which
        // lets the test see whether downloads are shared between people.
        AvatarUrlLookup::instance().install([origin](const QString &id) -> std::optional<QUrl> {
            if (id == u"u-ada"_s || id == u"u-twin"_s)
                return QUrl(origin + u"/avatars/ada.png"_s);
            if (id == u"u-missing"_s)
                return QUrl(origin + u"/avatars/missing.png"_s);
            if (id == u"u-local"_s)
                return QUrl(u"file:///etc/hostname"_s);
            if (id == u"u-resource"_s)
                return QUrl(u"qrc:/fonts/Inter-Regular.otf"_s);
            return std::nullopt;
        });
        // The counter belongs to the singleton and may already include earlier downloads, so only
        // the difference is compared.
        const int downloadsBefore = AvatarImageCache::instance().downloadsStarted();

        test::QmlScene scene({400, 80});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Core
            import Vesk.Design
            import Vesk.DesignTest
            Row {
                spacing: 4
                FluentAvatar { objectName: "ada"; name: "Ada"; userId: "u-ada"; size: 32 }
                FluentAvatar { objectName: "twin"; name: "Ada"; userId: "u-twin"; size: 32 }
                FluentAvatar { objectName: "big"; name: "Ada"; userId: "u-ada"; size: 48 }
                FluentAvatar { objectName: "missing"; name: "Mo"; userId: "u-missing"; size: 32 }
                FluentAvatar { objectName: "local"; name: "Lu"; userId: "u-local"; size: 32 }
                FluentAvatar { objectName: "resource"; name: "Re"; userId: "u-resource"; size: 32 }
                FluentPersonAvatar {
                    objectName: "hidden"; size: 32; showPresence: false
                    person: DesignTestKit.person("u-ada", "Ada", Records.Available)
                }
            }
        )"));
        auto photoShown = [&](const QString &name) { return scene.find(name)->property("photoShown").toBool(); };
        // Downloading and decoding need the event loop, which this macro keeps running while it
        // polls.
        QTRY_VERIFY(photoShown(u"ada"_s) && photoShown(u"twin"_s) && photoShown(u"big"_s));
        // One download served every avatar and both sizes.
        QCOMPARE(AvatarImageCache::instance().downloadsStarted() - downloadsBefore, 2); // ada.png and missing.png
        // The server's own count confirms it: three avatars at two sizes led to a single request
        // for ada.png.
        QCOMPARE(service.requestsTo("GET", u"/avatars/ada.png"_s).size(), 1);
        const std::optional<QImage> cached
            = AvatarImageCache::instance().cached(QUrl(origin + u"/avatars/ada.png"_s), {48, 48});
        QVERIFY(cached);
        // The picture sent is 64 by 48, so a square result shows that the cache returns it fitted
        // to the size asked for.
        QCOMPARE(cached->size(), QSize(48, 48));

        // The photo fills the circle; outside it the window shows.
        QQuickItem *ada = scene.find(u"ada"_s);
        // At size 32 the centre is (16, 16) and the radius 16. The point (1, 1) lies about 21 from
        // the centre, so it is outside the circle and shows the white window.
        QVERIFY(near(scene.pixel(test::QmlScene::at(ada, 16, 16)), QColor(200, 30, 30)));
        QVERIFY(near(scene.pixel(test::QmlScene::at(ada, 1, 1)), Qt::white));

        // A failed photo and addresses that are not http(s) leave the initials.
        QTRY_COMPARE(service.requestsTo("GET", u"/avatars/missing.png"_s).size(), 1);
        // The request reaching the server is not enough: until the reply has been handled, a
        // missing photo could simply be one still on its way.
        QTRY_COMPARE(AvatarImageCache::instance().downloadsRunning(), 0); // the failure has been handed out
        // "hidden" has the address that worked for "ada" but keeps its initials, because its
        // showPresence is false.
        for (const QString &name : {u"missing"_s, u"local"_s, u"resource"_s, u"hidden"_s}) {
            QVERIFY2(!photoShown(name), qPrintable(name));
            QQuickItem *item = scene.find(name);
            const QString initialsName = item->property("name").toString();
            // The point (5, 16) is inside the circle but left of the centred initials, so it shows
            // plain background.
            QVERIFY2(
                near(scene.pixel(test::QmlScene::at(item, 5, 16)), pairBackground(initialsName)), qPrintable(name));
        }
        // The scheme decides: file and qrc are refused although both could be opened locally.
        QVERIFY(!AvatarImageCache::acceptsUrl(QUrl(u"file:///etc/hostname"_s)));
        QVERIFY(!AvatarImageCache::acceptsUrl(QUrl(u"qrc:/x.png"_s)));
        QVERIFY(AvatarImageCache::acceptsUrl(QUrl(u"https://example.org/a.png"_s)));
    }

    void groupAvatarSlices()
    {
        test::QmlScene scene({200, 80});
        scene.view().setColor(Qt::magenta);
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Core
            import Vesk.Design
            import Vesk.DesignTest
            Row {
                spacing: 8
                FluentAvatarGroup {
                    objectName: "four"; size: 64
                    people: [DesignTestKit.person("1", "Ada Lovelace"), DesignTestKit.person("2", "Bo Marsh"),
                             DesignTestKit.person("3", "Cy Young"), DesignTestKit.person("4", "Di Prince")]
                }
                FluentAvatarGroup { objectName: "one"; size: 32; people: [DesignTestKit.person("1", "Ada", Records.Busy)] }
                FluentAvatarGroup { objectName: "nobody"; size: 32; people: [] }
            }
        )"));
        QQuickItem *four = scene.find(u"four"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(four);
        QVERIFY(accessible);
        // The accessible name lists all four people, in the order given.
        QCOMPARE(accessible->text(QAccessible::Name), u"Ada Lovelace, Bo Marsh, Cy Young, Di Prince"_s);
        QCOMPARE(four->width(), 64.0);
        const QImage shot = scene.grab();
        // Reads every sample from the one image grabbed above, so all of them describe the same
        // frame.
        auto at
            = [&](QQuickItem *item, int x, int y) { return shot.pixelColor(test::QmlScene::at(item, x, y).toPoint()); };
        // The first person has the left half, the second the top right and the third the bottom
        // right. The points lie near the rim, about 28 from the centre with a radius of 32, to
        // stay clear of the initials.
        QVERIFY(near(at(four, 10, 50), pairBackground(u"Ada Lovelace"_s)));
        QVERIFY(near(at(four, 42, 5), pairBackground(u"Bo Marsh"_s)));
        QVERIFY(near(at(four, 42, 59), pairBackground(u"Cy Young"_s)));
        QVERIFY(near(at(four, 32, 10), FluentColors::light().background1())); // the 2-pixel gap
        QVERIFY(near(at(four, 1, 1), Qt::magenta)); // outside the circle
        QVERIFY(near(at(four, 62, 2), Qt::magenta));

        // The person is Busy, but a group shows no presence badge, even for a single member.
        QVERIFY(!test::findItem(scene.find(u"one"_s), u"presenceBadge"_s)->isVisible());
        // With nobody in it the group still paints a disc, in the colour pair at index 15 of the
        // avatar table.
        QVERIFY(near(at(scene.find(u"nobody"_s), 4, 16), FluentColors::avatarColorTable()[15].background));
    }

    // A slice as wide as half the disc shows its person's initials whole: none of their ink
    // touches the slice's sides ("BM" must not read "3M").
    void groupSliceInitialsWhole()
    {
        test::QmlScene scene({80, 80});
        scene.view().setColor(Qt::magenta);
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            import Vesk.DesignTest
            FluentAvatarGroup {
                objectName: "two"; size: 32
                people: [DesignTestKit.person("1", "Bo Marsh"), DesignTestKit.person("2", "Wim Mawson")]
            }
        )"));
        QQuickItem *two = scene.find(u"two"_s);
        const QImage shot = scene.grab();
        // The disc of 32 loses 2 to the gap, which leaves 15 for each slice: the first starts at 0
        // and the second at 17.
        const qreal half = (32.0 - 2) / 2;
        const struct {
            QString name;
            qreal left;
        } slices[] = {{u"Bo Marsh"_s, 0}, {u"Wim Mawson"_s, half + 2}};
        for (const auto &slice : slices) {
            const QColor ink = FluentColors::avatarColorsFor(slice.name).foreground;
            int inked = 0;
            for (int y = 6; y < 26; ++y) {
                for (int x = 0; x < int(half); ++x) {
                    const QColor colour
                        = shot.pixelColor(test::QmlScene::at(two, slice.left + x + 0.5, y + 0.5).toPoint());
                    // The tolerance of 60 also counts smoothed edge pixels as ink, so a letter
                    // that barely reaches the side is noticed.
                    if (!near(colour, ink, 60))
                        continue;
                    ++inked;
                    // With a slice of 15, ink may appear at x 1 to 13; at 0 or 14 it touches a
                    // side and the initials may be cut.
                    QVERIFY2(x >= 1 && x < int(half) - 1,
                        qPrintable(u"%1's initials touch the slice's side at x %2"_s.arg(slice.name).arg(x)));
                }
            }
            // Without this the loop would also pass if no initials were drawn at all.
            QVERIFY2(inked > 6, qPrintable(slice.name));
        }
    }
};

VESK_TEST_MAIN(TestAvatars)
#include "tst_avatars.moc"

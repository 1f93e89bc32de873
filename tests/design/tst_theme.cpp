/*
 * Checks the two palettes, the avatar colours derived from names, the type styles, and the theme
 * data built from a palette and a density. It then follows them into use: a local FluentTheme
 * picks light or dark from its mode and the system's appearance, and QML scenes show bindings,
 * pixels and line heights following the styles. Many expected values are written out as numbers,
 * so a changed design value has to be changed here too.
 */
#include "design_testkit.h"
#include "test_main.h"

#include "design/theme/fluent_colors.h"
#include "design/theme/fluent_theme.h"
#include "design/theme/fluent_typography.h"

#include <QFontInfo>
#include <QMetaProperty>
#include <QQuickItem>
#include <QSignalSpy>

using namespace vesk;

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // The shared theme outlives a test, so light is put back after each one. The QML colour test
    // expects to start in light and leaves the theme dark.
    void cleanup() { test::useTheme(false); }

    void palettesHoldEveryRole()
    {
        // The roles are counted through the meta-object, so adding or dropping a colour property
        // changes the total. propertyOffset skips inherited properties, and the type test leaves
        // out those that are not colours.
        const QMetaObject &meta = FluentColors::staticMetaObject;
        int colours = 0;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            colours += meta.property(i).metaType() == QMetaType::fromType<QColor>() ? 1 : 0;
        QCOMPARE(colours, 56);
        QVERIFY(!FluentColors::light().isDark());
        QVERIFY(FluentColors::dark().isDark());
        // Spot checks at both ends of the table and the one role both palettes share.
        QCOMPARE(FluentColors::light().foreground1(), QColor::fromRgba(0xFF242424));
        QCOMPARE(FluentColors::dark().foreground1(), QColor::fromRgba(0xFFFFFFFF));
        // fromRgba reads the value as AARRGGBB and keeps the alpha, so the scrims are black at
        // 0x66 (102 of 255, or 40%) and 0x99 (153 of 255, or 60%).
        QCOMPARE(FluentColors::light().scrim(), QColor::fromRgba(0x66000000));
        QCOMPARE(FluentColors::dark().scrim(), QColor::fromRgba(0x99000000));
        QCOMPARE(FluentColors::light().brandBackground(), QColor::fromRgba(0xFF4560F5));
        QCOMPARE(FluentColors::dark().brandBackgroundPressed(), QColor::fromRgba(0xFF2338AC));
        QCOMPARE(FluentColors::light().presenceAway(), FluentColors::dark().presenceAway());
        QCOMPARE(FluentColors::light().presenceAway(), QColor::fromRgba(0xFFFFAA44));
        QCOMPARE(FluentColors::dark().strokeSubtle(), QColor::fromRgba(0x1AFFFFFF));
    }

    // The hash starts at 0 and becomes h * 31 plus the next UTF-16 unit; the index is h % 16. For
    // "abc" that is 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354, and 96354 % 16 = 2.
    // An empty name leaves h at 0.
    void avatarColoursFollowTheNameHash_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("a, h = 97") << QStringLiteral("a") << 1;
        QTest::newRow("abc, h = 96354") << QStringLiteral("abc") << 2;
        QTest::newRow("?, h = 63") << QStringLiteral("?") << 15;
        QTest::newRow("case matters") << QStringLiteral("A") << (65 % 16);
        QTest::newRow("spaces matter") << QStringLiteral(" a") << int(((32 * 31) + 97) % 16);
    }

    void avatarColoursFollowTheNameHash()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(FluentColors::avatarColorIndexFor(name), index);
        QCOMPARE(FluentColors::avatarColorsFor(name), FluentColors::avatarColorTable()[size_t(index)]);
    }

    void avatarHashOfALongNameStaysBelowTwoToThe31()
    {
        // This name would drive an unreduced hash far past 64 bits. The reference loop reduces at
        // each step: h stays below 2^31, so h * 31 + 65535 stays below 2^36 and cannot overflow a
        // qint64. As 16 divides 2^31, the reduction does not alter h % 16; it only keeps h in
        // range and non-negative.
        const QString name = QString(5000, QChar(0xFFFF)) + QStringLiteral("Zoë Ångström");
        qint64 h = 0;
        for (const QChar unit : name)
            h = (h * 31 + unit.unicode()) % (qint64(1) << 31);
        QCOMPARE(FluentColors::avatarColorIndexFor(name), int(h % 16));
        // The empty name and "?" take entries 0 and 15, the two ends of the index range.
        QCOMPARE(FluentColors::avatarColorsFor(QString()).background, QColor::fromRgba(0xFFFDE7E9));
        QCOMPARE(FluentColors::avatarColorsFor(QStringLiteral("?")).foreground, QColor::fromRgba(0xFF424242));
    }

    void typeRampStyles()
    {
        // heightMultiple is the line height divided by the font size, 20 over 14 for body1.
        QCOMPARE(FluentTypography::body1().heightMultiple(), 20.0 / 14.0);
        QCOMPARE(FluentTypography::display().letterSpacing, -2.0);
        QCOMPARE(FluentTypography::display().weight, 700);
        QCOMPARE(FluentTypography::headerTitle().size, 18.0);
        QCOMPARE(FluentTypography::caption2Strong().lineHeight, 14.0);
        QCOMPARE(FluentTypography::families().first(), QStringLiteral("Inter"));
        QCOMPARE(FluentTypography::families().last(), QStringLiteral("sans-serif"));
        QCOMPARE(FluentTypography::families().size(), 11);

        const QFont font = FluentTypography::body1Strong().font();
        QCOMPARE(font.families(), FluentTypography::families());
        QCOMPARE(font.pixelSize(), 14);
        QCOMPARE(font.weight(), QFont::DemiBold);
        // The families are only a request; QFontInfo tells which face Qt matched, so this fails if
        // Inter is not available and a fallback is taken.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Inter"));
        // What QML reads through the singleton is the ramp's own style, with its own values.
        const FluentTextStyle caption
            = FluentTypography::create(nullptr, nullptr)->property("caption1").value<FluentTextStyle>();
        // The equality would still hold if the ramp itself changed, so the numbers are pinned as
        // well.
        QCOMPARE(caption, FluentTypography::caption1());
        QCOMPARE(caption.size, 12.0);
        QCOMPARE(caption.lineHeight, 16.0);
        QCOMPARE(caption.weight, 400);
        QVERIFY(caption != FluentTypography::caption1Strong());
    }

    void textThemeColoursTwoSmallRolesWithTheSecondaryColour()
    {
        const FluentTextTheme theme = FluentTypography::toTextTheme(Qt::black, Qt::gray);
        QCOMPARE(theme.bodySmall.color, QColor(Qt::gray));
        QCOMPARE(theme.labelSmall.color, QColor(Qt::gray));
        QCOMPARE(theme.labelMedium.color, QColor(Qt::black));
        QCOMPARE(theme.displayLarge.style, FluentTypography::display());
        QCOMPARE(theme.titleSmall.style, FluentTypography::body1Strong());
        QCOMPARE(theme.labelSmall.style, FluentTypography::caption2());
    }

    void themeDataFromAPalette()
    {
        const FluentThemeData light = buildFluentThemeData(FluentColors::light(), FluentDensity::Compact);
        const FluentThemeData dark = buildFluentThemeData(FluentColors::dark(), FluentDensity::Comfortable);
        QCOMPARE(light.density, FluentDensity::Compact);
        QCOMPARE(light.tooltip.background, QColor::fromRgba(0xFFFFFFFF));
        QCOMPARE(dark.tooltip.background, QColor::fromRgba(0xFF333333));
        QCOMPARE(dark.colorScheme.surfaceContainerHighest, FluentColors::dark().background5());
        QCOMPARE(light.colorScheme.onPrimary, QColor::fromRgba(0xFFFFFFFF));
        QCOMPARE(light.colorScheme.surfaceTint.alpha(), 0);
        QCOMPARE(light.input.borderWidth, 1.0);
        QCOMPARE(light.input.focusedBorderWidth, 2.0);
        QCOMPARE(light.input.focusedBorderColor, FluentColors::light().brandStroke1());
        QCOMPARE(light.scrollbar.thumbColor.alpha(), 128);
        QCOMPARE(light.dialog.radius, 14.0);
        // bodySmall is one of the roles that take the secondary colour, which in the theme data is
        // foreground3.
        QCOMPARE(light.textTheme.bodySmall.color, FluentColors::light().foreground3());
        QCOMPARE(toString(FluentDensity::Compact), QStringLiteral("FluentDensity.compact"));
    }

    void themeModeAndSystemAppearancePickThePalette()
    {
        FluentTheme theme(nullptr);
        QSignalSpy changed(&theme, &FluentTheme::changed);
        const FluentThemeData light = buildFluentThemeData(FluentColors::light(), FluentDensity::Comfortable);
        const FluentThemeData dark = buildFluentThemeData(FluentColors::dark(), FluentDensity::Comfortable);

        // These themes are freshly built but equal to what a new FluentTheme starts with, so
        // setting them must not signal.
        theme.setThemes(light, dark, ThemeMode::System);
        QCOMPARE(changed.count(), 0); // nothing changed
        QVERIFY(!theme.isDark());
        // The two signals counted below come from the system going dark in system mode and from
        // the switch to light mode. When the system goes light again the mode is already light, so
        // nothing changes and the count stays at 2.
        theme.setSystemDark(true);
        QVERIFY(theme.isDark());
        // Addresses are compared: colors must refer to the shared dark palette itself, not to an
        // equal copy.
        QCOMPARE(&theme.colors(), &FluentColors::dark());
        theme.setThemes(light, dark, ThemeMode::Light);
        QVERIFY(!theme.isDark());
        theme.setSystemDark(false); // followed only in the system mode
        QCOMPARE(changed.count(), 2);
        theme.setThemes(light, dark, ThemeMode::Dark);
        QCOMPARE(&theme.colors(), &FluentColors::dark());
    }

    void qmlBindingsSwitchAtOnce()
    {
        test::QmlScene scene({100, 60});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Rectangle {
                objectName: "surface"
                color: FluentTheme.colors.background1
                FluentText { objectName: "label"; text: "Aa"; color: FluentTheme.colors.foreground1 }
            }
        )"));
        auto *surface = scene.find(QStringLiteral("surface"));
        QCOMPARE(surface->property("color").value<QColor>(), QColor::fromRgba(0xFFFFFFFF));
        test::useTheme(true);
        QCOMPARE(surface->property("color").value<QColor>(), QColor::fromRgba(0xFF292929));
        QCOMPARE(scene.find(QStringLiteral("label"))->property("color").value<QColor>(), QColor::fromRgba(0xFFFFFFFF));
        // The properties show that the bindings ran, the pixel that the scene was painted with the
        // new colour. The point is near the bottom right corner, clear of the label at the top
        // left.
        QCOMPARE(scene.pixel({90, 50}), QColor::fromRgba(0xFF292929));
    }

    // Each line is exactly the style's line height, whatever the font's own height.
    void fluentTextLinesAreTheStylesLineHeight()
    {
        test::QmlScene scene({200, 200});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Column {
                FluentText { objectName: "one"; text: "Hxg"; textStyle: FluentTypography.body1 }
                FluentText { objectName: "two"; text: "Hxg\nHxg"; textStyle: FluentTypography.caption1 }
                FluentText { objectName: "display"; text: "Hxg"; textStyle: FluentTypography.display }
            }
        )"));
        QCOMPARE(scene.find(QStringLiteral("one"))->height(), 20.0);
        // Two lines of caption1 at 16 each make 32, with nothing added between them.
        QCOMPARE(scene.find(QStringLiteral("two"))->height(), 32.0);
        QCOMPARE(scene.find(QStringLiteral("display"))->height(), 92.0);
    }
};

VESK_TEST_MAIN(TestTheme)
#include "tst_theme.moc"

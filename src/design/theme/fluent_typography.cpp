/*
 * Defines the type scale: named text styles with size, line height, weight and letter spacing, and
 * their conversion to fonts. Each style is a shared constant; toTextTheme pairs them with two
 * colours to fill the text roles of a theme, and FluentTextStyle::font turns one into a QFont
 * using the common family list. leadingAbove goes through font() as well, so its measurements
 * match the text that is drawn with it.
 */
#include "design/theme/fluent_typography.h"

#include "core/state/qml_singleton.h"

#include <QFontMetricsF>

namespace vesk {

namespace {

// Line height comes before size, as in "20/14" read backwards from the struct's order. Both are
// qreal, so swapped arguments would compile without complaint.
FluentTextStyle style(qreal lineHeight, qreal size, int weight = 400, qreal letterSpacing = 0)
{
    return FluentTextStyle{.size = size, .lineHeight = lineHeight, .weight = weight, .letterSpacing = letterSpacing};
}

} // namespace

QFont FluentTextStyle::font() const
{
    QFont font;
    font.setFamilies(FluentTypography::families());
    // QFont takes whole pixels only, so a size of 13.5 becomes 14.
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    // Zero leaves the font's own spacing untouched. Other values are absolute pixels added between
    // letters, and negative ones tighten the text.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

qreal FluentTextStyle::leadingAbove() const
{
    const QFontMetricsF metrics(font());
    // Splits the room left in the line equally above and below the glyphs. With line height 20,
    // ascent 13 and descent 4 it gives (20 - 17) / 2 = 1.5. The result is negative when the font
    // is taller than the line.
    return (lineHeight - (metrics.ascent() + metrics.descent())) / 2;
}

const QStringList &FluentTypography::families()
{
    // Order is preference: Qt tries the families from first to last, so the generic sans-serif
    // must stay at the end.
    static const QStringList list = {
        QStringLiteral("Inter"),
        QStringLiteral("Noto Sans"),
        QStringLiteral("Source Sans 3"),
        QStringLiteral("Segoe UI Variable Text"),
        QStringLiteral("SF Pro Text"),
        QStringLiteral("Roboto"),
        QStringLiteral("Ubuntu"),
        QStringLiteral("Segoe UI"),
        QStringLiteral("Helvetica Neue"),
        QStringLiteral("Arial"),
        QStringLiteral("sans-serif"),
    };
    return list;
}

QFont FluentTypography::emojiFont(int pixelSize)
{
    QFont font;
    // The emoji family goes first so that it wins over text fonts that also have a glyph for the
    // character; the usual families remain as fallback.
    font.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + families());
    font.setPixelSize(pixelSize);
    return font;
}

// Each style is made once, on first use, and shared afterwards.
#define VESK_TEXT_STYLE(name, ...)                                                                                     \
    const FluentTextStyle &FluentTypography::name()                                                                    \
    {                                                                                                                  \
        static const FluentTextStyle value = style(__VA_ARGS__);                                                       \
        return value;                                                                                                  \
    }

// Arguments go to style(): line height 92, size 68, weight 700, spacing -2. Those left out take
// its defaults, so body1 is 20, 14 at weight 400 with no extra spacing.
VESK_TEXT_STYLE(display, 92, 68, 700, -2.0)
VESK_TEXT_STYLE(largeTitle, 52, 40, 600)
VESK_TEXT_STYLE(title1, 40, 32, 600)
VESK_TEXT_STYLE(title2, 36, 28, 600)
VESK_TEXT_STYLE(title3, 32, 24, 600)
VESK_TEXT_STYLE(title3Stronger, 32, 24, 700)
VESK_TEXT_STYLE(subtitle1, 28, 20, 600)
VESK_TEXT_STYLE(subtitle2, 22, 16, 600)
VESK_TEXT_STYLE(subtitle2Stronger, 22, 16, 700)
VESK_TEXT_STYLE(headerTitle, 24, 18, 700)
VESK_TEXT_STYLE(body1, 20, 14)
VESK_TEXT_STYLE(body1Strong, 20, 14, 600)
VESK_TEXT_STYLE(body1Stronger, 20, 14, 700)
VESK_TEXT_STYLE(body2, 22, 16)
VESK_TEXT_STYLE(caption1, 16, 12)
VESK_TEXT_STYLE(caption1Strong, 16, 12, 600)
VESK_TEXT_STYLE(caption2, 14, 10)
VESK_TEXT_STYLE(caption2Strong, 14, 10, 600)

#undef VESK_TEXT_STYLE

FluentTextTheme FluentTypography::toTextTheme(const QColor &primary, const QColor &secondary)
{
    // There are more roles than distinct styles, so title1 and body1Strong each serve two. The
    // secondary colour goes only to bodySmall and labelSmall.
    return FluentTextTheme{
        .displayLarge = {display(), primary},
        .displayMedium = {largeTitle(), primary},
        .displaySmall = {title1(), primary},
        .headlineLarge = {title1(), primary},
        .headlineMedium = {title2(), primary},
        .headlineSmall = {title3(), primary},
        .titleLarge = {subtitle1(), primary},
        .titleMedium = {subtitle2(), primary},
        .titleSmall = {body1Strong(), primary},
        .bodyLarge = {body2(), primary},
        .bodyMedium = {body1(), primary},
        .bodySmall = {caption1(), secondary},
        .labelLarge = {body1Strong(), primary},
        .labelMedium = {caption1Strong(), primary},
        .labelSmall = {caption2(), secondary},
    };
}

FluentTypography *FluentTypography::create(QQmlEngine *, QJSEngine *)
{
    // Static and without a parent, so repeated calls hand out the same object.
    static FluentTypography typography(nullptr);
    return lendToQml(typography);
}

} // namespace vesk

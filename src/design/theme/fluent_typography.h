#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// One text style of the type ramp: family "Inter" with its fallbacks, a size, a line height
// and a weight. Styles carry no colour. QML applies one with FluentText:
//
//     FluentText { textStyle: FluentTypography.body1; color: FluentTheme.colors.foreground1 }
struct FluentTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(fluentTextStyle)
    Q_PROPERTY(QFont font READ font)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(qreal leadingAbove READ leadingAbove)
public:
    qreal size = 14; // logical pixels
    qreal lineHeight = 20; // logical pixels; the extra leading is split evenly above and below
    int weight = 400; // 100 to 900
    qreal letterSpacing = 0; // logical pixels, added after every character

    // The font of the style, with the fallback families in order.
    QFont font() const;
    // Line height as a multiple of the size.
    qreal heightMultiple() const { return lineHeight / size; }
    // Half the space between the line height and the font's own height: Qt Quick puts all
    // of it below the glyphs, so FluentText moves the text down by this much.
    qreal leadingAbove() const;

    friend bool operator==(const FluentTextStyle &, const FluentTextStyle &) = default;
};

// The fifteen roles of a text theme, each a style of the ramp with a colour.
struct FluentTextTheme {
    struct Role {
        FluentTextStyle style;
        QColor color;
        friend bool operator==(const Role &, const Role &) = default;
    };
    Role displayLarge, displayMedium, displaySmall;
    Role headlineLarge, headlineMedium, headlineSmall;
    Role titleLarge, titleMedium, titleSmall;
    Role bodyLarge, bodyMedium, bodySmall;
    Role labelLarge, labelMedium, labelSmall;

    friend bool operator==(const FluentTextTheme &, const FluentTextTheme &) = default;
};

// The type ramp, constants of the process. QML reads it as the singleton FluentTypography.
class FluentTypography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vesk::FluentTextStyle display READ display CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle largeTitle READ largeTitle CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle title1 READ title1 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle title2 READ title2 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle title3 READ title3 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle title3Stronger READ title3Stronger CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle subtitle1 READ subtitle1 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle subtitle2 READ subtitle2 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle subtitle2Stronger READ subtitle2Stronger CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle body1 READ body1 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle body1Strong READ body1Strong CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle body1Stronger READ body1Stronger CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle body2 READ body2 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle caption1 READ caption1 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle caption1Strong READ caption1Strong CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle caption2 READ caption2 CONSTANT)
    Q_PROPERTY(vesk::FluentTextStyle caption2Strong READ caption2Strong CONSTANT)
    Q_PROPERTY(QStringList families READ families CONSTANT)
public:
    // The family "Inter" followed by its fallbacks, in order.
    static const QStringList &families();

    static const FluentTextStyle &display();
    static const FluentTextStyle &largeTitle();
    static const FluentTextStyle &title1();
    static const FluentTextStyle &title2();
    static const FluentTextStyle &title3();
    static const FluentTextStyle &title3Stronger();
    static const FluentTextStyle &subtitle1();
    static const FluentTextStyle &subtitle2();
    static const FluentTextStyle &subtitle2Stronger();
    static const FluentTextStyle &headerTitle();
    static const FluentTextStyle &body1();
    static const FluentTextStyle &body1Strong();
    static const FluentTextStyle &body1Stronger();
    static const FluentTextStyle &body2();
    static const FluentTextStyle &caption1();
    static const FluentTextStyle &caption1Strong();
    static const FluentTextStyle &caption2();
    static const FluentTextStyle &caption2Strong();

    // The font of a text made of emoji alone (reactions, the emoji grid): the system's colour emoji
    // face first, so that a character that also has a plain form, such as the heart, is drawn in
    // colour (Qt picks a face by character and does not read the emoji variation selector).
    Q_INVOKABLE static QFont emojiFont(int pixelSize);

    // The text theme coloured with `primary`, except the two small roles in `secondary`.
    static FluentTextTheme toTextTheme(const QColor &primary, const QColor &secondary);

    static FluentTypography *create(QQmlEngine *, QJSEngine *);

private:
    explicit FluentTypography(QObject *parent) : QObject(parent) { }
};

} // namespace vesk

import QtQuick
import QtQuick.Layouts
import Vesk.Design

// Text in one style of the type ramp, each line exactly the style's line height with the glyphs
// centred in it. The caller gives the colour.
Text {
    property fluentTextStyle textStyle: FluentTypography.body1

    font: textStyle.font
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    topPadding: textStyle.leadingAbove
    bottomPadding: -textStyle.leadingAbove
    color: FluentTheme.colors.foreground1
    // Layouts round sizes down to whole pixels: a fraction short, a text would be elided.
    Layout.preferredWidth: Math.ceil(implicitWidth)
}

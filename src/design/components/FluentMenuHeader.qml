import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A small heading between menu entries.
FluentText {
    Layout.fillWidth: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 8 + textStyle.leadingAbove
    bottomPadding: 4 - textStyle.leadingAbove
    textStyle: FluentTypography.caption1Strong
    color: FluentTheme.colors.foreground3
    elide: Text.ElideRight
}

import QtQuick
import Vesk.Design

// The button that adds a reaction under a message.
FluentPressable {
    id: root

    property var pressAction: null

    tapAction: root.pressAction
    semanticLabel: root.tooltip
    restBackground: FluentTheme.colors.background1
    borderWidth: 1
    borderColor: FluentTheme.colors.stroke2
    borderRadius: 13
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4

    contentItem: FluentIcon {
        glyph: 0xE5C8
        size: 18
        color: FluentTheme.colors.foreground3
    }
}

import QtQuick
import Vesk.Design

// A reaction under a message: its emoji and how many reacted. It shows no hover or press
// feedback; with a tap action it is a button that Tab reaches, with the focus ring in keyboard
// navigation, and is read as its emoji and count.
FluentPressable {
    id: root

    property string emoji: ""
    property int count: 0

    // Only a tap is something the keyboard can do: a chip without one stays out of the Tab order.
    focusPolicy: root.interactive && root.tapAction !== null ? Qt.StrongFocus : Qt.NoFocus
    activeFocusOnTab: root.interactive && root.tapAction !== null
    accessibleRole: root.tapAction !== null ? Accessible.Button : Accessible.StaticText
    semanticLabel: root.emoji + " " + root.count
    restBackground: FluentTheme.colors.background1
    hoverBackground: FluentTheme.colors.background1
    pressedBackground: FluentTheme.colors.background1
    borderWidth: 1
    borderColor: FluentTheme.colors.stroke2
    borderRadius: 13
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4

    contentItem: Row {
        spacing: 2

        Text {
            text: root.emoji
            font: FluentTypography.emojiFont(14)
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            // Read with the count, as the chip's name.
            Accessible.ignored: true
        }

        FluentText {
            anchors.verticalCenter: parent.verticalCenter
            text: String(root.count)
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
            Accessible.ignored: true
        }
    }
}

import QtQuick
import Vesk.Design

// A reaction under a message: its emoji and how many reacted. It shows no hover or press
// feedback; it is announced as a button only when it has a tap action.
Rectangle {
    id: root

    property string emoji: ""
    property int count: 0
    property var tapAction: null
    property var longPressAction: null
    property var secondaryTapAction: null

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    color: FluentTheme.colors.background1
    border.width: 1
    border.color: FluentTheme.colors.stroke2
    radius: 13
    Accessible.role: root.tapAction !== null ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.emoji + " " + root.count
    Accessible.onPressAction: root.tapAction !== null && root.tapAction.call(null)

    Row {
        id: row

        x: 8
        y: 4
        spacing: 2

        Text {
            text: root.emoji
            font: FluentTypography.emojiFont(14)
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
        }

        FluentText {
            anchors.verticalCenter: parent.verticalCenter
            text: String(root.count)
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.tapAction !== null || root.longPressAction !== null || root.secondaryTapAction !== null
        acceptedButtons: (root.tapAction !== null || root.longPressAction !== null ? Qt.LeftButton : Qt.NoButton)
            | (root.secondaryTapAction !== null ? Qt.RightButton : Qt.NoButton)
        onClicked: mouse => mouse.button === Qt.RightButton ? root.secondaryTapAction.call(null)
            : root.tapAction !== null && root.tapAction.call(null)
        onPressAndHold: mouse => root.longPressAction !== null ? root.longPressAction.call(null) : mouse.accepted = false
    }
}

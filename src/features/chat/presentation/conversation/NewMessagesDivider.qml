import QtQuick
import Vesk.Design
import Vesk.L10n

// "New messages" across the list, above the first message not read yet (see ChatMessageList).
Item {
    id: root

    objectName: "new-messages-divider"
    implicitHeight: 12 + dividerLabel.implicitHeight + 4

    Rectangle {
        y: 12 + Math.round(dividerLabel.implicitHeight / 2)
        width: parent.width
        height: 1
        color: FluentTheme.colors.unreadAccent
    }

    FluentText {
        id: dividerLabel

        y: 12
        anchors.horizontalCenter: parent.horizontalCenter
        leftPadding: 8
        rightPadding: 8
        text: L10n.french ? "Nouveaux messages" : "New messages"
        textStyle: FluentTypography.caption2Strong
        color: FluentTheme.colors.unreadAccent

        Rectangle {
            z: -1
            anchors.fill: parent
            color: FluentTheme.colors.background1
        }
    }
}

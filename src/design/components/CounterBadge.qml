import QtQuick
import Vesk.Design

// A count of unread items; "99+" from 100 up. Callers show it for positive counts only.
Rectangle {
    id: root

    property int count: 0

    implicitWidth: Math.max(16, text.implicitWidth + 8)
    implicitHeight: 16
    radius: 8
    color: FluentTheme.colors.unreadAccent
    border.width: 1
    border.color: FluentTheme.colors.background1

    Text {
        id: text

        objectName: "counterText"
        anchors.centerIn: parent
        text: root.count < 100 ? String(root.count) : "99+"
        font: FluentTypography.caption2Strong.font
        color: "#FFFFFFFF"
    }
}

import QtQuick
import Vesk.Design

// "Urgent" or "Important" at the top of a message's bubble (see MessageBubble).
Row {
    id: root

    required property MessageBubble bubble

    objectName: "message-priority"
    spacing: 4
    bottomPadding: 4

    FluentIcon {
        glyph: root.bubble.priority === 2 ? 0xE01D : 0xF49E
        size: 14
        color: FluentTheme.colors.dangerForeground
        anchors.verticalCenter: parent.verticalCenter
    }

    FluentText {
        text: root.bubble.priority === 2 ? "Urgent" : "Important"
        textStyle: FluentTypography.caption1Strong
        color: FluentTheme.colors.dangerForeground
    }
}

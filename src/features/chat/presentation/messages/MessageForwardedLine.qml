import QtQuick
import Vesk.Design
import Vesk.L10n

// "Forwarded from" above a forwarded message (see MessageBubble).
Row {
    id: root

    required property MessageBubble bubble

    objectName: "message-forwarded"
    spacing: 4
    bottomPadding: 2

    FluentIcon {
        glyph: 0xF156
        size: 12
        color: FluentTheme.colors.foreground3
        anchors.verticalCenter: parent.verticalCenter
    }

    FluentText {
        text: (L10n.french ? "Transféré de " : "Forwarded from ")
            + (root.bubble.message !== null ? root.bubble.message.forwardedFrom : "")
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.foreground3
    }
}

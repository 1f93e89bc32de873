import QtQuick
import Vesk.Design
import Vesk.L10n

// The placeholder of a deleted message, in its bubble (see MessageBubble).
FluentText {
    id: root

    required property MessageBubble bubble

    objectName: "message-deleted"
    width: root.bubble.innerWidth
    text: L10n.french ? "Message supprimé" : "Deleted message"
    textStyle: FluentTypography.body1
    font.italic: true
    color: FluentTheme.colors.foreground3
    wrapMode: Text.Wrap
}

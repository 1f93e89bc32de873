import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The count of a message's thread replies, which opens the thread (see MessageBubble).
FluentPressable {
    id: root

    required property MessageBubble bubble
    readonly property string countText: ThreadTexts.repliesCount(L10n.current,
        root.bubble.message !== null ? root.bubble.message.replyCount : 0)

    objectName: "thread-chip-" + root.bubble.messageId
    topPadding: 4
    borderRadius: 4
    tooltip: root.countText
    semanticLabel: root.countText
    tapAction: () => root.bubble.openThreadAction.call(null, root.bubble.messageId)

    contentItem: Row {
        spacing: 4

        FluentIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xF306
            size: 16
            color: FluentTheme.colors.linkForeground
        }

        FluentText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.countText
            textStyle: FluentTypography.caption1Strong
            color: FluentTheme.colors.linkForeground
        }
    }
}

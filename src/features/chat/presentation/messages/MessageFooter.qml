import QtQuick
import Vesk.Design
import Vesk.L10n

// What stands under a message's bubble, each part only when the message has it (see
// MessageBubble): the link preview, the files, the thread chip, the edited mark, the delivery
// line and the reactions. Mine stand at the right edge.
Column {
    id: root

    required property MessageBubble bubble

    spacing: 0

    FluentLoader {
        anchors.right: root.bubble.mine ? root.right : undefined
        active: root.bubble.link !== ""
        source: "MessageLinkPreview.qml"
        initialProperties: ({bubble: root.bubble})
    }

    // The flows take the width they are given, not their implicit one.
    FluentLoader {
        id: attachmentRow

        width: attachmentRow.item !== null ? attachmentRow.item.width : 0
        anchors.right: root.bubble.mine ? root.right : undefined
        active: root.bubble.hasFiles
        source: "MessageAttachmentRow.qml"
        initialProperties: ({bubble: root.bubble})
    }

    FluentLoader {
        anchors.right: root.bubble.mine ? root.right : undefined
        active: root.bubble.hasThreadChip
        source: "MessageThreadChip.qml"
        initialProperties: ({bubble: root.bubble})
    }

    FluentText {
        objectName: "message-edited"
        visible: root.bubble.edited
        anchors.right: root.bubble.mine ? root.right : undefined
        topPadding: 2
        text: L10n.french ? "Modifié" : "Edited"
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.foreground3
    }

    FluentLoader {
        anchors.right: root.bubble.mine ? root.right : undefined
        active: root.bubble.delivery !== 1
        source: "MessageDeliveryLine.qml"
        initialProperties: ({bubble: root.bubble})
    }

    FluentLoader {
        id: reactionRow

        width: reactionRow.item !== null ? reactionRow.item.width : 0
        anchors.right: root.bubble.mine ? root.right : undefined
        active: root.bubble.hasReactions
        source: "MessageReactionRow.qml"
        initialProperties: ({bubble: root.bubble})
    }
}

pragma ComponentBehavior: Bound
import QtQuick

// A message's files, in the message's order (see MessageBubble).
Flow {
    id: root

    required property MessageBubble bubble
    // Told after each layout, not bound: a binding on the items' sizes runs while the repeater
    // makes them.
    property real lineWidth: 0

    objectName: "message-attachments"
    width: root.bubble.mine ? Math.min(root.bubble.columnWidth, root.bubble.maxWidth, root.lineWidth)
        : Math.min(root.bubble.columnWidth, root.bubble.maxWidth)
    onPositioningComplete: root.lineWidth = root.bubble.lineWidth(root)
    topPadding: 4
    spacing: 6

    Repeater {
        model: root.bubble.message !== null ? root.bubble.message.attachments : []

        MessageAttachmentView {
            required property var modelData

            objectName: "attachment-" + root.bubble.messageId + "-" + modelData.fileRef
            attachment: modelData
            maxWidth: Math.min(root.bubble.maxWidth, 380)
            messageId: root.bubble.messageId
            media: root.bubble.actions !== null ? root.bubble.actions.media : null
        }
    }
}

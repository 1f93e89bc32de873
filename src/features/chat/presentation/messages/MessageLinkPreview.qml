import QtQuick

// The preview card of the first link in a message's text, under its bubble (see MessageBubble).
Item {
    id: root

    required property MessageBubble bubble

    implicitWidth: card.implicitWidth
    implicitHeight: card.visible && card.implicitHeight > 0 ? card.implicitHeight + 4 : 0

    LinkPreviewCard {
        id: card

        objectName: "link-preview-card-" + root.bubble.messageId
        y: 4
        url: root.bubble.link
        maxWidth: Math.min(root.bubble.maxWidth, 380)
        messageId: root.bubble.messageId
    }
}

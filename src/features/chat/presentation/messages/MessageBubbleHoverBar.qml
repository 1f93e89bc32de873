import QtQuick

// The hover bar of a message under the pointer (see MessageBubble).
MessageHoverActions {
    id: root

    required property MessageBubble bubble

    objectName: "message-hover-actions"
    actions: root.bubble.actions
    messageId: root.bubble.messageId
    snapshot: () => root.bubble.snapshot()
}

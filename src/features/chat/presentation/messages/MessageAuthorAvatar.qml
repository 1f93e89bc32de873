import QtQuick
import Vesk.Core
import Vesk.Design

// The author's avatar beside the first of someone else's messages in a run (see MessageBubble).
FluentAvatar {
    id: root

    required property MessageBubble bubble

    objectName: "message-avatar"
    size: 32
    name: root.bubble.senderName
    userId: root.bubble.message !== null ? root.bubble.message.authorId : ""
    presence: Records.Offline
}

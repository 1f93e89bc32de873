pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// A message's reactions, in the message's order, and the chip that adds one (see MessageBubble).
Flow {
    id: root

    required property MessageBubble bubble
    // Told after each layout, as the files' width.
    property real lineWidth: 0

    objectName: "message-reactions"
    width: root.bubble.mine ? Math.min(root.bubble.columnWidth, root.bubble.maxWidth, root.lineWidth)
        : Math.min(root.bubble.columnWidth, root.bubble.maxWidth)
    onPositioningComplete: root.lineWidth = root.bubble.lineWidth(root)
    topPadding: 2
    spacing: 2

    Repeater {
        model: root.bubble.message !== null ? root.bubble.message.reactions : []

        ReactionChip {
            required property var modelData

            objectName: "reaction-" + modelData.emoji
            emoji: modelData.emoji
            count: modelData.count
            tapAction: root.bubble.actions !== null
                ? () => root.bubble.actions.react(root.bubble.messageId, modelData.emoji) : null
            longPressAction: root.bubble.reactionDetails
            secondaryTapAction: root.bubble.reactionDetails
        }
    }

    AddReactionChip {
        id: addReaction

        objectName: "add-reaction-chip"
        visible: root.bubble.actions !== null
        tooltip: L10n.french ? "Ajouter une réaction" : "Add reaction"
        pressAction: () => root.bubble.actions.openReactionPicker(addReaction, root.bubble.messageId)
    }
}

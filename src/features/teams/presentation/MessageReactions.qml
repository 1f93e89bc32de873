pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// The reactions under a post or a side chat message, one chip each (a tap toggles the member's
// own), then the chip that offers the quick reactions. Every message shows that last chip.
Flow {
    id: root

    property string messageId: ""
    property var reactions: []
    // Called with the message id and an emoji.
    property var reactAction: null
    // Called with the add chip and the message id: it offers the quick reactions there.
    property var pickAction: null

    // How far the chips reach across (for a row aligned to the right).
    readonly property real usedWidth: root.childrenRect.width

    objectName: "reactions-" + root.messageId
    spacing: 4

    Repeater {
        model: root.reactions

        ReactionChip {
            required property var modelData

            objectName: "reaction-" + modelData.emoji
            emoji: modelData.emoji
            count: modelData.count
            tapAction: () => root.reactAction(root.messageId, modelData.emoji)
        }
    }

    AddReactionChip {
        id: add

        objectName: "add-reaction-chip"
        tooltip: L10n.french ? "Ajouter une réaction" : "Add reaction"
        pressAction: () => root.pickAction(add, root.messageId)
    }
}

import QtQuick
import Vesk.Design
import Vesk.L10n

// The "More options" button of a hovered rail row (see ConversationTile): opens the row's menu.
FluentIconButton {
    id: root

    required property ConversationTile tile

    objectName: "conversation-menu-" + root.tile.conversationId
    icon: 0xE823
    size: 16
    padding: 4
    appearance: FluentButtonAppearance.Transparent
    tooltip: L10n.french ? "Plus d'options" : "More options"
    pressAction: () => root.tile.page.conversationMenu(root, root.tile.conversationId)
    onHoveredChanged: root.tile.moreHovered = root.hovered
    Component.onDestruction: root.tile.moreHovered = false
}

import QtQuick
import Vesk.Design

// The header of a rail section, carried by the section's first row (see ConversationTile).
FluentSectionHeader {
    id: root

    required property ConversationTile tile

    objectName: "section-" + root.tile.section
    title: root.tile.sectionTitle
    expanded: root.tile.sectionExpanded
    toggleAction: root.tile.toggleSection
}

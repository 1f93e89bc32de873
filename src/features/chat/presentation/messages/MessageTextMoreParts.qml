pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat

// The parts after the first of a long message text (see MessageText), made near the view.
MessageTextParts {
    id: root

    required property MessageText owner

    width: root.owner.width
    layout: root.owner.firstPart.layout
    firstHeight: root.owner.firstPart.implicitHeight
    font: root.owner.textStyle.font

    Repeater {
        model: root.made

        MessageTextPart {
            id: other

            required property int partNumber
            required property real partTop

            y: other.partTop
            width: root.width
            source: root.owner.firstPart.layout
            part: other.partNumber
            searchTerm: root.owner.searchTerm
            emojis: root.owner.emojis
            textStyle: root.owner.textStyle
            color: root.owner.color
            copyAction: part => root.owner.copySelection(part)
            menuAction: (part, position, link) => root.owner.openMenu(part, position, link)
            menuShown: root.owner.menuShown && root.owner.menuPart === other
            onLinkCopied: root.owner.tellLinkCopied()
        }
    }
}

import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The context menu of a message's text, opened where the pointer is: open or copy the link (or
// copy the address) under the pointer, copy the selection (the whole text when nothing is
// selected), select all.
FluentMenu {
    id: root

    property MessageTextLayout layout: null
    property var copySelectionAction: null
    property var selectAllAction: null
    property bool hasSelection: false
    // The anchor under the pointer when the menu opened ("" when none).
    property string link: ""

    readonly property bool overAddress: root.link !== "" && root.layout !== null && root.layout.isAddress(root.link)
    readonly property bool overLink: root.link !== "" && !root.overAddress

    function openAt(item, position, link) {
        const corner = item.mapToItem(root.parent, position.x, position.y);
        root.link = link;
        root.anchorRect = Qt.rect(corner.x, corner.y, 0, 0);
        root.overlaySize = Qt.size(root.parent.width, root.parent.height);
        root.open();
    }

    objectName: "message-text-menu"
    minWidth: 180

    FluentMenuItem {
        objectName: "message-text-menu-open-link"
        visible: root.overLink
        icon: 0xF582
        label: L10n.french ? "Ouvrir le lien" : "Open link"
        pressAction: () => root.layout.activate(root.link)
    }
    FluentMenuItem {
        objectName: "message-text-menu-copy-link"
        visible: root.link !== ""
        icon: 0xF4E4
        label: root.overAddress ? (L10n.french ? "Copier l'adresse" : "Copy address")
            : (L10n.french ? "Copier le lien" : "Copy link")
        pressAction: () => root.layout.copy(root.layout.anchorText(root.link))
    }
    FluentMenuDivider {
        visible: root.link !== ""
    }
    FluentMenuItem {
        objectName: "message-text-menu-copy"
        icon: 0xF32B
        label: root.hasSelection ? (L10n.french ? "Copier" : "Copy") : (L10n.french ? "Copier le texte" : "Copy text")
        shortcut: "Ctrl+C"
        pressAction: root.copySelectionAction
    }
    FluentMenuItem {
        objectName: "message-text-menu-select-all"
        icon: 0xEA86
        label: L10n.french ? "Tout sélectionner" : "Select all"
        pressAction: root.selectAllAction
    }
}

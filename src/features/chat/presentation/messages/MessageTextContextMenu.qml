import QtQuick

// The context menu of one message text (see MessageText), over the part it was opened on.
MessageTextMenu {
    id: root

    required property MessageText owner

    layout: root.owner.menuPart.layout
    copySelectionAction: () => root.owner.copySelection(root.owner.menuPart)
    selectAllAction: () => {
        root.owner.menuPart.editor.forceActiveFocus();
        root.owner.menuPart.editor.selectAll();
    }
    hasSelection: root.owner.menuPart.editor.selectionStart !== root.owner.menuPart.editor.selectionEnd
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The entries of a message's more menu and actions sheet, in their order; the destructive one
// last, after a divider, for my own messages only.
ColumnLayout {
    id: root

    // The MessageActions that owns the menu.
    property var actions: null
    // The message as the menu opened for it: { id, text, mine, pinned, saved, system }.
    property var message: null

    readonly property bool mine: root.message !== null && root.message.mine
    readonly property string messageId: root.message !== null ? root.message.id : ""
    readonly property bool reminded: root.actions !== null && root.actions.reminders.indexOf(root.messageId) >= 0

    Layout.fillWidth: true
    spacing: 0

    FluentMenuItem {
        objectName: "message-menu-copy"
        visible: root.message !== null && root.message.text.trim() !== ""
        icon: 0xF32B
        label: L10n.french ? "Copier" : "Copy"
        pressAction: () => root.actions.copy(root.message.text)
    }
    FluentMenuItem {
        objectName: "message-menu-edit"
        visible: root.mine
        icon: 0xF3DD
        label: L10n.french ? "Modifier" : "Edit"
        pressAction: () => root.actions.edit(root.message)
    }
    FluentMenuItem {
        objectName: "message-menu-pin"
        icon: root.message !== null && root.message.pinned ? 0xF603 : 0xF601
        label: root.message !== null && root.message.pinned ? (L10n.french ? "Détacher" : "Unpin")
            : (L10n.french ? "Épingler" : "Pin")
        pressAction: () => root.actions.togglePin(root.messageId)
    }
    FluentMenuItem {
        objectName: "message-menu-forward"
        visible: root.actions !== null && root.actions.forwardAction !== null
        icon: 0xF157
        label: L10n.french ? "Transférer" : "Forward"
        pressAction: () => root.actions.forwardAction.call(null, root.messageId)
    }
    FluentMenuItem {
        objectName: "message-menu-remind"
        visible: root.actions !== null && root.actions.connected
        icon: 0xF2E1
        label: root.reminded ? (L10n.french ? "Retirer le rappel" : "Remove reminder")
            : (L10n.french ? "Me le rappeler dans 1 heure" : "Remind me in 1 hour")
        pressAction: () => root.actions.remind(root.messageId, root.reminded ? 0 : 3600)
    }
    FluentMenuItem {
        objectName: "message-menu-reply-in-thread"
        visible: root.actions !== null && root.actions.replyInThreadAction !== null && root.message !== null
            && !root.message.system
        icon: 0xF307
        label: L10n.french ? "Répondre dans le fil" : "Reply in thread"
        pressAction: () => root.actions.replyInThreadAction.call(null, root.messageId)
    }
    FluentMenuItem {
        objectName: "message-menu-read-by"
        visible: root.actions !== null && root.actions.connected
        icon: 0xE5F2
        label: L10n.french ? "Vu par" : "Read by"
        pressAction: () => root.actions.readBy(root.messageId)
    }
    FluentMenuItem {
        objectName: "message-menu-save"
        icon: root.message !== null && root.message.saved ? 0xE198 : 0xF1F5
        label: root.message !== null && root.message.saved ? (L10n.french ? "Ne plus enregistrer" : "Unsave")
            : (L10n.french ? "Enregistrer" : "Save")
        pressAction: () => root.actions.toggleSave(root.messageId)
    }
    FluentMenuDivider {
        objectName: "message-menu-divider"
        visible: root.mine
        Layout.fillWidth: true
    }
    FluentMenuItem {
        objectName: "message-menu-delete"
        visible: root.mine
        icon: 0xF34C
        danger: true
        label: L10n.french ? "Supprimer" : "Delete"
        pressAction: () => root.actions.remove(root.messageId)
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The bar over a message under the pointer: four quick reactions, add reaction, reply and the
// more menu.
Rectangle {
    id: root

    property MessageActions actions: null
    property string messageId: ""
    // Gives the message as the menus need it, when they open.
    property var snapshot: null
    // The pointer is on the bar (which may stand over another message's entry). Not blocking:
    // the entries below still follow the pointer.
    readonly property bool hovered: barHover.hovered

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 32
    radius: 6
    color: FluentTheme.colors.background1
    border.width: 1
    border.color: FluentTheme.colors.stroke2

    HoverHandler {
        id: barHover
    }

    FluentShadow {
        z: -1
        anchors.fill: parent
        anchors.margins: -extent
        kind: FluentShadow.Menu
        radius: root.radius
    }

    Row {
        id: row

        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: root.actions !== null ? root.actions.quickReactions : []

            QuickReactionButton {
                required property string modelData

                emoji: modelData
                pressAction: () => root.actions.react(root.messageId, modelData)
            }
        }

        FluentIconButton {
            objectName: "hover-add-reaction"
            icon: 0xE5C7
            size: 16
            appearance: FluentButtonAppearance.Transparent
            tooltip: L10n.french ? "Ajouter une réaction" : "Add reaction"
            pressAction: () => root.actions.openReactionPicker(root, root.messageId)
        }

        FluentIconButton {
            objectName: "hover-reply"
            icon: 0xF176
            size: 16
            appearance: FluentButtonAppearance.Transparent
            tooltip: L10n.french ? "Répondre" : "Reply"
            pressAction: () => root.actions.reply(root.messageId)
        }

        FluentIconButton {
            id: more

            objectName: "hover-more"
            icon: 0xE823
            size: 16
            appearance: FluentButtonAppearance.Transparent
            tooltip: L10n.french ? "Actions du message" : "Message actions"
            pressAction: () => root.actions.openMore(more, root.snapshot.call(null))
        }
    }
}

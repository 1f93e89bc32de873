pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The people waiting in the open conversation's lobby, each with a button that admits them.
Rectangle {
    id: root

    property ChatCubit cubit: null
    property ChatScreenActions actions: null

    readonly property var waiting: root.actions !== null ? root.actions.lobby : []

    objectName: "lobby-banner"
    visible: root.waiting.length > 0
    implicitHeight: root.visible ? row.implicitHeight + 17 : 0
    Layout.fillWidth: true
    color: FluentTheme.colors.brandBackground2

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        FluentIcon {
            glyph: 0xE905
            size: 20
            color: FluentTheme.colors.foreground2
        }

        FluentText {
            objectName: "lobby-count"
            Layout.fillWidth: true
            text: L10n.current.plural(root.waiting.length, L10n.french
                ? {one: "1 personne attend", other: "# personnes attendent"}
                : {one: "1 person waiting", other: "# people waiting"})
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
        }

        Repeater {
            model: root.waiting

            FluentButton {
                required property var modelData

                objectName: "lobby-admit-" + modelData.id
                label: (L10n.french ? "Admettre " : "Admit ") + modelData.name
                appearance: FluentButtonAppearance.Primary
                pressAction: () => root.actions.admit(modelData.id)
            }
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}

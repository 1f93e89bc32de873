import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// Someone waiting in the lobby, with Deny (when the meeting can refuse) and Admit.
Item {
    id: root

    required property string userId
    required property var person
    required property string label
    property bool canDeny: false

    signal admit
    signal deny

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 0

        FluentPersonAvatar {
            person: root.person
            size: 32
        }

        FluentText {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            text: root.label
            textStyle: FluentTypography.body1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentButton {
            objectName: "meeting-lobby-deny-" + root.userId
            visible: root.canDeny
            Layout.leftMargin: 8
            label: L10n.french ? "Refuser" : "Deny"
            appearance: FluentButtonAppearance.Secondary
            pressAction: () => root.deny()
        }

        FluentButton {
            objectName: "meeting-lobby-admit-" + root.userId
            Layout.leftMargin: 8
            label: L10n.french ? "Admettre" : "Admit"
            appearance: FluentButtonAppearance.Primary
            pressAction: () => root.admit()
        }
    }
}

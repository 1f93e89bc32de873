import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// Someone removed from the call, shown by name (or id), with Readmit.
Item {
    id: root

    required property string userId
    required property var person
    required property string label

    signal readmit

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

        FluentAvatar {
            name: root.label
            userId: root.userId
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
            objectName: "meeting-ban-readmit-" + root.userId
            Layout.leftMargin: 8
            label: L10n.french ? "Réadmettre" : "Readmit"
            appearance: FluentButtonAppearance.Secondary
            pressAction: () => root.readmit()
        }
    }
}

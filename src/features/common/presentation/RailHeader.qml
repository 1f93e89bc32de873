import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The 60-pixel header of a rail: its title and its action buttons.
Item {
    id: root

    property string title: ""
    property alias actions: actionRow.data

    implicitHeight: 60
    Layout.fillWidth: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 14
        anchors.bottomMargin: 15
        spacing: 0

        FluentText {
            objectName: "railTitle"
            Layout.fillWidth: true
            text: root.title
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Row {
            id: actionRow

            spacing: 4
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}

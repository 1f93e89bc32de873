import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The 60-pixel header of a canvas: the title, optional tabs at its bottom edge, and the
// action buttons at the end.
Item {
    id: root

    property string title: ""
    // A FluentHorizontalTabs, or null.
    property Item tabs: null
    property alias actions: actionRow.data

    implicitHeight: 60
    Layout.fillWidth: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 1
        spacing: 0

        FluentText {
            objectName: "canvasTitle"
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: root.tabs === null
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: root.title
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentSlot {
            visible: root.tabs !== null
            Layout.alignment: Qt.AlignBottom
            Layout.leftMargin: 16
            item: root.tabs
        }

        Item {
            Layout.fillWidth: true
        }

        Row {
            id: actionRow

            Layout.alignment: Qt.AlignVCenter
            spacing: 8
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}

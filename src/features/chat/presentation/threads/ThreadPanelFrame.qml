pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The frame of the thread side panels: 360 wide beside the messages, a line on its start side,
// a header with the title, the panel's own buttons and Close, then the panel's body.
Rectangle {
    id: root

    property string title: ""
    property var closeAction: null
    // The panel's own header buttons, before Close.
    property alias headerButtons: buttonRow.data
    default property alias body: bodyArea.data

    implicitWidth: 360
    Layout.preferredWidth: 360
    Layout.fillHeight: true
    color: FluentTheme.colors.background2

    Rectangle {
        width: 1
        height: parent.height
        color: FluentTheme.colors.stroke2
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            spacing: 4

            FluentText {
                objectName: "thread-panel-title"
                Layout.fillWidth: true
                text: root.title
                textStyle: FluentTypography.subtitle2
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Row {
                id: buttonRow

                spacing: 4
            }

            FluentIconButton {
                objectName: "thread-panel-close"
                icon: 0xF369
                tooltip: L10n.french ? "Fermer" : "Close"
                pressAction: root.closeAction
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        Item {
            id: bodyArea

            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The message that stands in an empty list or a failed load, centred where it is placed.
Item {
    id: root

    // A glyph of the regular face.
    property int icon: 0
    property string title: ""
    property string message: ""
    // A FluentButton, or null.
    property Item action: null

    implicitWidth: Math.min(360, column.implicitWidth + 64)
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(296, Math.max(0, root.width - 64))
        spacing: 0

        FluentIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: root.icon
            size: 48
            color: FluentTheme.colors.foreground3
        }

        FluentText {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: root.title
            textStyle: FluentTypography.subtitle2
            color: FluentTheme.colors.foreground1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FluentText {
            objectName: "emptyMessage"
            visible: root.message !== ""
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.message
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.foreground3
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FluentSlot {
            visible: root.action !== null
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            item: root.action
        }
    }
}

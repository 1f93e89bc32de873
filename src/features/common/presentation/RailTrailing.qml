import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The end of a rail row: its time label, strong and with the unread dot below while unread.
ColumnLayout {
    id: root

    property string label: ""
    property bool unread: false

    spacing: 4

    FluentText {
        objectName: "trailingLabel"
        Layout.alignment: Qt.AlignRight
        text: root.label
        textStyle: root.unread ? FluentTypography.caption1Strong : FluentTypography.caption1
        color: root.unread ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground3
    }

    UnreadDot {
        visible: root.unread
        Layout.alignment: Qt.AlignRight
    }
}

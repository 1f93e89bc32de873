import QtQuick
import Vesk.Design

// A tinted box standing in for content that cannot be shown here.
Rectangle {
    id: root

    property string title: ""
    property string subtitle: ""

    color: FluentTheme.colors.brandBackground2
    border.width: 1
    border.color: FluentTheme.colors.brandStroke2

    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 32)

        FluentText {
            objectName: "placeholderTitle"
            width: parent.width
            text: root.title.toUpperCase()
            textStyle: FluentTypography.caption1Strong
            color: FluentTheme.colors.brandForeground1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FluentText {
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}

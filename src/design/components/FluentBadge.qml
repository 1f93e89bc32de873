import QtQuick
import Vesk.Design

// A neutral label next to a title, such as "Shared".
Rectangle {
    id: root

    property string label: ""

    implicitWidth: text.implicitWidth + 16
    implicitHeight: 24
    color: FluentTheme.colors.background5
    border.width: 1
    border.color: FluentTheme.colors.strokeTransparent
    radius: 6

    FluentText {
        id: text

        anchors.verticalCenter: parent.verticalCenter
        x: 8
        text: root.label
        textStyle: FluentTypography.caption1Strong
        color: FluentTheme.colors.foreground3
    }
}

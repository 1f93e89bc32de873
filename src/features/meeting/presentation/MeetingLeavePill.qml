import QtQuick
import Vesk.Design

// The red leave button: the end-call icon and, unless compact, its label.
FluentPressable {
    id: root

    property string label: ""
    property var pressAction: null
    property bool compact: false

    implicitHeight: 32
    leftPadding: root.compact ? 10 : 12
    rightPadding: root.compact ? 10 : 12
    borderRadius: 6
    restBackground: "#C4314B"
    hoverBackground: "#A4262C"
    pressedBackground: "#A4262C"
    tapAction: root.pressAction
    tooltip: root.label
    semanticLabel: root.label

    contentItem: Row {
        spacing: 8

        FluentIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xF247
            filled: true
            size: 20
            color: "white"
        }

        FluentText {
            visible: !root.compact
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textStyle: FluentTypography.body1Strong
            color: "white"
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The rail and canvas of the calls and activity screens: the rail, then the canvas over the
// remaining width with a soft shadow along its left edge.
RowLayout {
    id: root

    // A ListRail.
    property Item rail: null
    property Item canvas: null

    spacing: 0

    FluentSlot {
        objectName: "railSlot"
        Layout.fillHeight: true
        item: root.rail
        fillHeight: true
        fillWidth: true
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        color: FluentTheme.colors.background1

        FluentSlot {
            anchors.fill: parent
            item: root.canvas
            fillWidth: true
            fillHeight: true
        }

        FluentEdgeShadow {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
        }
    }
}

import QtQuick

// The fill and border of a pressable. Corners are rounded by `radius`, except on a side marked
// square: the two halves of a split button meet with square corners, the left half without a
// right border and the right half with its left border as the line between them.
Item {
    id: root

    property color fill: "transparent"
    property real radius: 0
    property real borderWidth: 0
    property color borderColor: "transparent"
    property bool squareLeft: false
    property bool squareRight: false

    clip: root.squareLeft || root.squareRight

    Rectangle {
        x: root.squareLeft ? -root.radius : 0
        width: root.width + (root.squareLeft ? root.radius : 0) + (root.squareRight ? root.radius : 0)
        height: root.height
        radius: root.radius
        color: root.fill
        border.width: root.borderWidth
        border.color: root.borderColor

        Behavior on color {
            ColorAnimation {
                duration: 100
                easing.type: Easing.OutCubic
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: 100
                easing.type: Easing.OutCubic
            }
        }
    }

    Rectangle {
        visible: root.squareLeft && root.borderWidth > 0
        width: root.borderWidth
        height: root.height
        color: root.borderColor
    }
}

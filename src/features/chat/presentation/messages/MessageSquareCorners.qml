import QtQuick

// Squares the left corners of a bubble inside a run of someone else's messages (see
// MessageBubble): the bubble's own fill and border, cut at its rounded left edge.
Item {
    id: root

    required property Rectangle body

    implicitWidth: 10
    height: root.body.height
    clip: true

    Rectangle {
        width: 20
        height: parent.height
        color: root.body.color
        border.width: root.body.border.width
        border.color: root.body.border.color
    }
}

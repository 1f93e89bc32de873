import QtQuick
import Vesk.Design

// The fill and border of a pressable, rounded by `radius`. Once the box is on screen a new fill
// or border colour fades in over 100 ms (FluentColorFade: no animation is held by a box that
// does not change); the first ones are taken as they are.
Rectangle {
    id: root

    property color fill: "transparent"
    property real borderWidth: 0
    property color borderColor: "transparent"

    // Written by the fades, never bound: a binding would jump to the new colour.
    color: "transparent"
    border.width: root.borderWidth
    border.color: "transparent"

    onFillChanged: FluentColorFade.fade(root, "color", root.fill, root)
    onBorderColorChanged: FluentColorFade.fade(root.border, "color", root.borderColor, root)
}

import QtQuick
import Vesk.Design

// A pressable's tooltip, made from this file when the pointer rests on it.
FluentToolTip {
    id: root

    required property FluentPressable control

    parent: root.control
    text: root.control.tooltip
    visible: true
}

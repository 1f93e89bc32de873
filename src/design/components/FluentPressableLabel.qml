import QtQuick
import Vesk.Design

// What assistive technologies read of a pressable that takes no input: its label as text, or
// nothing when it has none.
Item {
    id: root

    required property FluentPressable control

    Accessible.role: Accessible.StaticText
    Accessible.name: root.control.semanticLabel
    Accessible.focusable: false
    Accessible.ignored: root.control.semanticLabel === ""
}

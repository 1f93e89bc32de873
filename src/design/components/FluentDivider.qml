import QtQuick
import Vesk.Design

// A 1-pixel line, `stroke2` unless given another `color`. Without a `length` the parent's
// layout decides how long it is.
Rectangle {
    id: root

    property bool vertical: false
    // Negative: none.
    property real length: -1

    implicitWidth: root.vertical ? 1 : Math.max(0, root.length)
    implicitHeight: root.vertical ? Math.max(0, root.length) : 1
    color: FluentTheme.colors.stroke2
}

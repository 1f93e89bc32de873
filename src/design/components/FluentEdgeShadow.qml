import QtQuick
import Vesk.Design

// A soft shadow strip laid along the left edge of a panel, over its content. Clicks pass
// through to what lies beneath.
Rectangle {
    id: root

    readonly property color shade: FluentTheme.dark ? "#FFFFFFFF" : "#FF000000"

    width: 8
    gradient: Gradient {
        orientation: Gradient.Horizontal

        GradientStop {
            position: 0
            color: Qt.alpha(root.shade, 0.06)
        }
        GradientStop {
            position: 1
            color: Qt.alpha(root.shade, 0)
        }
    }
}

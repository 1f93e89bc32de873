import QtQuick
import QtQuick.Templates as T
import Vesk.Design

// The kit's scroll bar: a thin rounded thumb, shown while the content overflows.
T.ScrollBar {
    id: root

    implicitWidth: root.horizontal ? 0 : FluentTheme.scrollbar.thickness
    implicitHeight: root.horizontal ? FluentTheme.scrollbar.thickness : 0
    minimumSize: 0.1
    visible: root.size < 1.0
    policy: T.ScrollBar.AsNeeded

    contentItem: Rectangle {
        implicitWidth: FluentTheme.scrollbar.thickness
        implicitHeight: FluentTheme.scrollbar.thickness
        radius: FluentTheme.scrollbar.radius
        color: FluentTheme.scrollbar.thumbColor
    }
}

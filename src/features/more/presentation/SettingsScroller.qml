import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Design

// A vertical scroller around one settings content, padded, at most `maxWidth` wide.
Flickable {
    id: root

    property Component content: null
    property bool active: true
    property real maxWidth: Infinity

    contentHeight: holder.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Basic.ScrollBar.vertical: FluentScrollBar {}

    FluentLoader {
        id: holder

        x: 16
        y: 16
        width: Math.min(root.width - 32, root.maxWidth)
        fill: true
        active: root.active
        component: root.content
    }
}

import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vesk.Design

// The floating surface of menus and anchored pickers: as wide as its widest entry within
// `minWidth` and 320 pixels, every entry stretched to that width.
Item {
    id: root

    default property alias entries: column.data
    property real minWidth: 160
    // Limits from the space the overlay offers.
    property real maximumWidth: 320
    property real maximumHeight: Infinity

    readonly property real lowerWidthBound: Math.min(FluentLayout.menuLowerWidthBound(root.minWidth), root.maximumWidth)

    implicitWidth: Math.max(root.lowerWidthBound, Math.min(column.implicitWidth + 8, 320, root.maximumWidth))
    implicitHeight: Math.min(column.implicitHeight + 8, root.maximumHeight)

    FluentShadow {
        anchors.fill: parent
        anchors.margins: -extent
        kind: FluentShadow.Menu
        radius: FluentTheme.popupMenu.radius
    }

    Rectangle {
        anchors.fill: parent
        radius: FluentTheme.popupMenu.radius
        color: FluentTheme.popupMenu.background
        border.width: 1
        border.color: FluentTheme.colors.stroke2
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 4
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: contentHeight > height
        clip: interactive
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: FluentScrollBar {}

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 0
        }
    }
}

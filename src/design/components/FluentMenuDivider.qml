import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A line across a menu between groups of entries.
Item {
    Layout.fillWidth: true
    implicitHeight: 9

    Rectangle {
        y: 4
        width: parent.width
        height: 1
        color: FluentTheme.colors.stroke2
    }
}

import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A card of settings rows: radius 14, a 1-pixel border, the rows stacked with a 1-pixel divider
// between two rows, the content clipped to the card.
Rectangle {
    id: root

    default property alias rows: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2
    radius: 14
    color: FluentTheme.colors.background1
    clip: true

    ColumnLayout {
        id: column

        x: 1
        y: 1
        width: parent.width - 2
        spacing: 0
    }

    // Over the rows, so a row's hover fill never covers it.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.colors.stroke2
    }
}

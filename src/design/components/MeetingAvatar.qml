import QtQuick
import Vesk.Design

// The avatar of a meeting chat: a calendar glyph on the tinted brand surface.
Rectangle {
    id: root

    property real size: 32

    width: root.size
    height: root.size
    radius: root.size / 2
    color: FluentTheme.colors.brandBackground2

    FluentIcon {
        anchors.centerIn: parent
        glyph: 0xE24E
        size: 0.6 * root.size
        color: FluentTheme.colors.brandForeground1
    }
}

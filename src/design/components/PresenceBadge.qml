import QtQuick
import Vesk.Core
import Vesk.Design

// The glyph of a presence status on a ring of the surface colour.
Rectangle {
    id: root

    property int status: Records.Offline
    // Size of the glyph; the ring adds one pixel on every side.
    property real size: 10

    // Implicit too, so layouts and slots that place it make room for it.
    implicitWidth: root.size + 2
    implicitHeight: root.size + 2
    width: root.implicitWidth
    height: root.implicitHeight
    radius: width / 2
    color: FluentTheme.colors.background1

    FluentIcon {
        objectName: "presenceGlyph"
        anchors.centerIn: parent
        glyph: Presence.codePoint(root.status)
        filled: Presence.filled(root.status)
        size: root.size
        color: Presence.color(FluentTheme.colors, root.status)
    }
}

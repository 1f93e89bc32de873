import QtQuick
import Vesk.Design
import Vesk.Meeting

// A small mark on a tile (raised hand, sharing, pin, spotlight), read by its label.
Rectangle {
    id: root

    property int glyph: 0
    property bool filled: false
    property string label: ""
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    implicitWidth: 24
    implicitHeight: 24
    radius: 6
    color: root.scenePalette.badgeBackground
    Accessible.role: Accessible.Graphic
    Accessible.name: root.label

    FluentIcon {
        anchors.centerIn: parent
        glyph: root.glyph
        filled: root.filled
        size: 16
        color: root.scenePalette.badgeForeground
    }
}

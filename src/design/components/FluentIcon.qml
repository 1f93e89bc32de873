import QtQuick
import Vesk.Design

// A glyph of the icon font, named by code point, in its regular or its filled face.
Text {
    id: root

    property int glyph: 0
    property bool filled: false
    property real size: FluentTheme.iconSize

    width: root.size
    height: root.size
    // No glyph is no text: a NUL would send the font machinery through every fallback face.
    text: root.glyph !== 0 ? String.fromCharCode(root.glyph) : ""
    font.family: root.filled ? "FluentSystemIcons-Filled" : "FluentSystemIcons-Regular"
    font.pixelSize: Math.round(root.size)
    color: FluentTheme.iconColor
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}

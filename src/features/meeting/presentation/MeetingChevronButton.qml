import QtQuick
import Vesk.Design
import Vesk.Meeting

// An arrow of the gallery pager or the filmstrip; disabled without `pressAction`.
FluentPressable {
    id: root

    property int glyph: 0
    property var pressAction: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    implicitWidth: 32
    implicitHeight: 32
    padding: 6
    borderRadius: 6
    restBackground: "transparent"
    hoverBackground: root.scenePalette.hover
    pressedBackground: root.scenePalette.pressed
    tapAction: root.pressAction
    semanticLabel: root.tooltip

    contentItem: FluentIcon {
        glyph: root.glyph
        size: 20
        color: root.pressAction !== null ? root.scenePalette.icon : FluentTheme.colors.foregroundDisabled
    }
}

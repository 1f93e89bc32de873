import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The meeting window's title bar: the brand mark, the meeting's title centred, and the window
// controls (none on a phone). The whole bar drags the window.
Rectangle {
    id: root

    required property meetingState meeting
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property bool phone: Breakpoints.isPhone(root.width)

    objectName: "meeting-title-bar"
    implicitHeight: 48
    color: root.scenePalette.bar

    WindowDragArea {
        anchors.fill: parent

        Rectangle {
            objectName: "meeting-brand-mark"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 6
            color: FluentTheme.colors.brandBackground

            FluentIcon {
                anchors.centerIn: parent
                glyph: 0xF5C2
                filled: true
                size: 14
                color: "white"
            }
        }

        FluentText {
            objectName: "meeting-title"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 160
            anchors.rightMargin: 160
            anchors.verticalCenter: parent.verticalCenter
            text: MeetingScreens.titleOf(L10n.current, root.meeting)
            textStyle: FluentTypography.body1
            color: root.scenePalette.textPrimary
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        WindowControls {
            anchors.right: parent.right
            visible: !root.phone
            glyphColor: root.scenePalette.icon
            hoverFill: root.scenePalette.hover
            pressedFill: root.scenePalette.pressed
            french: L10n.french
        }
    }
}

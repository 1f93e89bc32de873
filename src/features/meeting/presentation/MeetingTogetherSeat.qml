import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// A participant's round seat in together mode, with the raised hand over its corner and the
// name below.
Item {
    id: root

    property string name: ""
    property bool micOn: false
    property bool handRaised: false
    property bool speaking: false
    property real size: 48
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property string shownName: MeetingSceneRules.displayName(L10n.current, root.name)

    implicitWidth: root.size + 24
    implicitHeight: root.size + 28

    Rectangle {
        id: circle

        anchors.horizontalCenter: parent.horizontalCenter
        width: root.size
        height: root.size
        radius: root.size / 2
        color: Qt.tint(root.scenePalette.tile, Qt.alpha(FluentTheme.colors.avatarColors(root.shownName).background, 0.7))
        border.width: 2
        border.color: root.speaking ? root.scenePalette.speaker : "transparent"

        FluentAvatar {
            anchors.centerIn: parent
            name: root.shownName
            size: root.size * 0.72
        }
    }

    Rectangle {
        objectName: "meeting-seat-hand"
        visible: root.handRaised
        x: circle.x - 4
        y: circle.y - 4
        width: 24
        height: 24
        radius: 12
        color: root.scenePalette.badgeBackground
        Accessible.role: Accessible.Graphic
        Accessible.name: L10n.french ? "Main levée" : "Hand raised"

        FluentIcon {
            anchors.centerIn: parent
            glyph: 0xE6EC
            filled: true
            size: 16
            color: root.scenePalette.badgeForeground
        }
    }

    MeetingNameBadge {
        anchors.top: circle.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        name: root.shownName
        micOn: root.micOn
        compact: true
    }
}

import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The member's own small tile floating over the stage: always mirrored, read "You".
Item {
    id: root

    property bool cameraOn: false
    property bool micOn: false
    property bool handRaised: false
    property string userId: ""
    property string name: ""
    property MeetingStreamLookup lookup: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    // Asked again whenever the lookup's streams may have changed.
    readonly property QtObject stream: root.lookup !== null && root.lookup.generation >= 0
                                       ? root.lookup.streamFor(root.userId) : null
    readonly property bool showsVideo: root.stream !== null && root.cameraOn

    implicitWidth: 180
    implicitHeight: 101.25
    Accessible.role: Accessible.Graphic
    Accessible.name: L10n.french ? "Vous" : "You"

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: root.scenePalette.tile
        clip: true

        Rectangle {
            id: shade

            readonly property var colours: MeetingScreens.tileGradient(root.scenePalette,
                FluentTheme.colors.avatarColors(root.name).background)
            anchors.fill: parent
            radius: 14
            visible: !root.scenePalette.dark || root.cameraOn
            gradient: Gradient {
                GradientStop { position: 0; color: shade.colours[0] }
                GradientStop { position: 1; color: shade.colours[1] }
            }
        }

        FluentAvatar {
            anchors.centerIn: parent
            name: MeetingSceneRules.displayName(L10n.current, root.name)
            size: 40
        }

        MeetingVideoSurface {
            objectName: "meeting-self-video"
            radius: 14
            backdrop: root.scenePalette.background
            anchors.fill: parent
            visible: root.showsVideo
            stream: root.showsVideo ? root.stream : null
            contain: false
            mirror: true
            revision: root.lookup !== null && root.lookup.generation >= 0 ? root.lookup.revisionFor(root.userId) : 0
        }

        MeetingNameBadge {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 4
            name: L10n.french ? "Vous" : "You"
            micOn: root.micOn
            compact: true
        }

        MeetingTileGlyph {
            objectName: "meeting-self-hand"
            x: 4
            y: 4
            visible: root.handRaised
            glyph: 0xE6EC
            filled: true
            label: L10n.french ? "Main levée" : "Hand raised"
        }
    }
}

import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// One participant on the stage: the avatar, their video when it comes, their name with the
// microphone state, and marks for a raised hand, sharing, a pin or a spotlight. The speaking
// border keeps its width, so the tile never moves when the speaker changes.
Item {
    id: root

    property string userId: ""
    property string name: ""
    property bool micOn: false
    property bool cameraOn: false
    property bool handRaised: false
    property bool pinned: false
    property bool spotlighted: false
    property bool screenSharing: false
    property bool speaking: false
    property real avatarSize: 96
    property bool compact: false
    // No lookup: no video.
    property MeetingStreamLookup lookup: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property string shownName: MeetingSceneRules.displayName(L10n.current, root.name)
    // Asked again whenever the lookup's streams may have changed.
    readonly property QtObject stream: root.lookup !== null && root.lookup.generation >= 0
                                       ? root.lookup.streamFor(root.userId) : null
    readonly property bool showsVideo: root.stream !== null && (root.cameraOn || root.screenSharing)
    // The picture covers the frame's fill, its shade and the avatar: they are not drawn under it
    // (every frame of the window would blend them again).
    readonly property bool pictureCovers: root.showsVideo && video.showsPicture

    Accessible.role: Accessible.Graphic
    Accessible.name: root.shownName

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: 14
        color: root.pictureCovers ? "transparent" : root.scenePalette.tile
        clip: true

        Rectangle {
            id: shade

            readonly property var colours: MeetingScreens.tileGradient(root.scenePalette,
                FluentTheme.colors.avatarColors(root.shownName).background)
            anchors.fill: parent
            radius: 14
            visible: (!root.scenePalette.dark || root.cameraOn) && !root.pictureCovers
            gradient: Gradient {
                GradientStop { position: 0; color: shade.colours[0] }
                GradientStop { position: 1; color: shade.colours[1] }
            }
        }

        FluentAvatar {
            anchors.centerIn: parent
            visible: !root.pictureCovers
            name: root.shownName
            size: root.avatarSize
        }

        MeetingVideoSurface {
            id: video

            objectName: "meeting-tile-video"
            radius: 14
            backdrop: root.scenePalette.background
            anchors.fill: parent
            visible: root.showsVideo
            stream: root.showsVideo ? root.stream : null
            contain: false
            mirror: root.lookup !== null && root.lookup.generation >= 0 && root.lookup.mirrorFor(root.userId)
            revision: root.lookup !== null && root.lookup.generation >= 0 ? root.lookup.revisionFor(root.userId) : 0
        }

        MeetingNameBadge {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: root.compact ? 4 : 8
            width: Math.min(implicitWidth, parent.width - 2 * (root.compact ? 4 : 8))
            name: root.shownName
            micOn: root.micOn
            compact: root.compact
        }

        Row {
            x: 8
            y: 8
            spacing: 4

            MeetingTileGlyph {
                objectName: "meeting-tile-hand"
                visible: root.handRaised
                glyph: 0xE6EC
                filled: true
                label: L10n.french ? "Main levée" : "Hand raised"
            }

            MeetingTileGlyph {
                objectName: "meeting-tile-sharing"
                visible: root.screenSharing
                glyph: 0xEAC3
                filled: true
                label: L10n.french ? "Partage son écran" : "Sharing their screen"
            }
        }

        MeetingTileGlyph {
            objectName: "meeting-tile-highlight"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            visible: root.spotlighted || root.pinned
            glyph: root.spotlighted ? 0xF5CD : 0xF601
            label: root.spotlighted ? (L10n.french ? "Mettre en avant" : "Spotlight") : (L10n.french ? "Épingler" : "Pin")
        }
    }

    Rectangle {
        objectName: "meeting-tile-border"
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 2
        border.color: root.speaking ? root.scenePalette.speaker : "transparent"
    }
}

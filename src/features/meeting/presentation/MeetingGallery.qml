pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.Meeting

// The stage while nobody shares: the other participants in the chosen layout (gallery, large
// gallery and together mode one page of nine at a time with the pager, speaker everyone), or
// the empty state, or the calling placeholder of a direct call nobody answered yet.
Item {
    id: root

    required property MeetingCubit cubit
    property MeetingStreamLookup lookup: null
    readonly property meetingState meeting: root.cubit.state
    readonly property bool nobody: root.meeting.participantCount === 1
    readonly property bool speakerLayout: MeetingSceneRules.layoutOf(root.meeting) === 3
    readonly property bool togetherLayout: MeetingSceneRules.layoutOf(root.meeting) === 2
    readonly property int pageStart: root.meeting.galleryPage * 9
    readonly property int pageSize: Math.min(9, root.meeting.participantCount - 1 - root.pageStart)
    readonly property string speakerId: root.meeting.activeSpeakerId

    MeetingAwaitingAnswer {
        anchors.centerIn: parent
        visible: root.nobody && MeetingSceneRules.awaitingAnswer(root.meeting)
        name: MeetingSceneRules.calleeName(root.meeting)
        hasPerson: MeetingSceneRules.calleeId(root.meeting) !== ""
    }

    MeetingGalleryEmptyState {
        anchors.centerIn: parent
        visible: root.nobody && !MeetingSceneRules.awaitingAnswer(root.meeting)
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !root.nobody && !root.speakerLayout
        spacing: 8

        Item {
            id: page

            objectName: root.togetherLayout ? "meeting-together-stage" : "meeting-gallery-grid"
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property meetingGridLayout grid: MeetingSceneRules.gridLayout(root.pageSize,
                MeetingSceneRules.layoutOf(root.meeting) === 1, page.width, page.height)
            readonly property meetingTogetherLayout together: MeetingSceneRules.togetherLayout(root.pageSize,
                page.width, page.height)
            readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

            Rectangle {
                anchors.fill: parent
                visible: root.togetherLayout
                radius: 14
                border.width: 1
                border.color: page.scenePalette.stroke
                gradient: Gradient {
                    GradientStop { position: 0; color: MeetingScreens.tileGradient(page.scenePalette, page.scenePalette.background)[0] }
                    GradientStop { position: 1; color: MeetingScreens.tileGradient(page.scenePalette, page.scenePalette.background)[1] }
                }
            }

            Repeater {
                model: root.cubit.participants

                delegate: Item {
                    id: cell

                    required property int index
                    required property string userId
                    required property string name
                    required property bool micOn
                    required property bool cameraOn
                    required property bool handRaised
                    required property bool pinned
                    required property bool spotlighted
                    required property bool screenSharing
                    readonly property int onPage: cell.index - root.pageStart
                    readonly property rect box: root.togetherLayout
                        ? page.together.seatRect(cell.onPage, root.pageSize, page.together.seat + 24,
                                                 page.together.seat + 8 + 20, page.width, page.height)
                        : page.grid.tileRect(cell.onPage, root.pageSize, page.width, page.height)

                    visible: cell.onPage >= 0 && cell.onPage < 9
                    x: cell.box.x
                    y: cell.box.y
                    width: cell.box.width
                    height: cell.box.height

                    MeetingTile {
                        objectName: "meeting-tile-" + cell.userId
                        anchors.fill: parent
                        visible: !root.togetherLayout
                        userId: cell.userId
                        name: cell.name
                        micOn: cell.micOn
                        cameraOn: cell.cameraOn
                        handRaised: cell.handRaised
                        pinned: cell.pinned
                        spotlighted: cell.spotlighted
                        screenSharing: cell.screenSharing
                        speaking: cell.userId === root.speakerId
                        avatarSize: page.grid.avatarSize
                        lookup: cell.visible && !root.togetherLayout ? root.lookup : null
                    }

                    MeetingTogetherSeat {
                        objectName: "meeting-seat-" + cell.userId
                        anchors.fill: parent
                        visible: root.togetherLayout
                        name: cell.name
                        micOn: cell.micOn
                        handRaised: cell.handRaised
                        speaking: cell.userId === root.speakerId
                        size: page.together.seat
                    }
                }
            }
        }

        MeetingGalleryPager {
            Layout.alignment: Qt.AlignHCenter
            pager: MeetingSceneRules.pager(root.meeting)
            previousAction: () => root.cubit.previousGalleryPage()
            nextAction: () => root.cubit.nextGalleryPage()
        }
    }

    RowLayout {
        objectName: "meeting-speaker-layout"
        anchors.fill: parent
        visible: !root.nobody && root.speakerLayout
        spacing: 8

        Item {
            id: featuredArea

            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                model: root.cubit.participants

                // The model's roles land on a holder of their own: declared again on the tile,
                // they would hide the tile's own properties and leave it nameless.
                delegate: Item {
                    id: featured

                    required property string userId
                    required property string name
                    required property bool micOn
                    required property bool cameraOn
                    required property bool handRaised
                    required property bool pinned
                    required property bool spotlighted
                    required property bool screenSharing

                    anchors.fill: parent
                    visible: featured.userId === MeetingSceneRules.featuredId(root.meeting)

                    MeetingTile {
                        id: featuredTile

                        objectName: "meeting-featured-" + featured.userId
                        width: Math.min(featuredArea.width, featuredArea.height * 16 / 9)
                        height: featuredTile.width * 9 / 16
                        anchors.centerIn: parent
                        userId: featured.userId
                        name: featured.name
                        micOn: featured.micOn
                        cameraOn: featured.cameraOn
                        handRaised: featured.handRaised
                        pinned: featured.pinned
                        spotlighted: featured.spotlighted
                        screenSharing: featured.screenSharing
                        speaking: featured.userId === root.speakerId
                        avatarSize: 96
                        lookup: featured.visible && root.speakerLayout ? root.lookup : null
                    }
                }
            }
        }

        Flickable {
            objectName: "meeting-speaker-strip"
            Layout.preferredWidth: 120
            Layout.fillHeight: true
            visible: root.meeting.participantCount > 2
            contentHeight: strip.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: strip

                width: 120
                spacing: 8

                Repeater {
                    model: root.cubit.participants

                    delegate: Item {
                        id: other

                        required property string userId
                        required property string name
                        required property bool micOn
                        required property bool cameraOn
                        required property bool handRaised
                        required property bool pinned
                        required property bool spotlighted
                        required property bool screenSharing

                        visible: other.userId !== MeetingSceneRules.featuredId(root.meeting)
                        width: 120
                        height: 67.5

                        MeetingTile {
                            objectName: "meeting-strip-" + other.userId
                            anchors.fill: parent
                            compact: true
                            userId: other.userId
                            name: other.name
                            micOn: other.micOn
                            cameraOn: other.cameraOn
                            handRaised: other.handRaised
                            pinned: other.pinned
                            spotlighted: other.spotlighted
                            screenSharing: other.screenSharing
                            speaking: other.userId === root.speakerId
                            avatarSize: 32
                            lookup: other.visible && root.speakerLayout ? root.lookup : null
                        }
                    }
                }
            }
        }
    }
}

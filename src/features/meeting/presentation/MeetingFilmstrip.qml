pragma ComponentBehavior: Bound
import QtQuick
import Vesk.L10n
import Vesk.Meeting

// Every participant in a scrolling strip above a shared screen, with arrows that move it by one
// tile and follow its position.
Item {
    id: root

    required property MeetingCubit cubit
    property MeetingStreamLookup lookup: null
    readonly property bool laidOut: list.width > 0 && list.contentWidth > 0
    readonly property bool canScrollBack: root.laidOut && list.contentX - list.originX > 0
    readonly property bool canScrollForward: root.laidOut
        && list.contentX - list.originX < list.contentWidth - list.width - 0.5

    function scrollBy(delta: real) {
        if (!root.laidOut)
            return;
        const end = Math.max(0, list.contentWidth - list.width);
        scroll.to = list.originX + Math.max(0, Math.min(end, list.contentX - list.originX + delta));
        scroll.restart();
    }

    objectName: "meeting-filmstrip"
    implicitHeight: 136

    MeetingChevronButton {
        id: back

        objectName: "meeting-filmstrip-previous"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xF2AA
        tooltip: L10n.french ? "Vignettes précédentes" : "Previous thumbnails"
        pressAction: root.canScrollBack ? () => root.scrollBy(-188) : null
    }

    ListView {
        id: list

        objectName: "meeting-filmstrip-list"
        anchors.left: back.right
        anchors.right: forward.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 8
        rightMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.cubit.participants

        delegate: Item {
            id: cell

            required property string userId
            required property string name
            required property bool micOn
            required property bool cameraOn
            required property bool handRaised
            required property bool pinned
            required property bool spotlighted
            required property bool screenSharing

            width: 180
            height: list.height

            MeetingTile {
                objectName: "meeting-filmstrip-" + cell.userId
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                height: 101.25
                compact: true
                avatarSize: 40
                userId: cell.userId
                name: cell.name
                micOn: cell.micOn
                cameraOn: cell.cameraOn
                handRaised: cell.handRaised
                pinned: cell.pinned
                spotlighted: cell.spotlighted
                screenSharing: cell.screenSharing
                speaking: cell.userId === root.cubit.state.activeSpeakerId
                lookup: root.lookup
            }
        }

        NumberAnimation {
            id: scroll

            target: list
            property: "contentX"
            duration: 200
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }

    MeetingChevronButton {
        id: forward

        objectName: "meeting-filmstrip-next"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: 0xF2B0
        tooltip: L10n.french ? "Vignettes suivantes" : "Next thumbnails"
        pressAction: root.canScrollForward ? () => root.scrollBy(188) : null
    }
}

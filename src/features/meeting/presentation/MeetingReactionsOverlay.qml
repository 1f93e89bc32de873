pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.Meeting

// The reactions rising over the stage. It takes no pointer input: clicks reach what lies below.
// Each reaction rises and fades over two seconds, then asks the holder to remove it, unless it
// left the list earlier (then nothing is sent).
Item {
    id: root

    required property MeetingCubit cubit
    required property MeetingReactionListModel reactions
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    objectName: "meeting-reactions"

    Repeater {
        model: root.reactions

        delegate: Rectangle {
            id: pill

            required property int reactionId
            required property string emoji
            required property real position

            property real rise: 0

            objectName: "meeting-reaction-" + pill.reactionId
            x: pill.position * root.width
            y: root.height - 24 - pill.height - pill.rise
            width: label.implicitWidth + 16
            height: label.implicitHeight + 16
            radius: pill.height / 2
            color: root.scenePalette.badgeBackground

            Text {
                id: label

                anchors.centerIn: parent
                text: pill.emoji
                font: FluentTypography.emojiFont(24)
            }

            ParallelAnimation {
                running: true
                onFinished: root.cubit.dismissReaction(pill.reactionId)

                NumberAnimation {
                    target: pill
                    property: "rise"
                    from: 0
                    to: 160
                    duration: 2000
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                }

                NumberAnimation {
                    target: pill
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 2000
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// Stands in for the meeting's scene: makes the served holder of the route's meeting, joins once
// the page has shown its first frame, and shows the first remote feed.
Rectangle {
    id: root

    readonly property var params: AppScope.router !== null ? AppScope.router.params : ({})
    // Read once: the page keeps its meeting while the location moves on.
    property string meetingId: ""
    property MeetingCubit cubit: null
    property bool joinAsked: false
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    objectName: "InMeetingPlaceholder"
    color: root.scenePalette.background
    Component.onCompleted: {
        root.meetingId = root.params.meetingId !== undefined ? root.params.meetingId : "";
        root.cubit = AppScope.createMeetingCubit(root, root.meetingId, true);
    }

    Connections {
        target: root.Window.window
        enabled: root.cubit !== null && !root.joinAsked

        function onFrameSwapped() {
            root.joinAsked = true;
            root.cubit.join();
        }
    }

    FluentText {
        objectName: "meeting-placeholder-title"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        text: root.cubit !== null ? MeetingScreens.titleOf(L10n.current, root.cubit.state) : ""
        textStyle: FluentTypography.subtitle1
        color: root.scenePalette.textPrimary
    }

    Item {
        id: stage

        anchors.fill: parent
        anchors.topMargin: 56

        Repeater {
            model: root.cubit !== null ? root.cubit.feeds : null

            // The engine's view comes with the media module, loaded by the time a feed arrives.
            Loader {
                id: view

                required property int index
                required property QtObject stream

                objectName: "meeting-placeholder-feed"
                anchors.fill: parent
                active: view.index === 0
                source: "qrc:/qt/qml/Vesk/WebRtc/VideoView.qml"

                Binding {
                    target: view.item
                    property: "stream"
                    value: view.stream
                    when: view.item !== null
                }
            }
        }
    }
}

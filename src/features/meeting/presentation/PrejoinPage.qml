pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The page between choosing a meeting and entering it (params.meetingId and .video), in the main
// window and in the call window: the title and time, the camera and the audio to prepare, and
// Join now or Cancel. Its holder has no service: it only keeps the choices until Join now.
Rectangle {
    id: root

    // The path and query values of the location (see AppRouter::resolve).
    readonly property var params: AppScope.router !== null ? AppScope.router.params : ({})
    // Read once: the page keeps its meeting while the location moves on after Join now or Cancel.
    property string meetingId: ""
    property bool startWithVideo: false
    // Made once with the page, closed and destroyed with it.
    property MeetingCubit cubit: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property prejoinLayout layout: MeetingScreens.prejoinLayout(root.width, Breakpoints.isPhone(root.width),
                                                                        Breakpoints.isDesktop(root.width))

    // Keeps the choices for the in-meeting page and goes there in place of this page.
    function joinNow() {
        root.cubit.join();
        AppScope.go("/meeting/" + encodeURIComponent(root.meetingId));
    }

    function cancel() {
        CallWindowScope.leaveMeeting(MeetingScreens.returnRouteOf(root.cubit.state));
    }

    objectName: "PrejoinPage"
    color: root.scenePalette.background
    Component.onCompleted: {
        root.meetingId = root.params.meetingId !== undefined ? root.params.meetingId : "";
        root.startWithVideo = root.params.video === true;
        root.cubit = AppScope.createMeetingCubit(root, root.meetingId, false);
        if (root.cubit !== null && root.startWithVideo)
            root.cubit.setCamera(true);
    }

    Keys.onEscapePressed: root.cancel()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "meeting-title-bar"
            visible: !root.layout.phone
            // Over the column scrolling under it.
            z: 1
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: root.scenePalette.bar

            WindowDragArea {
                anchors.fill: parent

                FluentText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: controls.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.cubit !== null ? MeetingScreens.titleOf(L10n.current, root.cubit.state) : ""
                    textStyle: FluentTypography.body1Strong
                    color: root.scenePalette.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                WindowControls {
                    id: controls

                    anchors.right: parent.right
                    glyphColor: root.scenePalette.icon
                    hoverFill: root.scenePalette.hover
                    pressedFill: root.scenePalette.pressed
                    french: L10n.french
                }
            }

            FluentDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }

        FluentLoader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            fill: true
            active: root.cubit !== null
            component: PrejoinBody {
                cubit: root.cubit
                layout: root.layout
                scenePalette: root.scenePalette
                joinAction: () => root.joinNow()
                cancelAction: () => root.cancel()
            }
        }
    }
}

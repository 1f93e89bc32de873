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
    readonly property string meetingId: root.params.meetingId !== undefined ? root.params.meetingId : ""
    readonly property bool startWithVideo: root.params.video === true
    // Made once with the page and closed with it.
    readonly property MeetingCubit cubit: AppScope.createMeetingCubit(root, root.meetingId, false)
    readonly property meetingPalette palette: MeetingScreens.palette(FluentTheme.dark)
    readonly property prejoinLayout layout: MeetingScreens.prejoinLayout(root.width, Breakpoints.isPhone(root.width),
                                                                        Breakpoints.isDesktop(root.width))

    // Keeps the choices for the in-meeting page and goes there in place of this page.
    function joinNow() {
        root.cubit.join();
        AppScope.go("/meeting/" + encodeURIComponent(root.meetingId));
    }

    function cancel() {
        CallWindowScope.leaveMeeting(root.cubit.state.returnRoute);
    }

    objectName: "PrejoinPage"
    color: root.palette.background
    Component.onCompleted: {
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
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: root.palette.bar

            WindowDragArea {
                anchors.fill: parent

                FluentText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: controls.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.cubit !== null ? MeetingScreens.titleOf(L10n.current, root.cubit.state) : ""
                    textStyle: FluentTypography.body1Strong
                    color: root.palette.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                WindowControls {
                    id: controls

                    anchors.right: parent.right
                    glyphColor: root.palette.icon
                    hoverFill: root.palette.hover
                    pressedFill: root.palette.pressed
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
                palette: root.palette
                joinAction: () => root.joinNow()
                cancelAction: () => root.cancel()
            }
        }
    }
}

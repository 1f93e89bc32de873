pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Common
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The teams destination ("/teams", with the team a link asks for, and "/teams/<channel id>"):
// one teams state holder for as long as the page is shown, the route's channel kept selected,
// and the rail and the channel laid out by the window's width: side by side from 1008 pixels,
// one of the two below, the list screen or the channel screen on phones. Without a container
// the holder works on local data.
Rectangle {
    id: root

    readonly property var params: AppScope.router !== null ? AppScope.router.params : ({})
    readonly property string routeChannel: root.params.channelId !== undefined ? root.params.channelId : ""
    readonly property string routeTeam: root.params.teamId !== undefined ? root.params.teamId : ""
    // The page spans the window's width in both shells.
    readonly property real windowWidth: root.width
    readonly property bool phone: Breakpoints.isPhone(root.windowWidth)
    readonly property bool desktop: Breakpoints.isDesktop(root.windowWidth)
    property TeamsCubit cubit: null
    readonly property TeamsScreenActions actions: screenActions
    readonly property bool hasSelection: screenActions.hasSelection
    readonly property bool waiting: screenActions.waiting

    function openChannel(channelId) {
        AppScope.go("/teams/" + encodeURIComponent(channelId));
    }

    function back() {
        AppScope.go("/teams");
    }

    // The team of the route, when the route names no channel.
    function openRequestedTeam() {
        if (root.cubit !== null && root.routeChannel === "" && root.routeTeam !== "")
            screenActions.openRequestedTeam(root.routeTeam);
    }

    function startPost() {
        postDialog.openFor(null);
    }

    function replyTo(message) {
        postDialog.openFor(message);
    }

    // Without a teams service: the add-tab module, after which nothing follows.
    function addTab() {
        addTabHost.active = true;
        (addTabHost.object as AddTabModule).show();
    }

    function toast(text, milliseconds) {
        toastBar.show(text, milliseconds);
    }

    objectName: "TeamsPage"
    color: FluentTheme.colors.background1

    Component.onCompleted: {
        root.cubit = AppScope.createTeamsCubit(root, root.routeChannel, root.windowWidth);
        root.openRequestedTeam();
    }
    // As the window changes size the team of the route is opened again.
    onWindowWidthChanged: root.openRequestedTeam()
    onRouteTeamChanged: root.openRequestedTeam()
    // Follows the route while the page stays (the holder made its first selection itself).
    onRouteChannelChanged: {
        if (root.cubit !== null)
            root.cubit.selectChannel(root.routeChannel);
    }

    TeamsScreenActions {
        id: screenActions

        cubit: root.cubit
    }

    PostDialog {
        id: postDialog

        actions: screenActions
    }

    FluentLoader {
        id: addTabHost

        active: false
        component: AddTabModule {}
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FailureBanner {
            objectName: "teams-failure-banner"
            Layout.fillWidth: true
            visible: root.cubit !== null && root.cubit.failed
            message: root.cubit !== null ? root.cubit.failureMessage : ""
            actionLabel: L10n.french ? "Réessayer" : "Retry"
            action: () => root.cubit.reload()
        }

        Item {
            objectName: "teamsBody"
            Layout.fillWidth: true
            Layout.fillHeight: true

            FluentSpinner {
                objectName: "teams-loading"
                anchors.centerIn: parent
                visible: root.waiting
            }

            // Phone: the list screen, or the channel screen.
            FluentLoader {
                objectName: "teamsPhoneLayout"
                anchors.fill: parent
                fill: true
                active: root.phone && root.cubit !== null && !root.waiting
                component: root.hasSelection ? phoneDetail : phoneList
            }

            // Desktop and medium: the rail (on medium only while no channel is open), then the canvas.
            RowLayout {
                objectName: "teamsWideLayout"
                anchors.fill: parent
                visible: !root.phone && root.cubit !== null && !root.waiting
                spacing: 0

                TeamsRail {
                    id: rail

                    objectName: "teamsRail"
                    visible: root.desktop || !root.hasSelection
                    Layout.preferredWidth: root.desktop ? 320 : -1
                    Layout.fillWidth: !root.desktop
                    Layout.fillHeight: true
                    page: root
                    rows: screenActions.rail
                    showHeader: true
                }

                Rectangle {
                    visible: root.desktop || root.hasSelection
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: FluentTheme.colors.background1

                    FluentLoader {
                        anchors.fill: parent
                        fill: true
                        active: !root.phone && root.cubit !== null && (root.desktop || root.hasSelection)
                        component: root.hasSelection ? canvas : emptyCanvas
                    }

                    FluentEdgeShadow {
                        visible: root.desktop
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                    }
                }
            }
        }
    }

    ChatToast {
        id: toastBar

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    Component {
        id: canvas

        ChannelCanvas {
            page: root
            backAction: root.desktop ? null : () => root.back()
        }
    }

    Component {
        id: emptyCanvas

        FluentEmptyState {
            objectName: "teams-empty-canvas"
            icon: 0xE2BD
            title: L10n.french ? "Aucun canal sélectionné" : "No channel selected"
            message: L10n.french ? "Choisissez un canal pour afficher ses publications."
                                 : "Pick a channel to see its posts."
        }
    }

    Component {
        id: phoneList

        ColumnLayout {
            objectName: "teamsPhoneList"
            spacing: 0

            MobileTopBar {
                Layout.fillWidth: true
                title: L10n.french ? "Équipes" : "Teams"
                showDivider: true

                // Filtering and joining open screens that come later: in place, not yet usable.
                FluentIconButton {
                    objectName: "teams-phone-filter"
                    icon: 0xF406
                    tooltip: L10n.french ? "Filtrer" : "Filter"
                }
                FluentIconButton {
                    objectName: "teams-phone-join"
                    icon: 0xE911
                    tooltip: L10n.french ? "Rejoindre ou créer une équipe" : "Join or create a team"
                }
            }

            TeamsRail {
                Layout.fillWidth: true
                Layout.fillHeight: true
                page: root
                rows: screenActions.rail
                showHeader: false
                color: FluentTheme.colors.background1
            }
        }
    }

    Component {
        id: phoneDetail

        PhoneChannel {
            page: root
        }
    }
}

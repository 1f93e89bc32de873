import QtQuick
import QtQuick.Controls
import Vesk.App
import Vesk.Design

// The main window: the page of the router's current location inside the desktop or the phone
// shell (or alone for the pages outside the shell), and the hosts of what opens over every page.
// Start-up shows it once its options are set.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    visible: false
    title: "QuenorVesk"
    color: FluentTheme.colors.background1

    AppShell {
        id: shell

        objectName: "appShell"
        anchors.fill: parent
        location: AppScope.router !== null ? AppScope.router.path : ""
        pageSource: AppScope.router !== null ? PageDirectory.url(AppScope.router.page) : ""
        framed: AppScope.router !== null && AppScope.router.inShell
        phone: Breakpoints.isPhone(window.width)
    }

    // A ringing call, over the routed page.
    IncomingCallBanner {
        objectName: "incomingCallBannerHost"
        anchors.fill: parent
        z: 10
    }

    // The phone layout's profile sheet, with the status-message and sign-out dialogs it opens.
    ProfileSheetRoute {
        id: profileSheet

        objectName: "profileSheetHost"
    }

    // The desktop header avatar's menu.
    PresenceMenu {
        id: presenceMenu

        objectName: "presenceMenuHost"
        statusMessageAction: () => profileSheet.statusMessageDialog.open()
    }

    // The outcome of a sign-out, kept across the move to the sign-in page.
    SignOutNotice {
        z: 20
    }

    // A refusal by the organisation's policy, across the top edge.
    PolicyDeniedBanner {
        objectName: "policyBannerHost"
        anchors.top: parent.top
        width: parent.width
        z: 30
    }

    // Theme changes fade from the old look to the new one over 200 ms, popups included.
    FluentFadeOut {
        objectName: "themeTransition"
        parent: Overlay.overlay
        anchors.fill: parent
        z: 1000
        duration: 200
        followTheme: true
    }

    // The quick search palette of the search feature, made while it is open.
    Loader {
        id: searchPaletteHost

        objectName: "searchPaletteHost"
        anchors.fill: parent
    }

    Connections {
        target: ShellRequests

        function onProfileRequested() {
            profileSheet.open();
        }

        function onPresenceMenuRequested(anchor) {
            presenceMenu.openAt(anchor);
        }

        function onSearchPaletteRequested() {
            if (searchPaletteHost.status !== Loader.Ready)
                searchPaletteHost.setSource(PageDirectory.searchPaletteUrl(), {
                    submitAction: query => AppScope.go(AppDestination.searchFor(query)),
                    closeAction: () => searchPaletteHost.source = ""
                });
        }
    }
}

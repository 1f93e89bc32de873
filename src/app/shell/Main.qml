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

    // Hook: the incoming call banner, shown over the routed page (its registry is
    // AppScope.incomingCalls).
    Item {
        objectName: "incomingCallBannerHost"
        anchors.fill: parent
    }

    // Hook: the policy-denied banner, pinned to the top edge across the full width (it reads
    // AppScope.session).
    Item {
        objectName: "policyBannerHost"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: childrenRect.height
    }

    // Hook: the profile sheet, opened by ShellRequests.profileRequested (the phone top bar's
    // avatar); the status-message and sign-out dialogs open from it.
    Item {
        objectName: "profileSheetHost"
        anchors.fill: parent
    }

    // Hook: the presence menu, opened by ShellRequests.presenceMenuRequested(anchor) (the
    // header's avatar button), anchored at the anchor's right edge.
    Item {
        objectName: "presenceMenuHost"
        anchors.fill: parent
    }

    // The quick search palette of the search feature, made while it is open.
    Loader {
        id: searchPaletteHost

        objectName: "searchPaletteHost"
        anchors.fill: parent
    }

    Connections {
        target: ShellRequests

        function onSearchPaletteRequested() {
            if (searchPaletteHost.status !== Loader.Ready)
                searchPaletteHost.setSource(PageDirectory.searchPaletteUrl(), {
                    submitAction: query => AppScope.go(AppDestination.searchFor(query)),
                    closeAction: () => searchPaletteHost.source = ""
                });
        }
    }
}

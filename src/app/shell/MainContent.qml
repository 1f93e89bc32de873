import QtQuick
import QtQuick.Templates as T
import Vesk.App
import Vesk.Design

// What the main window holds once the application is installed: the page of the router's
// current location inside the desktop or the phone shell (or alone for the pages outside the
// shell), and the hosts of what opens over every page. The profile sheet, the presence menu and
// the sign-out notice are made the first time they are asked for, the incoming-call banner with
// a member's session, the policy banner with a refusal.
Item {
    id: root

    // Made at the first request; the sign-in page and most sessions never need them.
    function profileSheet() {
        if (profileSheetHost.item === null)
            profileSheetHost.setSource("ProfileSheetRoute.qml", {
                objectName: "profileSheetHost"
            });
        return profileSheetHost.item;
    }

    function presenceMenu() {
        if (presenceMenuHost.item === null)
            presenceMenuHost.setSource("PresenceMenu.qml", {
                objectName: "presenceMenuHost",
                statusMessageAction: () => root.profileSheet().statusMessageDialog.open()
            });
        return presenceMenuHost.item;
    }

    AppShell {
        id: shell

        objectName: "appShell"
        anchors.fill: parent
        location: AppScope.router !== null ? AppScope.router.path : ""
        pageSource: AppScope.router !== null ? PageDirectory.url(AppScope.router.page) : ""
        framed: AppScope.router !== null && AppScope.router.inShell
        phone: Breakpoints.isPhone(root.width)
    }

    // A ringing call, over the routed page. Only a member's session can ring.
    Loader {
        objectName: "incomingCallBannerHost"
        anchors.fill: parent
        z: 10
        active: AppScope.session !== null && AppScope.session.peutReprendre
        source: "IncomingCallBanner.qml"
    }

    // The phone layout's profile sheet, with the status-message and sign-out dialogs it opens
    // (the presence menu and the More list open those two from here as well).
    Loader {
        id: profileSheetHost
    }

    // The desktop header avatar's menu.
    Loader {
        id: presenceMenuHost
    }

    // The outcome of a sign-out, kept across the move to the sign-in page. Made at the first
    // sign-out.
    Loader {
        id: signOutNoticeHost

        anchors.fill: parent
        z: 20
    }

    // A refusal by the organisation's policy, across the top edge, made when there is one.
    Loader {
        objectName: "policyBannerHost"
        anchors.top: parent.top
        width: parent.width
        z: 30
        active: AppScope.session !== null && AppScope.session.refusPolitique !== ""
        source: "PolicyDeniedBanner.qml"
    }

    // Theme changes fade from the old look to the new one over 200 ms, popups included.
    FluentFadeOut {
        objectName: "themeTransition"
        parent: T.Overlay.overlay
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
        target: AppScope

        function onSignedOut(serviceNotified) {
            if (signOutNoticeHost.item === null)
                signOutNoticeHost.setSource("SignOutNotice.qml");
            (signOutNoticeHost.item as SignOutNotice).show(serviceNotified);
        }
    }

    Connections {
        target: ShellRequests

        function onProfileRequested() {
            root.profileSheet().open();
        }

        function onPresenceMenuRequested(anchor) {
            root.presenceMenu().openAt(anchor);
        }

        function onSignOutRequested() {
            root.profileSheet().signOutDialog.open();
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

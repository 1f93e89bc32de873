import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design

// The frame around the routed page. Signed-in locations get the desktop shell (header, then the
// connection banners, then the page) from 640 pixels up and the phone shell (banners, page, tab
// bar) below; the other pages fill the window alone. The page is loaded once per page name and
// stays in place while the frame changes around it, so a resize keeps the page and its state.
Rectangle {
    id: root

    // The location's path and the page to show there.
    property string location: ""
    property url pageSource
    // Inside the shell (a signed-in destination) or a full-window page.
    property bool framed: false
    property bool phone: false

    readonly property bool desktopShell: root.framed && !root.phone
    readonly property bool phoneShell: root.framed && root.phone
    readonly property QtObject page: pageLoader.item

    // The page of a new location: the one it replaces fades out over it.
    function showPage() {
        if (pageLoader.item !== null)
            pageFadeOut.capture(pageArea);
        pageLoader.source = root.pageSource;
    }

    // A full-window page lies on the window's own background (the same colour): a filled frame
    // under it would be one more hidden full-window layer for every frame of a software
    // rasteriser to test and reject (about 2 ms each at 1280x800 under llvmpipe).
    color: root.desktopShell ? FluentTheme.colors.background4 : root.framed ? FluentTheme.colors.background1 : "transparent"
    onPageSourceChanged: root.showPage()
    Component.onCompleted: pageLoader.source = root.pageSource

    // Ctrl+E, not Ctrl+Shift+E; held-key repeats open it too.
    Shortcut {
        objectName: "searchShortcut"
        sequences: ["Ctrl+E"]
        enabled: root.framed
        context: Qt.WindowShortcut
        onActivated: ShellRequests.openSearchPalette()
    }

    // Ctrl+N, as the keyboard shortcuts dialog says: the chat's new chat dialog.
    Shortcut {
        objectName: "newChatShortcut"
        sequences: ["Ctrl+N"]
        enabled: root.framed
        context: Qt.WindowShortcut
        onActivated: ShellRequests.openNewChat()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The phone layout has no header: this strip keeps the window movable and closable.
        Loader {
            objectName: "phoneWindowBar"
            visible: root.phoneShell
            active: root.phoneShell
            Layout.fillWidth: true
            source: "PhoneWindowBar.qml"
        }

        // Made only while the desktop shell frames a page: the sign-in page starts without it,
        // and by URL so that it is not even compiled before; the phone shell has the tab bar.
        Loader {
            id: headerLoader

            objectName: "appHeader"
            visible: root.desktopShell
            active: root.desktopShell
            Layout.fillWidth: true
            source: "AppHeader.qml"
        }

        Binding {
            target: headerLoader.item
            property: "location"
            value: root.location
            when: headerLoader.item !== null
        }

        // Made while a link is down, and by URL, so that a shell whose links are up never compiles
        // them.
        Loader {
            objectName: "connectionBanners"
            Layout.fillWidth: true
            active: root.framed && (AppScope.realtimeLost
                || (AppScope.networkHealth !== null && AppScope.networkHealth.panne))
            visible: active
            source: "ConnectionBanners.qml"
        }

        Rectangle {
            id: pageArea

            objectName: "pageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: root.framed ? FluentTheme.colors.background1 : "transparent"
            // Only inside the frame, where the page has neighbours. A full-window page needs no
            // clip, and a clipping ancestor makes a screen reader read what lies past the
            // window's edge cut to what shows (1 px of a link in a scrolling column).
            clip: root.framed

            Loader {
                id: pageLoader

                objectName: "pageLoader"
                anchors.fill: parent
                // The first page shows at once; later ones fade in.
                property bool replacing: false

                onLoaded: {
                    if (pageLoader.replacing)
                        pageFade.restart();
                    pageLoader.replacing = true;
                }

                NumberAnimation {
                    id: pageFade

                    target: pageLoader
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 150
                }
            }
        }

        Loader {
            id: tabBarLoader

            objectName: "mobileTabBar"
            visible: root.phoneShell && !AppDestination.isDetail(root.location)
            active: root.phoneShell
            Layout.fillWidth: true
            source: "MobileTabBar.qml"
        }

        Binding {
            target: tabBarLoader.item
            property: "location"
            value: root.location
            when: tabBarLoader.item !== null
        }
    }

    // Over the whole frame: the page replaced may have filled the window.
    FluentFadeOut {
        id: pageFadeOut

        objectName: "pageFadeOut"
        anchors.fill: parent
        duration: 100
    }
}

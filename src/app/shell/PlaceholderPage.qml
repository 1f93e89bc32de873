pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The page of a location whose feature has not arrived yet: its title and an empty state.
// Pages of the shell put the phone top bar above it in the phone layout; full-window pages get
// a title bar that moves the window and carries the window controls from 640 pixels up.
Rectangle {
    id: root

    property string title: ""
    property int icon: 0
    property string message: ""
    // A FluentButton under the message, or null.
    property Item action: null
    // A full-window page (outside the shell).
    property bool fullWindow: false
    // Where the phone top bar's back button goes; "" shows the avatar instead.
    property string backLocation: ""
    // The phone top bar's search (see MobileTopBar).
    property bool showSearch: false
    property var searchAction: null
    property string searchHint: ""

    // The path and query values of the location (see AppRouter::resolve).
    readonly property routeParams params: AppScope.router !== null ? AppScope.router.params : root.noParams
    // Every value empty: the values before the application is installed.
    property routeParams noParams
    readonly property bool phone: Breakpoints.isPhone(root.Window.width)

    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MobileTopBar {
            visible: root.phone && !root.fullWindow
            Layout.fillWidth: true
            title: root.title
            showSearch: root.showSearch
            searchAction: root.searchAction
            searchHint: root.searchHint
            leading: root.backLocation === "" ? null : backButton
        }

        Rectangle {
            objectName: "fullWindowTitleBar"
            visible: root.fullWindow && !root.phone
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: FluentTheme.colors.headerBackground

            WindowDragArea {
                anchors.fill: parent

                WindowControls {
                    anchors.right: parent.right
                    glyphColor: "#FFFFFFFF"
                    hoverFill: FluentTheme.colors.headerBackgroundHover
                    pressedFill: FluentTheme.colors.headerBackgroundHover
                    french: L10n.french
                }
            }
        }

        FluentEmptyState {
            objectName: "placeholderEmptyState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: root.icon
            title: root.title
            message: root.message
            action: root.action
        }
    }

    FluentIconButton {
        id: backButton

        objectName: "backButton"
        visible: root.backLocation !== ""
        icon: 0xF15B
        tooltip: L10n.french ? "Retour" : "Back"
        pressAction: () => AppScope.go(root.backLocation)
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The title bar a page puts at its top in the phone layout: the user's avatar (or a back
// button), the title, actions, and an optional search that filters the page in place
// (`searchAction` receives every edit) or, without `searchAction`, opens the search page.
Rectangle {
    id: root

    property string title: ""
    // Controls at the right end of the title row, after the search button.
    default property alias actions: extraActions.data
    // Shown instead of the avatar (a back button).
    property Item leading: null
    property bool showAvatar: true
    property bool showSearch: false
    // Called with the search text on every change; null: the search button opens the search page.
    property var searchAction: null
    property string searchHint: ""
    property bool showDivider: false
    property bool searchOpen: false

    readonly property var me: AppScope.sessionCubit !== null ? AppScope.sessionCubit.state : null
    readonly property string myName: PersonDisplay.displayNameOrUnknown(L10n.current, root.me !== null ? root.me.name : "")

    function openSearch() {
        if (root.searchAction === null)
            AppScope.go("/search");
        else
            root.searchOpen = true;
    }

    function closeSearch() {
        root.searchOpen = false;
        if (root.searchAction !== null)
            root.searchAction.call(null, "");
    }

    implicitHeight: 48 + (root.showDivider ? 1 : 0)
    color: FluentTheme.colors.background1

    RowLayout {
        objectName: "title"
        width: parent.width
        height: 48
        spacing: 0
        opacity: root.searchOpen ? 0 : 1
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }

        FluentSlot {
            visible: root.leading !== null
            Layout.leftMargin: 16
            item: root.leading
        }

        FluentPressable {
            id: avatarButton

            objectName: "mobile-top-bar-avatar"
            visible: root.leading === null && root.showAvatar
            Layout.leftMargin: 16
            borderRadius: 16
            restBackground: "transparent"
            semanticLabel: root.myName
            tapAction: () => ShellRequests.openProfile()
            contentItem: FluentAvatar {
                size: 32
                name: root.myName
                userId: root.me !== null ? root.me.userId : ""
                presence: root.me !== null ? root.me.presence : null
            }
        }

        FluentText {
            objectName: "mobileTopBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: root.leading !== null || root.showAvatar ? 10 : 16
            text: root.title
            textStyle: FluentTypography.title3Stronger
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentIconButton {
            objectName: "mobile-top-bar-search"
            visible: root.showSearch
            icon: 0xF68F
            tooltip: L10n.french ? "Rechercher" : "Search"
            pressAction: () => root.openSearch()
        }

        Row {
            id: extraActions

            Layout.leftMargin: root.showSearch && extraActions.children.length > 0 ? 12 : 0
            spacing: 12
        }

        Item {
            Layout.preferredWidth: 12
        }
    }

    // Made when the search opens, so its field takes the focus and starts empty each time.
    FluentLoader {
        objectName: "search"
        width: parent.width
        height: 48
        fill: true
        active: root.searchOpen
        component: RowLayout {
            spacing: 0

            NumberAnimation on opacity {
                from: 0
                to: 1
                duration: 150
            }

            FluentSearchField {
                objectName: "mobileTopBarSearchField"
                Layout.leftMargin: 16
                Layout.fillWidth: true
                hint: root.searchHint !== "" ? root.searchHint : (L10n.french ? "Rechercher" : "Search")
                changeAction: root.searchAction
                autofocus: true
            }

            FluentIconButton {
                objectName: "mobileTopBarCloseSearch"
                icon: 0xF369
                tooltip: L10n.french ? "Fermer la recherche" : "Close search"
                pressAction: () => root.closeSearch()
            }

            Item {
                Layout.preferredWidth: 12
            }
        }
    }

    Rectangle {
        objectName: "mobile-top-bar-divider"
        visible: root.showDivider
        y: 48
        width: parent.width
        height: 1
        color: FluentTheme.colors.stroke2
    }
}

import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Common
import Vesk.Design
import Vesk.L10n

// Page of "/more" (the More list) and of "/apps" (params.apps: the installed apps alone).
Rectangle {
    id: root

    property bool showApps: AppScope.router !== null && AppScope.router.params.apps
    readonly property bool phone: Breakpoints.isPhone(root.width)

    objectName: "MorePage"
    color: FluentTheme.colors.background1

    Loader {
        objectName: "appsViewHost"
        anchors.fill: parent
        active: root.showApps
        source: "AppsView.qml"
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !root.showApps
        spacing: 0

        MobileTopBar {
            objectName: "moreTopBar"
            visible: root.phone
            Layout.fillWidth: true
            title: L10n.french ? "Plus" : "More"
            showAvatar: false
            showDivider: true
        }

        CanvasHeader {
            objectName: "moreHeader"
            visible: !root.phone
            title: L10n.french ? "Plus" : "More"
        }

        MoreList {
            objectName: "moreList"
            active: !root.showApps
            phone: root.phone
            Layout.fillWidth: !root.phone ? false : true
            Layout.preferredWidth: root.phone ? -1 : Math.min(480, root.width)
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        }
    }
}

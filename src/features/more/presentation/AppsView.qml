pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Common
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The installed apps of the member's organisation that open in the client ("/apps"): a tile per
// app, which goes to the app's route. Browsing the catalogue is offered only when it has apps.
Rectangle {
    id: root

    readonly property AppsCubit cubit: AppScope.createAppsCubit(root)
    readonly property var appsState: root.cubit.state
    readonly property bool phone: Breakpoints.isPhone(root.width)

    objectName: "appsView"
    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MobileTopBar {
            objectName: "appsTopBar"
            visible: root.phone
            Layout.fillWidth: true
            title: L10n.french ? "Applications" : "Apps"
            showDivider: true

            FluentIconButton {
                objectName: "apps-browse-icon"
                visible: root.cubit.canBrowse
                icon: 0xF136
                tooltip: L10n.french ? "Parcourir les applications" : "Browse apps"
                appearance: FluentButtonAppearance.Subtle
                pressAction: () => browseRoute.open()
            }
        }

        CanvasHeader {
            objectName: "appsHeader"
            visible: !root.phone
            title: L10n.french ? "Applications" : "Apps"
            actions: [
                FluentButton {
                    objectName: "apps-browse"
                    visible: root.cubit.canBrowse
                    icon: 0xF136
                    label: L10n.french ? "Parcourir les applications" : "Browse apps"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => browseRoute.open()
                }
            ]
        }

        FailureBanner {
            objectName: "apps-failure-banner"
            visible: root.appsState.failed
            message: root.appsState.failureMessage !== "" ? root.appsState.failureMessage
                : (L10n.french ? "Impossible de charger les applications." : "Couldn't load apps.")
            actionLabel: L10n.french ? "Réessayer" : "Retry"
            action: () => root.cubit.load()
        }

        FluentEmptyState {
            objectName: "apps-empty-state"
            visible: root.appsState.count === 0 && !root.appsState.loading && !root.appsState.failed
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: root.cubit.canBrowse ? 0xF136 : 0xF133
            title: L10n.french ? "Aucune application installée" : "No installed apps"
            message: root.cubit.canBrowse ? ""
                : (L10n.french ? "Aucune application de votre organisation ne s'ouvre dans QuenorVesk."
                               : "None of your organization's apps opens in QuenorVesk.")
            action: root.cubit.canBrowse ? browseButton : null
        }

        Flickable {
            objectName: "apps-grid"
            visible: root.appsState.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: grid.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: grid

                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12

                FluentText {
                    text: L10n.french ? "Applications installées" : "Installed apps"
                    textStyle: FluentTypography.subtitle2
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 12

                    Repeater {
                        model: root.cubit.apps

                        delegate: AppTile {
                            required property string appId
                            required property string appName
                            required property int glyph
                            required property string route

                            objectName: "app-tile-" + appId
                            name: appName
                            icon: glyph
                            tapAction: () => AppScope.go(route)
                        }
                    }
                }
            }
        }

        // Under the header while the first answer is awaited, or a failure shows alone.
        Item {
            visible: root.appsState.count === 0 && (root.appsState.loading || root.appsState.failed)
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    FluentButton {
        id: browseButton

        objectName: "apps-empty-browse"
        visible: root.cubit.canBrowse
        label: L10n.french ? "Parcourir les applications" : "Browse apps"
        appearance: FluentButtonAppearance.Primary
        pressAction: () => browseRoute.open()
    }

    BrowseAppsRoute {
        id: browseRoute

        catalogue: root.cubit.catalogue
        onFinished: root.cubit.load()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The browse module (`open()`): the catalogue filtered as the member types, each entry with
// "Add" (into the process's installed apps) or "Installed".
FluentDialogRoute {
    id: route

    property AppCatalogue catalogue: null

    dialog: Component {
        FluentTaskModule {
            id: module

            objectName: "browseAppsModule"
            title: L10n.french ? "Parcourir les applications" : "Browse apps"
            closeLabel: L10n.french ? "Fermer" : "Close"
            maxHeight: 560
            icon: FluentIcon {
                glyph: 0xF133
                size: 24
                color: FluentTheme.colors.brandForeground1
            }
            actions: [
                FluentButton {
                    objectName: "browseAppsDone"
                    label: L10n.french ? "Terminé" : "Done"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]
            Component.onCompleted: route.catalogue?.search("")

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                FluentSearchField {
                    objectName: "browseAppsSearch"
                    Layout.preferredWidth: 280
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.topMargin: 16
                    Layout.bottomMargin: 12
                    hint: L10n.french ? "Rechercher une application" : "Search apps"
                    changeAction: text => route.catalogue?.search(text)
                }

                FluentEmptyState {
                    objectName: "browseAppsNoResults"
                    visible: route.catalogue === null || route.catalogue.resultCount === 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    icon: 0xF133
                    title: L10n.french ? "Aucun résultat" : "No results"
                }

                Flickable {
                    visible: route.catalogue !== null && route.catalogue.resultCount > 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: entries.implicitHeight + 20
                    clip: true

                    Flow {
                        id: entries

                        x: 20
                        width: parent.width - 40
                        spacing: 12

                        Repeater {
                            model: route.catalogue !== null ? route.catalogue.results : null

                            delegate: ColumnLayout {
                                id: entry

                                required property string appId
                                required property string appName
                                required property string publisher
                                required property int glyph
                                readonly property bool installed: route.catalogue.installedRevision >= 0
                                    && route.catalogue.isInstalled(entry.appId)

                                objectName: "catalogue-" + entry.appId
                                width: 96
                                spacing: 6

                                Rectangle {
                                    Layout.preferredWidth: 96
                                    Layout.preferredHeight: 96
                                    radius: 14
                                    color: FluentTheme.colors.subtleBackgroundHover

                                    FluentIcon {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        y: 20
                                        glyph: entry.glyph
                                        size: 32
                                        color: FluentTheme.colors.brandForeground1
                                    }

                                    FluentText {
                                        x: 6
                                        y: 60
                                        width: parent.width - 12
                                        horizontalAlignment: Text.AlignHCenter
                                        text: entry.appName
                                        textStyle: FluentTypography.caption1
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }

                                FluentText {
                                    Layout.preferredWidth: 96
                                    horizontalAlignment: Text.AlignHCenter
                                    text: entry.publisher
                                    textStyle: FluentTypography.caption2
                                    color: FluentTheme.colors.foreground3
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }

                                FluentButton {
                                    Layout.fillWidth: true
                                    expand: true
                                    label: entry.installed ? (L10n.french ? "Installée" : "Installed")
                                                           : (L10n.french ? "Ajouter" : "Add")
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: entry.installed ? null : () => route.catalogue.install(entry.appId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

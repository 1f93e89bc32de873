pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// "Add a tab": a search over the apps that offer tabs, none here. It closes without a result.
FluentDialogRoute {
    id: root

    property bool connected: false
    property string filter: ""

    function show() {
        root.filter = "";
        root.open();
    }

    objectName: "add-tab-module"

    dialog: Component {
        FluentTaskModule {
            title: L10n.french ? "Ajouter un onglet" : "Add a tab"
            closeLabel: L10n.french ? "Fermer" : "Close"
            maxHeight: 560
            icon: FluentIcon {
                glyph: 0xF133
                size: 20
                color: FluentTheme.colors.brandForeground1
            }
            actions: [
                FluentButton {
                    objectName: "add-tab-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            ColumnLayout {
                anchors.fill: parent
                spacing: 12

                FluentSearchField {
                    objectName: "add-tab-search"
                    Layout.fillWidth: true
                    hint: L10n.french ? "Rechercher une application" : "Search apps"
                    text: root.filter
                    changeAction: text => root.filter = text
                }

                AppsEmptyState {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    connected: root.connected
                }
            }
        }
    }
}

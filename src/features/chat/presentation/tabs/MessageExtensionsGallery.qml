import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The message extensions on offer: a search and an empty list (no app offers one here), in a
// list or a grid. It always closes without a choice.
FluentMenu {
    id: root

    property bool connected: false
    property string filter: ""
    property bool grid: false

    objectName: "extensions-gallery"
    onOpened: extensionSearch.focusEditor()
    minWidth: 320

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 4
        spacing: 4

        FluentSearchField {
            id: extensionSearch

            objectName: "extensions-search"
            Layout.fillWidth: true
            hint: L10n.french ? "Rechercher une application" : "Search apps"
            text: root.filter
            changeAction: text => root.filter = text
        }

        FluentIconButton {
            objectName: "extensions-view"
            icon: root.grid ? 0xF4ED : 0xF462
            tooltip: root.grid ? (L10n.french ? "Affichage en liste" : "List view")
                               : (L10n.french ? "Affichage en grille" : "Grid view")
            pressAction: () => root.grid = !root.grid
        }
    }

    FluentMenuDivider {}

    AppsEmptyState {
        Layout.fillWidth: true
        connected: root.connected
    }
}

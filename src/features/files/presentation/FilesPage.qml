import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/files". Its phone top bar searches the page in place. Until the feature arrives it
// shows its empty state.
PlaceholderPage {
    id: root

    // What the in-page search holds; the list of files filters on it.
    property string filter: ""

    objectName: "FilesPage"
    icon: 0xE521
    title: L10n.french ? "Fichiers" : "Files"
    message: L10n.french ? "Les fichiers partagés avec vous apparaîtront ici."
                         : "Files shared with you will appear here."
    showSearch: true
    searchAction: text => root.filter = text
    searchHint: L10n.french ? "Rechercher un fichier" : "Search files"
}

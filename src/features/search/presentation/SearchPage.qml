import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/search" (the query in params.query). Until the feature arrives it shows
// its empty state.
PlaceholderPage {
    id: root

    objectName: "SearchPage"
    icon: 0xF690
    title: L10n.french ? "Rechercher" : "Search"
    message: L10n.french ? "Les résultats de recherche apparaîtront ici."
                         : "Search results will appear here."
}

import QtQuick
import Vesk.Design
import Vesk.L10n

// What the app galleries show: no app is offered.
FluentEmptyState {
    property bool connected: false

    objectName: "apps-empty"
    implicitHeight: 160
    icon: 0xF133
    title: connected ? (L10n.french ? "Aucune application n'est disponible pour l'instant." : "No app is available yet.")
                     : (L10n.french ? "Aucun résultat" : "No results")
}

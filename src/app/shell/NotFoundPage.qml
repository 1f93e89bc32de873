import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n

// What a location that no entry of the router's table matches shows.
PlaceholderPage {
    objectName: "NotFoundPage"
    fullWindow: true
    icon: 0xF3F2
    title: L10n.french ? "Page introuvable" : "Page not found"
    message: L10n.french ? "Cette adresse ne mène à aucune page de QuenorVesk."
                         : "This address does not lead to any page of QuenorVesk."
    action: FluentButton {
        label: L10n.french ? "Aller aux conversations" : "Go to chat"
        pressAction: () => AppScope.go("/chat")
    }
}

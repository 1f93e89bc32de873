import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/integrations". Until the feature arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "BotsPage"
    icon: 0xF1F9
    title: L10n.french ? "Bots" : "Bots"
    message: L10n.french ? "Les bots de votre organisation apparaîtront ici."
                         : "The bots of your organization will appear here."
}

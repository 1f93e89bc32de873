import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/calls". Until the feature arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "CallsPage"
    icon: 0xE271
    title: L10n.french ? "Appels" : "Calls"
    message: L10n.french ? "Vos appels et vos contacts apparaîtront ici."
                         : "Your calls and contacts will appear here."
}

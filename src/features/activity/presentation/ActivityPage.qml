import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/activity". Until the feature arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "ActivityPage"
    icon: 0xF115
    title: L10n.french ? "Activité" : "Activity"
    message: L10n.french ? "Les mentions, réponses et réactions apparaîtront ici."
                         : "Mentions, replies and reactions will appear here."
}

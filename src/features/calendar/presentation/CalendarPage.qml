import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/calendar". Until the feature arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "CalendarPage"
    icon: 0xE24F
    title: L10n.french ? "Calendrier" : "Calendar"
    message: L10n.french ? "Vos réunions apparaîtront ici."
                         : "Your meetings will appear here."
}

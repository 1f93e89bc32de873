import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/settings" (a section from params.section). Until the feature arrives it
// shows its empty state.
PlaceholderPage {
    id: root

    objectName: "SettingsPage"
    icon: 0xF6AA
    title: L10n.french ? "Paramètres" : "Settings"
    message: L10n.french ? "Vos paramètres apparaîtront ici."
                         : "Your settings will appear here."
}

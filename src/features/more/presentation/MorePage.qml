import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/more" and, with params.apps, of "/apps". Until the feature arrives it
// shows its empty state.
PlaceholderPage {
    id: root

    readonly property bool apps: root.params.apps === true

    objectName: "MorePage"
    icon: root.apps ? 0xF134 : 0xE825
    title: root.apps ? (L10n.french ? "Applications" : "Apps") : (L10n.french ? "Plus" : "More")
    message: root.apps
        ? (L10n.french ? "Vos applications installées apparaîtront ici." : "Your installed apps will appear here.")
        : (L10n.french ? "Les paramètres, les bots, les applications et les organisations apparaîtront ici."
                       : "Settings, bots, apps and organizations will appear here.")
}

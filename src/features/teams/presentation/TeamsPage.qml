import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/teams" (a team from the query) and of a channel. Until the feature arrives it shows its
// empty state.
PlaceholderPage {
    id: root

    objectName: "TeamsPage"
    icon: 0xF5B9
    title: L10n.french ? "Équipes" : "Teams"
    message: L10n.french ? "Vos équipes et leurs canaux apparaîtront ici."
                         : "Your teams and their channels will appear here."
    backLocation: root.params.channelId ? "/teams" : ""
}

import QtQuick
import Vesk.App
import Vesk.L10n

// Page of a meeting link (params.number and .p). Until the feature arrives it shows
// its empty state.
PlaceholderPage {
    id: root

    objectName: "MeetingLinkPage"
    icon: 0xF4E5
    title: L10n.french ? "Réunion" : "Meeting"
    message: L10n.french ? "Les liens de réunion s'ouvriront ici."
                         : "Meeting links will open here."
    fullWindow: true
}

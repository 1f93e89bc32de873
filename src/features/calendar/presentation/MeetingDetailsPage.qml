import QtQuick
import Vesk.App
import Vesk.L10n

// Page of a meeting of the calendar (params.meetingId). Until the feature arrives
// it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "MeetingDetailsPage"
    icon: 0xF21E
    title: L10n.french ? "Détails de la réunion" : "Meeting details"
    message: L10n.french ? "Les détails de la réunion apparaîtront ici."
                         : "The meeting's details will appear here."
    backLocation: "/calendar"
}

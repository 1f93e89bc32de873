import QtQuick
import Vesk.App
import Vesk.L10n

// Page of a running meeting (params.meetingId). Until the feature arrives it shows
// its empty state.
PlaceholderPage {
    id: root

    objectName: "InMeetingPage"
    icon: 0xF84D
    title: L10n.french ? "Réunion" : "Meeting"
    message: L10n.french ? "La réunion se déroulera ici."
                         : "The meeting will take place here."
    fullWindow: true
}

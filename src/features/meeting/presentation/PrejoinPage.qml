import QtQuick
import Vesk.App
import Vesk.L10n

// Pre-join page of a meeting (params.meetingId and .video). Until the feature
// arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "PrejoinPage"
    icon: 0xF854
    title: L10n.french ? "Rejoindre la réunion" : "Join the meeting"
    message: L10n.french ? "Vous réglerez ici votre caméra et votre micro avant de rejoindre."
                         : "Your camera and microphone will be set up here before you join."
    fullWindow: true
}

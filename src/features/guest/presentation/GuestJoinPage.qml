import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/join", where a guest joins a meeting by its number and passcode. Until the feature
// arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "GuestJoinPage"
    icon: 0xF84D
    title: L10n.french ? "Rejoindre une réunion" : "Join a meeting"
    message: L10n.french ? "Vous pourrez rejoindre une réunion en tant qu'invité ici."
                         : "Joining a meeting as a guest will be possible here."
    fullWindow: true
}

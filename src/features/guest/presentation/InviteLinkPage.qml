import QtQuick
import Vesk.App
import Vesk.L10n

// Page of an invitation link (params.token). Until the feature arrives it shows its
// empty state.
PlaceholderPage {
    id: root

    objectName: "InviteLinkPage"
    icon: 0xF4E5
    title: L10n.french ? "Invitation" : "Invitation"
    message: L10n.french ? "Les invitations seront acceptées ici."
                         : "Invitations will be accepted here."
    fullWindow: true
}

import QtQuick
import Vesk.App
import Vesk.L10n

// Page of an e-mail invitation (params.token). Until the feature arrives it shows
// its empty state.
PlaceholderPage {
    id: root

    objectName: "EmailInvitationPage"
    icon: 0xF507
    title: L10n.french ? "Invitation" : "Invitation"
    message: L10n.french ? "Les invitations seront acceptées ici."
                         : "Invitations will be accepted here."
    fullWindow: true
}

import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.App

// Asks before signing out. Confirming calls `signOutAction` (the window's sign-out by default:
// the sign-in page at once, then the service, the member's data and the session; its outcome
// comes as AppScope.signedOut, which SignOutNotice shows). Open it with `open()`.
FluentDialogRoute {
    id: route

    property var signOutAction: () => AppScope.signOut()

    onFinished: result => { if (result === true) route.signOutAction.call(null); }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Se déconnecter ?" : "Sign out?"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 420
            actions: [
                FluentButton {
                    objectName: "cancelSignOut"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                FluentButton {
                    objectName: "confirmSignOut"
                    label: L10n.french ? "Se déconnecter" : "Sign out"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]

            FluentText {
                width: parent.width
                text: L10n.french ? "Vous serez déconnecté de QuenorVesk sur cet appareil." : "You will be signed out of QuenorVesk on this device."
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
            }
        }
    }
}

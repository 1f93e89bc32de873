import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.App

// Asks before signing out (`open()`). Only "Sign out" goes on; Cancel, the close button, Escape
// and a click outside leave the session and the location as they are. Going on calls
// `signOutAction` (the window's sign-out by default: the sign-in page at once, then the service,
// the member's data and the session; its outcome comes as AppScope.signedOut, which
// SignOutNotice shows).
FluentDialogRoute {
    id: route

    property var signOutAction: () => AppScope.signOut()

    onFinished: result => { if (result === true) route.signOutAction.call(null); }

    dialog: Component {
        FluentDialog {
            objectName: "signOutDialog"
            title: L10n.french ? "Se déconnecter ?" : "Sign out?"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 480
            actions: [
                FluentButton {
                    objectName: "cancelSignOut"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                // The danger button: the same fill at rest, hovered and pressed.
                FluentPressable {
                    id: confirm

                    readonly property string label: L10n.french ? "Se déconnecter" : "Sign out"

                    objectName: "confirmSignOut"
                    borderRadius: 6
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 5
                    bottomPadding: 5
                    restBackground: FluentTheme.colors.dangerForeground
                    hoverBackground: FluentTheme.colors.dangerForeground
                    pressedBackground: FluentTheme.colors.dangerForeground
                    semanticLabel: confirm.label
                    tapAction: () => FluentRoute.close(true)
                    contentItem: FluentText {
                        text: confirm.label
                        textStyle: FluentTypography.body1Strong
                        color: "#FFFFFFFF"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        height: 22
                    }
                }
            ]

            FluentText {
                objectName: "signOutText"
                width: parent.width
                text: L10n.french ? "Vous serez déconnecté de QuenorVesk sur cet appareil."
                                  : "You will be signed out of QuenorVesk on this device."
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
            }
        }
    }
}

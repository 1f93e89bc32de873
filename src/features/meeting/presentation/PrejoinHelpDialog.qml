import QtQuick
import Vesk.Design
import Vesk.L10n

// "Need help?" of the pre-join page: how to allow the devices and what "Don't use audio" does.
FluentDialogRoute {
    id: root

    objectName: "meeting-prejoin-help-dialog"
    dialog: Component {
        FluentDialog {
            objectName: "meeting-prejoin-help-card"
            preferredWidth: 480
            title: L10n.french ? "Avez-vous besoin d'aide ?" : "Need help?"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-prejoin-help-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]

            FluentText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                text: L10n.french
                    ? "Autorisez le micro et la caméra dans les réglages de votre système, puis choisissez le mode audio adapté à votre poste. « Ne pas utiliser le son » vous fait entrer en spectateur : vous voyez la réunion et sa conversation, sans être entendu."
                    : "Allow the microphone and camera in your system settings, then pick the audio mode that suits your desk. \"Don't use audio\" gets you in as a spectator: you see the meeting and its chat, but nobody hears you."
            }
        }
    }
}

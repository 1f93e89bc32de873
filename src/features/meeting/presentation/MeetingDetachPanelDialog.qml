import QtQuick
import Vesk.Design
import Vesk.L10n

// Detach of the side panel: says the panel stays in the meeting window for now. Nothing moves.
FluentDialogRoute {
    id: root

    objectName: "meeting-detach-dialog"
    dialog: Component {
        FluentDialog {
            objectName: "meeting-detach-card"
            preferredWidth: 480
            title: L10n.french ? "Détacher" : "Detach"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-detach-close"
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
                    ? "La fenêtre séparée arrivera avec le raccordement à vesk-service : pour l'instant, le panneau reste dans la fenêtre de la réunion."
                    : "The separate window will come with the vesk-service connection; for now the panel stays inside the meeting window."
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// Asks for a channel password: Save or Enter finishes with the field's text (an empty one
// included: the caller sends nothing for it); Cancel, the close button or Escape with nothing.
// The text lives only in the dialog, which is made again at each opening.
FluentDialogRoute {
    id: root

    dialog: Component {
        FluentDialog {
            id: dialog

            property string password: ""

            objectName: "channel-password-card"
            title: L10n.french ? "Définir le mot de passe" : "Set password"
            preferredWidth: 420
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "channel-password-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "channel-password-save"
                    label: L10n.french ? "Enregistrer" : "Save"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(dialog.password)
                }
            ]

            FluentTextInput {
                objectName: "channel-password-field"
                width: parent ? parent.width : 0
                hint: L10n.french ? "Mot de passe" : "Password"
                obscureText: true
                autofocus: true
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: dialog.password
                changeAction: value => dialog.password = value
                submitAction: value => FluentRoute.close(value)
            }
        }
    }
}

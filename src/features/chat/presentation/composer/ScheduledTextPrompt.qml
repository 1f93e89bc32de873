pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// Asks for the new text of a scheduled message; `finished` carries the text as typed, or
// undefined.
FluentDialogRoute {
    id: root

    property string messageId: ""
    property string current: ""
    property string draft: ""

    function ask(id, body) {
        root.messageId = id;
        root.current = body;
        root.draft = body;
        root.open();
    }

    objectName: "scheduled-prompt"

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Modifier le message programmé" : "Edit scheduled message"
            preferredWidth: 460
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "scheduled-prompt-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "scheduled-prompt-save"
                    label: L10n.french ? "Enregistrer" : "Save"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(root.draft)
                }
            ]

            FluentTextInput {
                objectName: "scheduled-prompt-input"
                width: parent ? parent.width : 0
                hint: L10n.french ? "Taper un message" : "Type a message"
                minLines: 2
                maxLines: 6
                autofocus: true
                text: root.draft
                changeAction: text => root.draft = text
                submitAction: text => FluentRoute.close(text)
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// Asks for a thread's name; `finished` carries the field's text, or undefined when dismissed.
FluentDialogRoute {
    id: root

    property string draft: ""

    function ask(current) {
        root.draft = current;
        root.open();
    }

    objectName: "thread-rename-dialog"
    // The field's text goes with the dialog.
    onFinished: root.draft = ""

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Renommer le fil" : "Rename thread"
            preferredWidth: 420
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "thread-rename-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "thread-rename-confirm"
                    label: L10n.french ? "Renommer" : "Rename"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(root.draft)
                }
            ]

            FluentTextInput {
                objectName: "thread-rename-field"
                width: parent ? parent.width : 0
                hint: L10n.french ? "Nom du fil" : "Thread name"
                autofocus: true
                text: root.draft
                changeAction: text => root.draft = text
                submitAction: text => FluentRoute.close(text)
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The creation dialog (`open()`): name, scopes and features. "Create" is offered once the name
// holds more than spaces, and hands the three texts as typed to `submitted`.
FluentDialogRoute {
    id: route

    signal submitted(string name, string scopes, string features)

    onFinished: result => { if (result !== undefined && result !== false) route.submitted(result.name, result.scopes, result.features); }

    dialog: Component {
        FluentDialog {
            id: dialog

            property string name: ""
            property string scopes: ""
            property string features: ""

            objectName: "newBotDialog"
            title: L10n.french ? "Créer un bot" : "Create a bot"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 600
            actions: [
                FluentButton {
                    objectName: "cancelNewBot"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                FluentButton {
                    objectName: "createNewBot"
                    label: L10n.french ? "Créer" : "Create"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: dialog.name.trim() === "" ? null
                        : () => FluentRoute.close({name: dialog.name, scopes: dialog.scopes, features: dialog.features})
                }
            ]

            ColumnLayout {
                width: parent.width
                spacing: 12

                FluentTextInput {
                    objectName: "newBotName"
                    Layout.fillWidth: true
                    label: L10n.french ? "Nom" : "Name"
                    hint: L10n.french ? "Ex. Assistant support" : "e.g. Support assistant"
                    autofocus: true
                    text: dialog.name
                    changeAction: text => dialog.name = text
                }

                FluentTextInput {
                    objectName: "newBotScopes"
                    Layout.fillWidth: true
                    label: L10n.french ? "Scopes (séparés par des virgules)" : "Scopes (comma separated)"
                    hint: L10n.french ? "Ex. chat:post" : "e.g. chat:post"
                    text: dialog.scopes
                    changeAction: text => dialog.scopes = text
                }

                FluentTextInput {
                    objectName: "newBotFeatures"
                    Layout.fillWidth: true
                    label: L10n.french ? "Fonctions (séparées par des virgules)" : "Features (comma separated)"
                    hint: L10n.french ? "Ex. webhook, response" : "e.g. webhook, response"
                    text: dialog.features
                    changeAction: text => dialog.features = text
                }
            }
        }
    }
}

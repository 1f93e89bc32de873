pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// Asks before revoking a bot (`ask(id, name)`); "Revoke" hands the bot's identifier to `confirmed`.
FluentDialogRoute {
    id: route

    property string botId: ""
    property string botName: ""

    signal confirmed(string id)

    function ask(id, name) {
        route.botId = id;
        route.botName = name;
        route.open();
    }

    onFinished: result => { if (result === true) route.confirmed(route.botId); }

    dialog: Component {
        FluentDialog {
            objectName: "revokeBotDialog"
            title: L10n.french ? "Révoquer ce bot ?" : "Revoke this bot?"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 600
            actions: [
                FluentButton {
                    objectName: "cancelRevokeBot"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                FluentButton {
                    objectName: "confirmRevokeBot"
                    label: L10n.french ? "Révoquer" : "Revoke"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]

            FluentText {
                objectName: "revokeBotText"
                width: parent.width
                text: route.botName + (L10n.french ? " perdra immédiatement son accès. Cette action est définitive."
                                                   : " will immediately lose access. This action is permanent.")
                textFormat: Text.PlainText
                textStyle: FluentTypography.body1
                wrapMode: Text.Wrap
            }
        }
    }
}

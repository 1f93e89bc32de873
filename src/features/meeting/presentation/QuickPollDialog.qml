pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The quick poll: one question, three answers. It closes with true when Send was pressed (the
// answer chosen is not passed on), false on Cancel, undefined when dismissed.
FluentDialogRoute {
    id: root

    objectName: "meeting-quick-poll-dialog"
    dialog: Component {
        FluentDialog {
            id: card

            // The chosen option's index; -1 none yet.
            property int choice: -1

            objectName: "meeting-quick-poll-card"
            preferredWidth: 480
            title: L10n.french ? "Sondage rapide" : "Quick poll"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-quick-poll-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    pressAction: () => FluentRoute.close(false)
                },
                FluentButton {
                    objectName: "meeting-quick-poll-send"
                    label: L10n.french ? "Envoyer" : "Send"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: card.choice >= 0 ? () => FluentRoute.close(true) : null
                }
            ]

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentText {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    text: L10n.french ? "Quand planifier la prochaine session ?"
                                      : "When should we schedule the next session?"
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: L10n.french ? ["Lundi matin", "Mardi après-midi", "Jeudi matin"]
                                       : ["Monday morning", "Tuesday afternoon", "Thursday morning"]

                    delegate: FluentRadio {
                        id: option

                        required property string modelData
                        required property int index

                        objectName: "meeting-quick-poll-option-" + option.index
                        Layout.bottomMargin: 4
                        label: option.modelData
                        value: option.index
                        groupValue: card.choice
                        changeAction: value => card.choice = value
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Sends a copy of one message of the open conversation to other conversations, with an
// optional comment. It stays open until the service has answered and says how many
// conversations the message reached, or why it did not go.
FluentDialogRoute {
    id: root

    property ChatCubit cubit: null

    function show(messageId) {
        forwardState.open(messageId);
        root.open();
    }

    objectName: "forward-dialog"
    onClosed: forwardState.close()

    ForwardDialogState {
        id: forwardState

        cubit: root.cubit
        french: L10n.french
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Transférer le message" : "Forward message"
            preferredWidth: 600
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "forward-cancel"
                    label: forwardState.done ? (L10n.french ? "Fermer" : "Close") : (L10n.french ? "Annuler" : "Cancel")
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.close()
                },
                FluentButton {
                    objectName: "forward-confirm"
                    visible: !forwardState.done
                    label: L10n.french ? "Transférer" : "Forward"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: forwardState.canForward ? () => forwardState.forward() : null
                }
            ]

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 12

                FluentPeoplePicker {
                    objectName: "forward-picker"
                    Layout.fillWidth: true
                    autofocus: true
                    label: L10n.french ? "Transférer à" : "Forward to"
                    required: true
                    hint: L10n.french ? "Rechercher une conversation" : "Search for a conversation"
                    selected: forwardState.chosen
                    labelOf: conversationId => forwardState.titleOf(conversationId)
                    suggestionsFor: query => forwardState.suggestions(query)
                    changeAction: chosenIds => forwardState.chosen = chosenIds
                    avatarDelegate: ConversationAvatar {
                        id: chosenAvatar

                        required property var modelData

                        conversation: forwardState.conversationOf(chosenAvatar.modelData)
                        size: 20
                    }
                }

                FluentTextInput {
                    objectName: "forward-comment"
                    Layout.fillWidth: true
                    label: L10n.french ? "Commentaire" : "Comment"
                    hint: L10n.french ? "Ajouter un commentaire (facultatif)" : "Add a comment (optional)"
                    minLines: 2
                    maxLines: 3
                    text: forwardState.comment
                    changeAction: value => forwardState.comment = value
                }

                Rectangle {
                    objectName: "forward-preview"
                    Layout.fillWidth: true
                    implicitHeight: previewColumn.implicitHeight + 24
                    radius: 6
                    color: FluentTheme.colors.background2

                    ColumnLayout {
                        id: previewColumn

                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4

                        FluentText {
                            objectName: "forward-preview-from"
                            Layout.fillWidth: true
                            text: (L10n.french ? "Transféré de " : "Forwarded from ") + forwardState.authorName
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground2
                            elide: Text.ElideRight
                        }

                        FluentText {
                            Layout.fillWidth: true
                            text: forwardState.messageText
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground1
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 3
                        }
                    }
                }

                RowLayout {
                    visible: forwardState.busy
                    spacing: 8

                    FluentSpinner {
                        objectName: "forward-busy"
                        implicitWidth: 20
                        implicitHeight: 20
                        running: forwardState.busy
                    }

                    FluentText {
                        text: L10n.french ? "Transfert en cours…" : "Forwarding…"
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground2
                    }
                }

                FluentText {
                    objectName: "forward-report"
                    visible: forwardState.reportText !== ""
                    Layout.fillWidth: true
                    text: forwardState.reportText
                    textStyle: FluentTypography.body1
                    color: forwardState.reportIsFailure ? FluentTheme.colors.dangerForeground
                        : FluentTheme.colors.foreground1
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

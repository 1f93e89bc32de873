pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Who can bypass the lobby": who enters the meeting's channel directly, whether the others may
// ask to join, and whether guests keep the chat only during the meeting. Read from the channel
// each time the dialog opens; the editor saves only what changed.
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null

    objectName: "meeting-entry-policy-route"
    dialog: Component {
        FluentDialog {
            id: card

            objectName: "meeting-entry-policy-dialog"
            preferredWidth: 460
            title: L10n.french ? "Qui entre directement" : "Who can bypass the lobby"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-entry-policy-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.finish(false)
                },
                FluentButton {
                    objectName: "meeting-entry-policy-save"
                    label: L10n.french ? "Enregistrer" : "Save"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: editor.canSave ? () => editor.save() : null
                }
            ]

            MeetingEntryPolicyEditor {
                id: editor

                cubit: root.cubit
                onCloseRequested: root.finish(true)
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentSpinner {
                    objectName: "meeting-entry-policy-loading"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    visible: editor.loading
                }

                FluentText {
                    objectName: "meeting-entry-policy-unavailable"
                    Layout.fillWidth: true
                    visible: !editor.loading && !editor.policyKnown
                    text: L10n.french ? "Impossible de lire les options d'accès de cette réunion."
                                      : "Couldn't read this meeting's access options."
                    color: FluentTheme.colors.dangerForeground
                    wrapMode: Text.Wrap
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !editor.loading && editor.policyKnown
                    spacing: 0

                    FluentText {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        text: L10n.french ? "Les autres attendent dans la salle d'attente qu'un organisateur les admette."
                                          : "Everyone else waits in the lobby until an organizer admits them."
                        color: FluentTheme.colors.foreground2
                        wrapMode: Text.Wrap
                    }

                    Repeater {
                        model: editor.rows()

                        delegate: FluentRadio {
                            id: policyRow

                            required property int modelData

                            objectName: "meeting-entry-policy-" + editor.wire(policyRow.modelData)
                            Layout.alignment: Qt.AlignLeft
                            value: policyRow.modelData
                            groupValue: editor.chosenPolicy
                            label: editor.label(L10n.current, policyRow.modelData)
                            changeAction: policy => editor.choosePolicy(policy)
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: editor.askToJoinKnown
                        spacing: 12

                        FluentText {
                            id: askLabel

                            Layout.fillWidth: true
                            text: L10n.french ? "Les autres peuvent demander à entrer" : "Others can ask to join"
                            color: FluentTheme.colors.foreground1
                            wrapMode: Text.Wrap
                        }

                        FluentSwitch {
                            objectName: "meeting-ask-to-join"
                            semanticLabel: askLabel.text
                            value: editor.askToJoin
                            changeAction: editor.busy ? null : on => editor.setAskToJoin(on)
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: editor.guestChatKnown
                        spacing: 12

                        FluentText {
                            id: guestLabel

                            Layout.fillWidth: true
                            text: L10n.french ? "Les invités n'ont la discussion que pendant la réunion"
                                              : "Guests only have the chat during the meeting"
                            color: FluentTheme.colors.foreground1
                            wrapMode: Text.Wrap
                        }

                        FluentSwitch {
                            objectName: "meeting-guest-chat"
                            semanticLabel: guestLabel.text
                            value: editor.guestChatDuringMeeting
                            changeAction: editor.busy ? null : on => editor.setGuestChatDuringMeeting(on)
                        }
                    }
                }

                FluentText {
                    objectName: "meeting-entry-policy-failed"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: editor.failure !== MeetingEntryPolicyEditor.None
                    text: editor.failureText(L10n.current, editor.failure)
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.dangerForeground
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The polls of a conversation: vote on the open ones, close or delete one's own, create a new
// one. The list is the dialog's own copy, read again after each change the service took.
FluentDialogRoute {
    id: root

    property ChatCubit cubit: null
    property string conversationId: ""

    function show() {
        pollsState.open();
        root.open();
    }

    objectName: "polls-dialog"
    onClosed: pollsState.close()

    PollsDialogState {
        id: pollsState

        cubit: root.cubit
        conversationId: root.conversationId
        french: L10n.french
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Sondages" : "Polls"
            preferredWidth: 460
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "polls-new"
                    visible: !pollsState.creating
                    label: L10n.french ? "Nouveau sondage" : "New poll"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => pollsState.startCreating()
                },
                FluentButton {
                    objectName: "polls-create"
                    visible: pollsState.creating
                    label: L10n.french ? "Créer" : "Create"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => pollsState.create()
                },
                FluentButton {
                    objectName: "polls-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.close()
                }
            ]

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 12

            // The list.
            ColumnLayout {
                objectName: "polls-list"
                visible: !pollsState.creating
                Layout.fillWidth: true
                spacing: 12

                FluentSpinner {
                    objectName: "polls-loading"
                    Layout.alignment: Qt.AlignHCenter
                    visible: pollsState.loading
                }

                FluentText {
                    objectName: "polls-load-failed"
                    visible: !pollsState.loading && pollsState.loadFailed
                    Layout.fillWidth: true
                    text: L10n.french ? "Impossible de charger les sondages." : "Could not load polls."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    wrapMode: Text.Wrap
                }

                FluentText {
                    objectName: "polls-empty"
                    visible: !pollsState.loading && !pollsState.loadFailed && pollsState.empty
                    Layout.fillWidth: true
                    text: L10n.french ? "Aucun sondage dans cette conversation." : "No polls in this conversation."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    wrapMode: Text.Wrap
                }

                FluentText {
                    objectName: "polls-error"
                    visible: !pollsState.loading && !pollsState.loadFailed && !pollsState.empty
                        && pollsState.errorText !== ""
                    Layout.fillWidth: true
                    text: pollsState.errorText
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.dangerForeground
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: pollsState.polls

                    ColumnLayout {
                        id: section

                        required property string pollId
                        required property string question
                        required property bool closed
                        required property bool mine
                        required property int totalVotes
                        required property var options

                        objectName: "poll-" + section.pollId
                        visible: !pollsState.loading && !pollsState.loadFailed
                        Layout.fillWidth: true
                        spacing: 4

                        FluentText {
                            Layout.fillWidth: true
                            text: section.question
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.foreground1
                            wrapMode: Text.Wrap
                        }

                        FluentText {
                            objectName: "poll-closed-" + section.pollId
                            visible: section.closed
                            text: L10n.french ? "Sondage clos" : "Poll closed"
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground2
                        }

                        Repeater {
                            model: section.options

                            FluentPressable {
                                id: optionRow

                                required property var modelData

                                objectName: "poll-option-" + section.pollId + "-" + optionRow.modelData.id
                                Layout.fillWidth: true
                                padding: 6
                                borderRadius: 4
                                enabled: !section.closed
                                semanticLabel: optionRow.modelData.label
                                tapAction: section.closed ? null
                                    : () => pollsState.choose(section.pollId, optionRow.modelData.id)
                                contentItem: RowLayout {
                                    spacing: 8

                                    FluentIcon {
                                        objectName: "poll-mark"
                                        glyph: optionRow.modelData.voted ? 0xF298 : 0xF2BB
                                        filled: optionRow.modelData.voted
                                        size: 20
                                        color: optionRow.modelData.voted ? FluentTheme.colors.brandForeground1
                                            : FluentTheme.colors.foreground2
                                    }

                                    FluentText {
                                        Layout.fillWidth: true
                                        text: optionRow.modelData.label
                                        textStyle: FluentTypography.body1
                                        color: FluentTheme.colors.foreground1
                                        elide: Text.ElideRight
                                    }

                                    FluentText {
                                        objectName: "poll-count"
                                        text: optionRow.modelData.voteCount + " / " + section.totalVotes
                                            + (L10n.french ? " voix" : " votes")
                                        textStyle: FluentTypography.caption1
                                        color: FluentTheme.colors.foreground2
                                    }
                                }
                            }
                        }

                        FluentWrapRow {
                            visible: section.mine
                            Layout.fillWidth: true

                            FluentButton {
                                objectName: "poll-close-" + section.pollId
                                visible: !section.closed
                                label: L10n.french ? "Clore le sondage" : "Close poll"
                                appearance: FluentButtonAppearance.Secondary
                                pressAction: () => pollsState.closePoll(section.pollId)
                            }

                            FluentButton {
                                objectName: "poll-delete-" + section.pollId
                                label: L10n.french ? "Supprimer" : "Delete"
                                appearance: FluentButtonAppearance.Secondary
                                pressAction: () => pollsState.deletePoll(section.pollId)
                            }
                        }
                    }
                }

            }

            // The creation form.
            ColumnLayout {
                objectName: "polls-form"
                visible: pollsState.creating
                Layout.fillWidth: true
                spacing: 8

                FluentTextInput {
                    id: questionField

                    objectName: "poll-question"
                    Layout.fillWidth: true
                    hint: L10n.french ? "Quand planifier la prochaine session ?"
                        : "When should we schedule the next session?"
                    text: pollsState.question
                    changeAction: value => pollsState.question = value

                    Connections {
                        target: pollsState

                        function onFormCleared() {
                            questionField.text = "";
                        }
                    }
                }

                Repeater {
                    model: pollsState.optionCount

                    FluentTextInput {
                        id: optionField

                        required property int index

                        objectName: "poll-option-field-" + optionField.index
                        Layout.fillWidth: true
                        hint: "Option"
                        text: pollsState.options[optionField.index] !== undefined ? pollsState.options[optionField.index] : ""
                        changeAction: value => pollsState.setOption(optionField.index, value)

                        Connections {
                            target: pollsState

                            function onFormCleared() {
                                optionField.text = "";
                            }
                        }
                    }
                }

                FluentButton {
                    objectName: "poll-add-option"
                    visible: pollsState.canAddOption
                    label: L10n.french ? "Ajouter une option" : "Add an option"
                    icon: 0xF109
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => pollsState.addOption()
                }
            }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The member's messages waiting to be sent later: each can get a new text or be cancelled,
// after which the list is read again from the service.
FluentDialogRoute {
    id: root

    property ChatCubit cubit: null

    function show() {
        host.forgetScheduled();
        root.open();
        host.loadScheduled();
    }

    objectName: "scheduled-dialog"

    ComposerHost {
        id: host

        cubit: root.cubit
    }

    ScheduledTextPrompt {
        id: prompt

        onFinished: result => {
            if (result !== undefined && result !== null)
                host.editScheduled(prompt.messageId, prompt.current, result);
        }
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Messages programmés" : "Scheduled messages"
            preferredWidth: 460
            closeLabel: L10n.french ? "Fermer" : "Close"

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 12

                FluentSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    visible: !host.scheduledLoaded
                }

                FluentText {
                    objectName: "scheduled-empty"
                    visible: host.scheduledLoaded && host.scheduled.length === 0
                    text: L10n.french ? "Aucun message en attente d'envoi." : "No message waiting to be sent."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                }

                Repeater {
                    objectName: "scheduled-rows"
                    model: host.scheduled

                    Rectangle {
                        id: card

                        required property var modelData

                        objectName: "scheduled-" + card.modelData.id
                        Layout.fillWidth: true
                        implicitHeight: cardColumn.implicitHeight + 24
                        radius: 6
                        color: FluentTheme.colors.background1
                        border.width: 1
                        border.color: FluentTheme.colors.stroke2

                        ColumnLayout {
                            id: cardColumn

                            x: 12
                            y: 12
                            width: card.width - 24
                            spacing: 6

                            FluentText {
                                objectName: "scheduled-body"
                                Layout.fillWidth: true
                                text: card.modelData.body
                                textStyle: FluentTypography.body1
                                color: FluentTheme.colors.foreground1
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                maximumLineCount: 3
                            }

                            RowLayout {
                                spacing: 6

                                FluentIcon {
                                    glyph: 0xF2DC
                                    size: 16
                                    color: FluentTheme.colors.foreground2
                                }

                                FluentText {
                                    objectName: "scheduled-time"
                                    text: L10n.current.formatDate(card.modelData.scheduledFor, "yMMMd") + " "
                                        + L10n.current.formatDate(card.modelData.scheduledFor, "Hm")
                                    textStyle: FluentTypography.caption1
                                    color: FluentTheme.colors.foreground2
                                }
                            }

                            FluentText {
                                objectName: "scheduled-error"
                                visible: card.modelData.lastError !== ""
                                Layout.fillWidth: true
                                text: card.modelData.lastError
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.dangerForeground
                                wrapMode: Text.Wrap
                            }

                            RowLayout {
                                spacing: 8

                                FluentButton {
                                    objectName: "scheduled-edit"
                                    label: L10n.french ? "Modifier le texte" : "Edit text"
                                    icon: 0xF3DD
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: () => prompt.ask(card.modelData.id, card.modelData.body)
                                }

                                FluentButton {
                                    objectName: "scheduled-cancel"
                                    label: L10n.french ? "Annuler l'envoi" : "Cancel send"
                                    icon: 0xF34C
                                    appearance: FluentButtonAppearance.Transparent
                                    pressAction: () => host.cancelScheduled(card.modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

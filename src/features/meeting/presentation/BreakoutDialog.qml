pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Breakout rooms" of the meeting's channel: how many rooms and how people are spread over them,
// opening and closing them, the assignments, joining a room when everyone picks their own,
// asking for help from one's room and an announcement to every room. Every control is offered;
// the service decides, and a refusal is said in the dialog.
//
//     BreakoutDialog { id: breakout; cubit: page.cubit }
//     breakout.open()
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null

    objectName: "meeting-breakout-dialog"
    dialog: Component {
        FluentDialog {
            objectName: "meeting-breakout-card"
            preferredWidth: 420
            title: L10n.french ? "Salles de sous-commission" : "Breakout rooms"
            actions: [
                FluentButton {
                    objectName: "meeting-breakout-toggle"
                    visible: session.configured
                    label: session.running ? (L10n.french ? "Refermer les salles" : "Close rooms")
                                           : (L10n.french ? "Ouvrir les salles" : "Open rooms")
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => session.toggleRooms()
                },
                FluentButton {
                    objectName: "meeting-breakout-configure"
                    label: L10n.french ? "Configurer" : "Configure"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => session.configure()
                },
                FluentButton {
                    objectName: "meeting-breakout-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            BreakoutSession {
                id: session

                objectName: "meeting-breakout-session"
                cubit: root.cubit
                l10n: L10n.current
                // The field holds what was typed; a sent announcement empties it.
                onBroadcastSent: messageField.text = ""
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentSpinner {
                    objectName: "meeting-breakout-loading"
                    visible: session.busy
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 24
                }

                FluentText {
                    objectName: "meeting-breakout-status"
                    visible: !session.busy
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: session.statusText
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                }

                FluentText {
                    objectName: "meeting-breakout-refused"
                    visible: !session.busy && session.refused
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    wrapMode: Text.Wrap
                    text: L10n.french ? "Le service a refusé cette action." : "The service refused this action."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.dangerForeground
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }

                ColumnLayout {
                    visible: !session.busy
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    spacing: 0

                    FluentRadioRow {
                        objectName: "meeting-breakout-mode-automatic"
                        Layout.fillWidth: true
                        label: L10n.french ? "Répartition automatique" : "Automatic assignment"
                        selected: session.mode === 2
                        tapAction: () => session.mode = 2
                    }

                    FluentRadioRow {
                        objectName: "meeting-breakout-mode-host"
                        Layout.fillWidth: true
                        label: L10n.french ? "Répartition par l'animateur" : "Assigned by the host"
                        selected: session.mode === 1
                        tapAction: () => session.mode = 1
                    }

                    FluentRadioRow {
                        objectName: "meeting-breakout-mode-free"
                        Layout.fillWidth: true
                        label: L10n.french ? "Chacun choisit sa salle" : "Everyone picks a room"
                        selected: session.mode === 3
                        tapAction: () => session.mode = 3
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        spacing: 0

                        FluentText {
                            Layout.fillWidth: true
                            text: L10n.french ? "Nombre de salles" : "Number of rooms"
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground1
                            elide: Text.ElideRight
                        }

                        FluentButton {
                            objectName: "meeting-breakout-fewer"
                            label: "\u2212"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: session.canLower ? () => session.lower() : null
                        }

                        FluentText {
                            objectName: "meeting-breakout-count"
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            text: session.roomCount.toString()
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.foreground1
                        }

                        FluentButton {
                            objectName: "meeting-breakout-more"
                            label: "+"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: session.canRaise ? () => session.raise() : null
                        }
                    }

                    // While the rooms are open: the announcement, help from one's room, joining.
                    ColumnLayout {
                        objectName: "meeting-breakout-open"
                        visible: session.running
                        Layout.fillWidth: true
                        spacing: 0

                        FluentDivider {
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            Layout.bottomMargin: 8
                        }

                        FluentTextInput {
                            id: messageField

                            objectName: "meeting-breakout-message"
                            Layout.fillWidth: true
                            label: L10n.french ? "Message à toutes les salles" : "Message to all rooms"
                            hint: L10n.french ? "Écrivez une annonce pour toutes les salles"
                                              : "Write an announcement for every room"
                            maxLines: 2
                            text: session.message
                            changeAction: text => session.message = text
                        }

                        FluentButton {
                            objectName: "meeting-breakout-broadcast"
                            Layout.alignment: Qt.AlignRight
                            Layout.topMargin: 8
                            label: L10n.french ? "Diffuser" : "Broadcast"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: session.canBroadcast ? () => session.broadcast() : null
                        }

                        FluentButton {
                            objectName: "meeting-breakout-help"
                            visible: session.myRoomId !== ""
                            Layout.alignment: Qt.AlignLeft
                            Layout.topMargin: 8
                            label: session.helpRequested ? (L10n.french ? "Retirer la demande" : "Withdraw request")
                                                         : (L10n.french ? "Demander de l'aide" : "Ask for help")
                            icon: 0xF63D
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => session.toggleHelp()
                        }

                        ColumnLayout {
                            objectName: "meeting-breakout-join-rows"
                            visible: session.joinRows
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            spacing: 0

                            Repeater {
                                model: session.joinRows ? session.rooms : []

                                RowLayout {
                                    id: joinRow

                                    required property var modelData

                                    objectName: "meeting-breakout-room-" + joinRow.modelData.roomId
                                    Layout.fillWidth: true
                                    Layout.topMargin: 2
                                    Layout.bottomMargin: 2
                                    spacing: 8

                                    FluentText {
                                        Layout.fillWidth: true
                                        text: joinRow.modelData.name
                                        textStyle: FluentTypography.body1
                                        color: FluentTheme.colors.foreground1
                                        elide: Text.ElideRight
                                    }

                                    FluentButton {
                                        objectName: "meeting-breakout-join"
                                        label: L10n.french ? "Rejoindre" : "Join"
                                        appearance: FluentButtonAppearance.Secondary
                                        pressAction: () => session.join(joinRow.modelData.roomId)
                                    }
                                }
                            }
                        }
                    }

                    // Who goes where, sent by Assign.
                    ColumnLayout {
                        objectName: "meeting-breakout-assignments"
                        visible: session.assigning
                        Layout.fillWidth: true
                        spacing: 0

                        FluentDivider {
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            Layout.bottomMargin: 8
                        }

                        FluentText {
                            text: L10n.french ? "Affecter des participants" : "Assign participants"
                            textStyle: FluentTypography.caption1Strong
                            color: FluentTheme.colors.foreground1
                        }

                        Repeater {
                            model: session.people

                            RowLayout {
                                id: personRow

                                required property string userId
                                required property string name
                                required property int room

                                readonly property string shownName: PersonDisplay.displayNameOrUnknown(L10n.current,
                                                                                                       personRow.name)

                                objectName: "meeting-breakout-person-" + personRow.userId
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                spacing: 8

                                FluentText {
                                    Layout.fillWidth: true
                                    text: personRow.shownName
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                }

                                FluentDropdown {
                                    objectName: "meeting-breakout-room-choice"
                                    spokenLabel: personRow.shownName
                                    items: session.roomChoices
                                    labelOf: index => session.roomName(L10n.current, index)
                                    value: personRow.room
                                    changeAction: index => session.assign(personRow.userId, index)
                                }
                            }
                        }

                        FluentButton {
                            objectName: "meeting-breakout-assign"
                            Layout.alignment: Qt.AlignRight
                            Layout.topMargin: 8
                            label: L10n.french ? "Affecter" : "Assign"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: session.canAssign ? () => session.sendAssignments() : null
                        }
                    }
                }
            }
        }
    }
}

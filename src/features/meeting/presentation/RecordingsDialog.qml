pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Recordings" of a live meeting: the call's recordings with their status and length, read
// again each time it opens and following the meeting's holder while open. A moderator shares
// a finished recording into the meeting's chat, stores it or deletes it (after a confirmation).
//
//     RecordingsDialog { id: recordings; cubit: page.cubit }
//     recordings.open()
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null

    objectName: "meeting-recordings-dialog"
    dialog: Component {
        FluentDialog {
            id: card

            objectName: "meeting-recordings-card"
            preferredWidth: 520
            title: L10n.french ? "Enregistrements" : "Recordings"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-recordings-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]
            Component.onCompleted: recordings.load()

            MeetingRecordings {
                id: recordings

                objectName: "meeting-recordings-state"
                cubit: root.cubit
            }

            // Asks before a recording is deleted; only "Delete" deletes it.
            FluentDialogRoute {
                id: confirmDelete

                property string recordingId: ""

                function ask(recordingId) {
                    confirmDelete.recordingId = recordingId;
                    confirmDelete.open();
                }

                objectName: "meeting-recording-delete-confirm"
                onFinished: result => {
                    if (result === true)
                        recordings.remove(confirmDelete.recordingId);
                }
                dialog: Component {
                    FluentDialog {
                        preferredWidth: 600
                        title: L10n.french ? "Supprimer cet enregistrement ?" : "Delete this recording?"
                        closeLabel: L10n.french ? "Fermer" : "Close"
                        actions: [
                            FluentButton {
                                objectName: "meeting-recording-delete-cancel"
                                label: L10n.french ? "Annuler" : "Cancel"
                                appearance: FluentButtonAppearance.Secondary
                                pressAction: () => FluentRoute.close(false)
                            },
                            FluentButton {
                                objectName: "meeting-recording-delete-confirmed"
                                label: L10n.french ? "Supprimer" : "Delete"
                                appearance: FluentButtonAppearance.Primary
                                pressAction: () => FluentRoute.close(true)
                            }
                        ]
                    }
                }
            }

            ColumnLayout {
                width: parent.width
                spacing: 12

                FluentText {
                    objectName: "meeting-recordings-none"
                    visible: recordings.recordings.count === 0
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    text: L10n.french ? "Aucun enregistrement pour cet appel." : "No recordings for this call."
                }

                Repeater {
                    model: recordings.recordings

                    Rectangle {
                        id: line

                        required property string recordingId
                        required property string status
                        required property string duration
                        required property bool recordingNow
                        required property bool shared
                        required property bool actions
                        required property bool canShare
                        required property bool canStore

                        objectName: "meeting-recording-" + line.recordingId
                        Layout.fillWidth: true
                        implicitHeight: lineColumn.implicitHeight + 24
                        color: FluentTheme.colors.background2
                        border.width: 1
                        border.color: FluentTheme.colors.stroke1
                        radius: 6

                        ColumnLayout {
                            id: lineColumn

                            x: 12
                            y: 12
                            width: line.width - 24
                            spacing: 8

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 0

                                FluentIcon {
                                    objectName: "meeting-recording-mark"
                                    glyph: line.recordingNow ? 0xF66B : 0xF661
                                    filled: line.recordingNow
                                    size: 20
                                    color: line.recordingNow ? FluentTheme.colors.dangerForeground
                                                             : FluentTheme.iconColor
                                }

                                FluentText {
                                    objectName: "meeting-recording-status"
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 8
                                    text: recordings.statusLabel(L10n.current, line.status)
                                    textStyle: FluentTypography.body1Strong
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                }

                                FluentText {
                                    objectName: "meeting-recording-duration"
                                    visible: line.duration !== ""
                                    text: line.duration
                                    textStyle: FluentTypography.caption1
                                    color: FluentTheme.colors.foreground2
                                }

                                FluentBadge {
                                    objectName: "meeting-recording-shared"
                                    visible: line.shared
                                    Layout.leftMargin: 8
                                    Layout.preferredHeight: 24
                                    label: L10n.french ? "Partagé" : "Shared"
                                }
                            }

                            Flow {
                                objectName: "meeting-recording-actions"
                                visible: line.actions
                                Layout.fillWidth: true
                                spacing: 8

                                FluentButton {
                                    objectName: "meeting-recording-share"
                                    visible: line.canShare
                                    label: L10n.french ? "Partager dans la conversation" : "Share to chat"
                                    icon: 0xF6AF
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: () => recordings.share(line.recordingId)
                                }

                                FluentButton {
                                    objectName: "meeting-recording-store"
                                    visible: line.canStore
                                    label: L10n.french ? "Conserver" : "Store"
                                    icon: 0xF67F
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: () => recordings.store(line.recordingId)
                                }

                                FluentButton {
                                    objectName: "meeting-recording-delete"
                                    label: L10n.french ? "Supprimer" : "Delete"
                                    icon: 0xF34C
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: () => confirmDelete.ask(line.recordingId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Host controls": what the other participants may do (microphone, camera, screen sharing,
// chat), saved together, and Mute everyone, whose count the scene shows as its notice. The
// editor does the work; the rights are read from the meeting each time the dialog opens.
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null
    property InMeetingScene scene: null

    objectName: "meeting-attendee-rights"
    dialog: Component {
        FluentDialog {
            id: card

            objectName: "attendee-rights-dialog"
            preferredWidth: 460
            title: L10n.french ? "Contrôles de l'organisateur" : "Host controls"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "attendee-rights-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.finish(false)
                },
                FluentButton {
                    objectName: "attendee-rights-save"
                    label: L10n.french ? "Enregistrer" : "Save"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: editor.busy ? null : () => editor.save()
                }
            ]

            MeetingAttendeeRightsEditor {
                id: editor

                cubit: root.cubit
                onCloseRequested: root.finish(true)
                onMuted: count => root.scene?.reportMuted(count)
            }

            ColumnLayout {
                width: parent.width
                spacing: 8

                FluentText {
                    Layout.fillWidth: true
                    text: L10n.french ? "Ce que les participants peuvent faire. Les organisateurs du canal ne sont pas concernés."
                                      : "What participants can do. Channel organizers aren't affected."
                    color: FluentTheme.colors.foreground2
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: [
                        { word: "mic", label: L10n.french ? "Autoriser le micro" : "Allow microphone" },
                        { word: "camera", label: L10n.french ? "Autoriser la caméra" : "Allow camera" },
                        { word: "screen", label: L10n.french ? "Autoriser le partage d'écran" : "Allow screen sharing" },
                        { word: "chat", label: L10n.french ? "Autoriser les messages" : "Allow messages" }
                    ]

                    delegate: RowLayout {
                        id: row

                        required property var modelData

                        Layout.fillWidth: true
                        spacing: 12

                        FluentText {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            text: row.modelData.label
                            color: FluentTheme.colors.foreground1
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        FluentSwitch {
                            objectName: "attendee-rights-" + row.modelData.word
                            Layout.alignment: Qt.AlignVCenter
                            semanticLabel: row.modelData.label
                            value: editor[row.modelData.word]
                            changeAction: editor.busy ? null : on => editor.setRight(row.modelData.word, on)
                        }
                    }
                }

                FluentButton {
                    objectName: "attendee-rights-mute-all"
                    Layout.alignment: Qt.AlignLeft
                    label: L10n.french ? "Couper le micro de tous" : "Mute everyone"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: editor.busy ? null : () => editor.muteEveryone()
                }

                FluentText {
                    objectName: "attendee-rights-failed"
                    Layout.fillWidth: true
                    visible: editor.failure !== MeetingAttendeeRightsEditor.None
                    text: editor.failure === MeetingAttendeeRightsEditor.Unsaved
                        ? (L10n.french ? "Le réglage n'a pas été enregistré." : "The setting wasn't saved.")
                        : (L10n.french ? "Ces réglages n'ont pas pu être enregistrés : il faut être organisateur du canal."
                                       : "These settings couldn't be saved: you need to be a channel organizer.")
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.dangerForeground
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Choose what to share": the desktop's screens and windows as tiles with live pictures.
// `finished` gives the chosen source as {id, name, isScreen}, or undefined when cancelled.
FluentDialogRoute {
    id: root

    objectName: "meeting-screen-source-picker"
    dialog: Component {
        FluentDialog {
            id: card

            objectName: "meeting-screen-source-picker-card"
            preferredWidth: 720
            title: L10n.french ? "Choisir ce que vous partagez" : "Choose what to share"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentIconButton {
                    objectName: "screen-source-refresh"
                    icon: 0xF13D
                    size: 20
                    padding: 6
                    borderRadius: 6
                    tooltip: L10n.french ? "Actualiser" : "Refresh"
                    pressAction: () => picker.reload()
                },
                FluentButton {
                    objectName: "screen-source-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            ScreenSourcePicker {
                id: picker
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentText {
                    objectName: "screen-source-failure"
                    visible: picker.failed
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    Layout.bottomMargin: 24
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.dangerForeground
                    text: L10n.french ? "Impossible d'obtenir la liste des écrans et des fenêtres."
                                      : "Couldn't list screens and windows."
                }

                FluentSpinner {
                    objectName: "screen-source-loading"
                    visible: picker.loading
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 32
                }

                FluentText {
                    objectName: "screen-source-empty"
                    visible: picker.empty
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    Layout.bottomMargin: 24
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    text: L10n.french ? "Aucun écran ni aucune fenêtre à partager."
                                      : "No screen or window to share."
                }

                ScreenSourceSection {
                    objectName: "screen-source-screens"
                    Layout.fillWidth: true
                    title: L10n.french ? "Écrans" : "Screens"
                    sources: picker.screens
                }

                ScreenSourceSection {
                    objectName: "screen-source-windows"
                    Layout.fillWidth: true
                    title: L10n.french ? "Fenêtres" : "Windows"
                    sources: picker.windows
                }
            }
        }
    }
}

import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// What to share in a demonstration meeting (there is no screen to capture): four kinds of
// content, each closing with true, and Cancel, closing with false. Dismissed otherwise, it
// finishes with undefined. Only true starts the demonstration's sharing.
FluentDialogRoute {
    id: root

    objectName: "meeting-share-content-dialog"
    dialog: Component {
        FluentDialog {
            objectName: "meeting-share-content-card"
            preferredWidth: 560
            title: L10n.french ? "Partager du contenu" : "Share content"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-share-content-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                }
            ]

            // Flowing from the start of the line, 12 apart both ways.
            Flow {
                width: parent.width
                spacing: 12

                ShareContentTile {
                    objectName: "meeting-share-content-screen"
                    glyph: 0xF35A
                    label: L10n.french ? "Écran" : "Screen"
                }

                ShareContentTile {
                    objectName: "meeting-share-content-window"
                    glyph: 0xEE5E
                    label: L10n.french ? "Fenêtre" : "Window"
                }

                ShareContentTile {
                    objectName: "meeting-share-content-slides"
                    glyph: 0xEB1D
                    label: "PowerPoint Live"
                }

                ShareContentTile {
                    objectName: "meeting-share-content-whiteboard"
                    glyph: 0xF8AB
                    label: L10n.french ? "Tableau blanc" : "Whiteboard"
                }
            }
        }
    }
}

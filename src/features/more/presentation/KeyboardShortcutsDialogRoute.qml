pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The keyboard shortcuts (`open()`). The keys read the same in both languages.
FluentDialogRoute {
    id: route

    dialog: Component {
        FluentDialog {
            objectName: "keyboardShortcutsDialog"
            title: L10n.french ? "Raccourcis clavier" : "Keyboard shortcuts"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 480
            actions: [
                FluentButton {
                    objectName: "infoDone"
                    label: L10n.french ? "Terminé" : "Done"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            ColumnLayout {
                width: parent.width
                spacing: 0

                Repeater {
                    model: [
                        {action: L10n.french ? "Nouvelle conversation" : "New chat", keys: "Ctrl+N"},
                        {action: L10n.french ? "Rechercher" : "Search", keys: "Ctrl+E"},
                        {action: L10n.french ? "Envoyer le message" : "Send message", keys: "Entrée"},
                        {action: L10n.french ? "Nouvelle ligne" : "New line", keys: "Maj+Entrée"}
                    ]

                    RowLayout {
                        id: shortcut

                        required property var modelData

                        objectName: "shortcut-" + shortcut.modelData.keys
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        spacing: 12

                        FluentText {
                            objectName: "shortcutAction"
                            Layout.fillWidth: true
                            text: shortcut.modelData.action
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground1
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        FluentText {
                            objectName: "shortcutKeys"
                            text: shortcut.modelData.keys
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground3
                        }
                    }
                }
            }
        }
    }
}

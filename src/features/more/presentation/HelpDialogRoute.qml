pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// Help (`open()`): four rows, each closing the dialog and opening its information dialog, so
// "Done" there returns to where Help was opened from. Takes no room.
Item {
    id: root

    readonly property alias help: helpRoute
    readonly property alias keyboardShortcuts: shortcutsRoute
    readonly property alias whatsNew: whatsNewRoute
    readonly property alias reportProblem: reportRoute
    readonly property alias about: aboutRoute

    function open() { helpRoute.open(); }

    component HelpRow: FluentPressable {
        id: row

        property int glyph: 0
        property string label: ""
        property int entry: 0

        Layout.fillWidth: true
        implicitHeight: 44
        borderRadius: 6
        leftPadding: 8
        rightPadding: 8
        semanticLabel: row.label
        tapAction: () => FluentRoute.close(row.entry)
        contentItem: RowLayout {
            spacing: 0

            FluentIcon {
                glyph: row.glyph
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: row.label
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentIcon {
                glyph: 0xF2B0
                size: 16
                color: FluentTheme.colors.foreground3
            }
        }
    }

    FluentDialogRoute {
        id: helpRoute

        onFinished: result => HelpDialogs.follow(result, [shortcutsRoute, whatsNewRoute, reportRoute, aboutRoute])

        dialog: Component {
            FluentDialog {
                objectName: "helpDialog"
                title: L10n.french ? "Aide" : "Help"
                closeLabel: L10n.french ? "Fermer" : "Close"
                preferredWidth: 480

                ColumnLayout {
                    width: parent.width
                    spacing: 0

                    HelpRow {
                        objectName: "help-keyboardShortcuts"
                        glyph: 0xF4B8
                        label: L10n.french ? "Raccourcis clavier" : "Keyboard shortcuts"
                        entry: HelpEntry.KeyboardShortcuts
                    }

                    HelpRow {
                        objectName: "help-whatsNew"
                        glyph: 0xEB33
                        label: L10n.french ? "Nouveautés" : "What's new"
                        entry: HelpEntry.WhatsNew
                    }

                    HelpRow {
                        objectName: "help-reportProblem"
                        glyph: 0xE206
                        label: L10n.french ? "Signaler un problème" : "Report a problem"
                        entry: HelpEntry.ReportProblem
                    }

                    HelpRow {
                        objectName: "help-about"
                        glyph: 0xF4A3
                        label: L10n.french ? "À propos" : "About"
                        entry: HelpEntry.About
                    }
                }
            }
        }
    }

    KeyboardShortcutsDialogRoute {
        id: shortcutsRoute
    }

    HelpTextDialogRoute {
        id: whatsNewRoute

        title: L10n.french ? "Nouveautés" : "What's new"
        heading: "Version 1.0.1"
        text: L10n.french
            ? "Cette version apporte une nouvelle coque, de nouveaux composants et un mode sombre complet. Le journal détaillé des versions arrivera avec la première publication."
            : "This release brings a new shell, new components and full dark mode. A detailed changelog will ship with the first release."
    }

    HelpTextDialogRoute {
        id: reportRoute

        title: L10n.french ? "Signaler un problème" : "Report a problem"
        text: L10n.french
            ? "L'envoi de rapports sera relié au service d'assistance au branchement de QuenorVesk. En attendant, décrivez le problème à votre administrateur."
            : "Problem reports will reach the support desk once QuenorVesk is connected to the service. Until then, describe the issue to your administrator."
    }

    AboutDialogRoute {
        id: aboutRoute
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n

// Asks before something is deleted for good: Cancel, or Delete in the danger colour, which
// finishes with true. Enter confirms, Escape cancels.
FluentDialogRoute {
    id: root

    property string title: ""

    dialog: Component {
        FluentDialog {
            objectName: "delete-dialog"
            title: root.title
            preferredWidth: 420
            closeLabel: L10n.french ? "Fermer" : "Close"
            focus: true
            Keys.onReturnPressed: FluentRoute.close(true)
            Keys.onEnterPressed: FluentRoute.close(true)
            actions: [
                FluentButton {
                    objectName: "delete-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                FluentPressable {
                    objectName: "delete-confirm"
                    borderRadius: 6
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 5
                    bottomPadding: 5
                    restBackground: FluentTheme.colors.dangerForeground
                    hoverBackground: Qt.alpha(FluentTheme.colors.dangerForeground, 0.88)
                    pressedBackground: Qt.alpha(FluentTheme.colors.dangerForeground, 0.76)
                    semanticLabel: L10n.french ? "Supprimer" : "Delete"
                    tapAction: () => FluentRoute.close(true)
                    contentItem: FluentText {
                        text: L10n.french ? "Supprimer" : "Delete"
                        textStyle: FluentTypography.body1Strong
                        color: "#FFFFFFFF"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        height: 22
                    }
                }
            ]
        }
    }
}

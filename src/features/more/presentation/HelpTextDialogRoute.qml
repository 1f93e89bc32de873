pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// One of the help's information dialogs (`open()`): a title, an optional strong first line, a
// text, and "Done".
FluentDialogRoute {
    id: route

    property string title: ""
    // The strong line above the text; "" for none.
    property string heading: ""
    property string text: ""

    dialog: Component {
        FluentDialog {
            title: route.title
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

                FluentText {
                    objectName: "infoHeading"
                    visible: route.heading !== ""
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    text: route.heading
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.foreground1
                    wrapMode: Text.Wrap
                }

                FluentText {
                    objectName: "infoText"
                    Layout.fillWidth: true
                    text: route.text
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Who reacted to a message with which emoji. Opened inside a FluentDialogRoute.
FluentDialog {
    id: root

    property ReactionDetailsState detailsState: null

    readonly property bool loading: root.detailsState === null || root.detailsState.loading
    readonly property var reactions: root.detailsState !== null ? root.detailsState.reactions : []

    objectName: "reaction-details-dialog"
    title: L10n.french ? "Réactions" : "Reactions"
    preferredWidth: 380
    closeLabel: L10n.french ? "Fermer" : "Close"

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 4

        FluentSpinner {
            objectName: "reaction-details-loading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.loading
        }

        FluentText {
            objectName: "reaction-details-empty"
            visible: !root.loading && root.reactions.length === 0
            text: L10n.french ? "Aucune réaction." : "No reactions."
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.foreground2
        }

        Repeater {
            model: root.loading ? [] : root.reactions

            ColumnLayout {
                id: reaction

                required property var modelData

                objectName: "reaction-details-" + reaction.modelData.emoji
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 2

                FluentText {
                    objectName: "reaction-details-heading"
                    text: reaction.modelData.heading
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.foreground1
                }

                Repeater {
                    model: reaction.modelData.names

                    FluentText {
                        required property string modelData

                        objectName: "reaction-details-person"
                        Layout.fillWidth: true
                        text: modelData !== "" ? modelData : (L10n.french ? "Utilisateur inconnu" : "Unknown user")
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}

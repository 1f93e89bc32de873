pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The member's unsent drafts across conversations; choosing one closes the dialog with its
// conversation's id. Opened inside a FluentDialogRoute.
FluentDialog {
    id: root

    property DraftsState draftsState: null

    readonly property bool loading: root.draftsState === null || root.draftsState.loading
    readonly property bool failed: !root.loading && root.draftsState.failed
    readonly property var drafts: root.draftsState !== null ? root.draftsState.drafts : []

    objectName: "drafts-dialog"
    title: L10n.french ? "Brouillons" : "Drafts"
    preferredWidth: 460
    closeLabel: L10n.french ? "Fermer" : "Close"

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 2

        FluentSpinner {
            objectName: "drafts-loading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.loading
        }

        FluentText {
            objectName: "drafts-failed"
            visible: root.failed
            text: L10n.french ? "Impossible de charger les brouillons." : "Couldn't load drafts."
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.dangerForeground
        }

        FluentText {
            objectName: "drafts-empty"
            visible: !root.loading && !root.failed && root.drafts.length === 0
            text: L10n.french ? "Aucun brouillon en cours." : "No drafts in progress."
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.foreground2
        }

        Repeater {
            model: root.loading ? [] : root.drafts

            FluentPressable {
                id: entry

                required property var modelData

                objectName: "draft-" + entry.modelData.channelId
                Layout.fillWidth: true
                semanticLabel: entry.modelData.body
                borderRadius: 4
                leftPadding: 8
                rightPadding: 8
                topPadding: 8
                bottomPadding: 8
                tapAction: () => FluentRoute.close(entry.modelData.channelId)

                contentItem: ColumnLayout {
                    spacing: 2

                    FluentText {
                        objectName: "draft-title"
                        Layout.fillWidth: true
                        text: entry.modelData.known
                            ? ChatTexts.conversationTitle(L10n.french, entry.modelData.conversation) : "Conversation"
                        textStyle: FluentTypography.body1Strong
                        color: FluentTheme.colors.foreground1
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }

                    FluentText {
                        objectName: "draft-body"
                        Layout.fillWidth: true
                        text: entry.modelData.body
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground2
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation's messages, newest at the bottom: author, text and time, with a retry
// for a message that could not be sent. Up and Down move through the messages.
ListView {
    id: root

    property ChatCubit cubit: null
    property real sideInset: 20

    objectName: "chat-message-list"
    clip: true
    verticalLayoutDirection: ListView.BottomToTop
    model: NewestFirstModel { rows: root.cubit !== null ? root.cubit.messages : null }
    activeFocusOnTab: true
    keyNavigationEnabled: false
    currentIndex: -1
    spacing: 4
    displayMarginBeginning: 400
    displayMarginEnd: 400
    boundsBehavior: Flickable.StopAtBounds
    Basic.ScrollBar.vertical: FluentScrollBar {}

    // Bottom to top: Up goes to older messages, at higher rows.
    Keys.onUpPressed: root.currentIndex = Math.min(root.count - 1, root.currentIndex + 1)
    Keys.onDownPressed: root.currentIndex = Math.max(0, root.currentIndex - 1)
    onActiveFocusChanged: {
        if (root.activeFocus && root.currentIndex < 0 && root.count > 0)
            root.currentIndex = 0;
    }
    onCurrentIndexChanged: root.positionViewAtIndex(root.currentIndex, ListView.Contain)

    topMargin: 8
    bottomMargin: 8

    delegate: Rectangle {
        id: row

        required property int index
        // The row's roles ("id" cannot be a property's name).
        required property var model
        required property string authorName
        required property bool mine
        required property string text
        required property string timeLabel
        required property int delivery
        required property bool deleted
        required property bool edited

        readonly property string messageId: row.model.id

        objectName: "message-" + row.messageId
        width: ListView.view.width
        implicitHeight: column.implicitHeight + 12
        color: "transparent"
        border.width: root.activeFocus && ListView.isCurrentItem ? 2 : 0
        border.color: FluentTheme.colors.brandStroke1
        radius: 6

        ColumnLayout {
            id: column

            x: root.sideInset
            y: 6
            width: row.width - 2 * root.sideInset
            spacing: 2

            RowLayout {
                spacing: 8

                FluentText {
                    objectName: "messageAuthor"
                    text: row.mine ? (L10n.french ? "Vous" : "You") : row.authorName
                    textStyle: FluentTypography.caption1Strong
                    color: FluentTheme.colors.foreground1
                }

                FluentText {
                    objectName: "messageTime"
                    text: row.timeLabel + (row.edited ? (L10n.french ? " · modifié" : " · edited") : "")
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground3
                }
            }

            FluentText {
                objectName: "messageText"
                Layout.fillWidth: true
                text: row.deleted ? (L10n.french ? "Ce message a été supprimé." : "This message was deleted.") : row.text
                textStyle: FluentTypography.body1
                color: row.deleted ? FluentTheme.colors.foreground3 : FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

            RowLayout {
                visible: row.delivery !== 1
                spacing: 8

                FluentText {
                    objectName: "messageDelivery"
                    text: row.delivery === 0 ? (L10n.french ? "Envoi…" : "Sending…")
                        : (L10n.french ? "Échec de l'envoi" : "Not sent")
                    textStyle: FluentTypography.caption1
                    color: row.delivery === 2 ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground3
                }

                FluentButton {
                    objectName: "messageRetry"
                    visible: row.delivery === 2
                    label: L10n.french ? "Réessayer" : "Retry"
                    appearance: FluentButtonAppearance.Transparent
                    pressAction: () => root.cubit.resendMessage(row.messageId)
                }
            }
        }
    }
}

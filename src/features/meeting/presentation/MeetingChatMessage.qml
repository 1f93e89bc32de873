import QtQuick
import Vesk.Design
import Vesk.L10n

// One message of the small meeting chat: who and when (only when for the member's own), the
// bubble, and under it whether it is still going or failed. Own messages sit at the end.
Item {
    id: root

    required property string messageId
    required property string text
    required property string label
    required property bool own
    // 0 pending, 1 sent, 2 failed.
    required property int delivery

    objectName: "meeting-chat-message-" + root.messageId
    implicitHeight: column.implicitHeight

    Column {
        id: column

        x: root.own ? root.width - column.width : 0
        spacing: 2

        FluentText {
            objectName: "meeting-chat-message-label"
            anchors.right: root.own ? parent.right : undefined
            text: root.label
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground2
        }

        Rectangle {
            anchors.right: root.own ? parent.right : undefined
            width: Math.min(240, Math.min(root.width, body.implicitWidth + 24))
            height: body.implicitHeight + 16
            radius: 10
            color: root.own ? FluentTheme.colors.brandBackground2 : FluentTheme.colors.background3

            FluentText {
                id: body

                objectName: "meeting-chat-message-text"
                x: 12
                y: 8
                width: parent.width - 24
                text: root.text
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
            }
        }

        FluentText {
            objectName: "meeting-chat-message-delivery"
            visible: root.delivery !== 1
            anchors.right: root.own ? parent.right : undefined
            text: root.delivery === 0 ? (L10n.french ? "Envoi…" : "Sending…")
                                      : (L10n.french ? "Non envoyé" : "Not sent")
            textStyle: FluentTypography.caption1
            color: root.delivery === 0 ? FluentTheme.colors.foreground3 : FluentTheme.colors.dangerForeground
        }
    }
}

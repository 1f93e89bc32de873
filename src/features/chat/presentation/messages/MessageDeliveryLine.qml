import QtQuick
import Vesk.Design
import Vesk.L10n

// "Sending…", or "Not sent" with Retry, under a message of mine on its way (see MessageBubble).
Row {
    id: root

    required property MessageBubble bubble

    objectName: "message-delivery"
    topPadding: 2
    spacing: 8

    FluentText {
        objectName: "message-delivery-label"
        anchors.verticalCenter: parent.verticalCenter
        text: root.bubble.delivery === 0 ? (L10n.french ? "Envoi…" : "Sending…")
            : (L10n.french ? "Non envoyé" : "Not sent")
        textStyle: FluentTypography.caption1
        color: root.bubble.delivery === 2 ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground3
    }

    FluentButton {
        objectName: "message-retry"
        visible: root.bubble.delivery === 2 && root.bubble.retryAction !== null
        label: L10n.french ? "Réessayer" : "Retry"
        appearance: FluentButtonAppearance.Transparent
        pressAction: () => root.bubble.retryAction.call(null)
    }
}

import QtQuick
import Vesk.App
import Vesk.L10n

// Page of "/chat" and of a conversation (params.conversationId). Until the feature
// arrives it shows its empty state.
PlaceholderPage {
    id: root

    objectName: "ChatPage"
    icon: 0xF287
    title: L10n.french ? "Conversation" : "Chat"
    message: L10n.french ? "Vos conversations apparaîtront ici."
                         : "Your conversations will appear here."
    backLocation: root.params.conversationId ? "/chat" : ""
}

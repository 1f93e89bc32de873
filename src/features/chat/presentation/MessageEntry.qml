import QtQuick
import Vesk.Chat

// One entry of the message list past its divider and spacing: a bubble, or the system line of
// a system message, whichever the message is; only that one is built. (Not a bound file: the
// loader builds its components in a context of its own.)
Loader {
    id: root

    // The message's roles.
    property var message: null
    property string messageId: ""
    property string systemType: ""
    property bool showHeader: true
    property real maxWidth: 560
    property bool highlighted: false
    property var actions: null
    property var openQuoteAction: null
    property var retryAction: null

    sourceComponent: root.systemType !== "" ? systemLine : bubble

    Component {
        id: systemLine

        SystemEventLine {
            objectName: "system-" + root.messageId
            actorName: root.message !== null ? root.message.authorName : ""
            systemType: root.systemType
            systemTarget: root.message !== null ? root.message.systemTarget : null
        }
    }

    Component {
        id: bubble

        MessageBubble {
            objectName: "message-" + root.messageId
            message: root.message
            showHeader: root.showHeader
            maxWidth: root.maxWidth
            highlighted: root.highlighted
            actions: root.actions
            openQuoteAction: root.openQuoteAction
            retryAction: root.retryAction
        }
    }
}

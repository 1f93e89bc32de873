pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design

// The quick reactions offered at an anchor for one message: the chosen emoji goes to
// `reactAction` with that message's id once the menu has closed.
Item {
    id: root

    readonly property var quickReactions: ["👍", "❤️", "😆", "😮"]
    // Called with the message id and the emoji.
    property var reactAction: null
    property string messageId: ""

    function openFor(anchor, messageId) {
        root.messageId = messageId;
        host.openFor(anchor);
    }

    FluentMenuHost {
        id: host

        component: FluentMenu {
            objectName: "quick-reaction-menu"
            minWidth: 0

            Row {
                spacing: 2

                Repeater {
                    model: root.quickReactions

                    QuickReactionButton {
                        required property string modelData

                        emoji: modelData
                        pressAction: () => {
                            const id = root.messageId;
                            host.menu.close();
                            root.reactAction(id, modelData);
                        }
                    }
                }
            }
        }
    }
}

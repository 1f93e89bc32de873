pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Chat
import Vesk.Design
import Vesk.Meeting

// The meeting channel's conversation as the chat shows it (in its in-meeting form, without the
// call buttons), over a chat holder of its own made for this panel and closed with it. Until
// that holder or the chat store knows the channel, the small meeting chat stands in.
Item {
    id: root

    required property MeetingCubit cubit
    // Read once: the holder is made for the channel known when the panel opened.
    required property string channelId
    property var noticeAction: null
    // What the conversation view asks of the page around it.
    property string composerTakesKeyboardFor: ""
    property ChatCubit chat: null
    readonly property var conversation: MeetingPanelRules.conversationFor(chatActions.hasSelected, chatActions.selected,
                                                                         root.channelId)

    // The conversation view's transient outcomes go to the scene's notice.
    function toast(text: string, milliseconds: int) {
        if (root.noticeAction !== null)
            root.noticeAction.call(null, text);
    }

    objectName: "meeting-chat-conversation"
    Component.onCompleted: root.chat = AppScope.createChatCubit(root, root.channelId)

    ChatScreenActions {
        id: chatActions

        cubit: root.chat
    }

    FluentLoader {
        anchors.fill: parent
        fill: true
        active: root.chat !== null
        component: root.conversation !== null ? canvas : fallback
    }

    Component {
        id: canvas

        ChatCanvas {
            page: root
            cubit: root.chat
            actions: chatActions
            conversation: root.conversation
            inMeeting: true
        }
    }

    Component {
        id: fallback

        MeetingChatFallbackView {
            cubit: root.cubit
        }
    }
}

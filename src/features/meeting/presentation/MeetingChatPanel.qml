pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.Meeting

// The meeting chat: the channel's own conversation view when the meeting knows its channel and
// the application's container is there, else the small chat over the meeting state's messages
// (a meeting without a known channel, the demonstration).
Item {
    id: root

    required property MeetingCubit cubit
    // Shows a text in the scene's transient notice.
    property var noticeAction: null

    readonly property string channelId: root.cubit.state.channelId
    readonly property bool channelChat: AppScope.available && root.channelId !== ""

    objectName: "meeting-chat-panel"

    FluentLoader {
        anchors.fill: parent
        fill: true
        component: root.channelChat ? conversation : fallback
    }

    Component {
        id: conversation

        MeetingChatConversation {
            cubit: root.cubit
            channelId: root.channelId
            noticeAction: root.noticeAction
        }
    }

    Component {
        id: fallback

        MeetingChatFallbackView {
            cubit: root.cubit
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The recent threads of the open conversation, beside its messages. A thread whose root
// message is loaded opens in the thread panel; the followed threads of every conversation are
// one button away.
ThreadPanelFrame {
    id: root

    property ChatCubit cubit: null
    property string channelId: ""
    // Takes the root message's id.
    property var openAction: null

    objectName: "recent-threads-panel"
    title: L10n.french ? "Fils de discussion" : "Threads"
    headerButtons: [
        FluentIconButton {
            objectName: "threads-followed"
            icon: 0xF8C8
            tooltip: L10n.french ? "Fils suivis" : "Followed threads"
            pressAction: () => followedDialog.open()
        }
    ]

    readonly property ThreadListState listState: ThreadListState {
        id: recentState

        cubit: root.cubit
        channelId: root.channelId
    }

    Component.onCompleted: recentState.load()

    ThreadList {
        anchors.fill: parent
        listState: recentState
        retryAction: () => recentState.load()
        emptyText: L10n.french ? "Aucun fil dans cette conversation." : "No threads in this conversation."
        // A root that is not among the loaded messages opens nothing.
        pickAction: rootId => {
            const loaded = recentState.loadedRoot(rootId);
            if (loaded !== "")
                root.openAction.call(null, loaded);
        }
    }

    FollowedThreadsDialog {
        id: followedDialog

        cubit: root.cubit
    }
}

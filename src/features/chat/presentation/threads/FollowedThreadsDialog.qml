pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The threads the member follows in every conversation; a row opens its conversation.
FluentDialogRoute {
    id: root

    property ChatCubit cubit: null

    objectName: "followed-threads"
    onFinished: channelId => {
        if (channelId !== undefined && channelId !== "" && AppScope.available)
            AppScope.go("/chat/" + encodeURIComponent(channelId));
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Fils suivis" : "Followed threads"
            preferredWidth: 480
            closeLabel: L10n.french ? "Fermer" : "Close"
            scrollable: false

            ThreadList {
                objectName: "followed-threads-list"
                width: parent ? parent.width : 0
                height: 360
                listState: ThreadListState {
                    id: followedState

                    cubit: root.cubit
                    followed: true
                }
                Component.onCompleted: followedState.load()
                emptyText: L10n.french ? "Vous ne suivez aucun fil." : "You don't follow any thread."
                pickAction: (rootId, channelId) => FluentRoute.close(channelId)
            }
        }
    }
}

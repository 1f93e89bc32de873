pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Chat
import Vesk.Design
import Vesk.Teams

// The side chat's bubbles, oldest first: someone else's with avatar, name and time where their
// run starts, mine on the right with their time; 2 pixels between the messages of a run, 12
// between runs. The list starts at its top; it goes to its end when messages are added, not
// when one changes in place or the list shrinks.
ListView {
    id: list

    property var page: null
    // The count the list last showed; -1 until it is first shown.
    property int seenCount: -1

    readonly property TeamsCubit cubit: list.page.cubit

    function followCount() {
        if (list.seenCount >= 0 && list.count > list.seenCount)
            jump.restart();
        list.seenCount = list.count;
    }

    function jumpToEnd() {
        if (list.visible)
            list.positionViewAtEnd();
    }

    objectName: "side-chat-thread"
    clip: true
    // The space above and below is the panel's: the end of the list is its last message.
    leftMargin: 12
    rightMargin: 12
    boundsBehavior: Flickable.StopAtBounds
    model: runs
    Basic.ScrollBar.vertical: FluentScrollBar {}

    Component.onCompleted: list.seenCount = list.count
    onCountChanged: list.followCount()

    // The jump waits for the frame that lays the new messages out.
    Timer {
        id: jump

        interval: 0
        onTriggered: list.jumpToEnd()
    }

    SideChatRunsModel {
        id: runs

        messages: list.cubit.posts
    }

    QuickReactionMenu {
        id: reactionMenu

        reactAction: (messageId, emoji) => list.cubit.react(messageId, emoji)
    }

    delegate: SideChatEntry {
        width: ListView.view.width - 24
        page: list.page
        reactAction: (messageId, emoji) => list.cubit.react(messageId, emoji)
        pickAction: (anchor, messageId) => reactionMenu.openFor(anchor, messageId)
    }
}

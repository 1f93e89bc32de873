pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation's messages, oldest at the top and the newest at the bottom, where the
// view opens: runs of one author drawn close together with one header, system lines, the
// "New messages" divider after the last message read, and going to a message with a short
// highlight. Up and Down move through the messages.
ListView {
    id: root

    property ChatCubit cubit: null
    // The hosting screen's reply, highlight and awaited actions; the list makes its own when
    // none is given.
    property ChatThreadHost host: ownHost
    // The page that shows notices (a copied link), and the workspace's custom emojis.
    property var page: null
    property CustomEmojiLookup emojis: null
    property real sideInset: 20
    property real verticalInset: 12
    // Identifier of the last message read in this conversation ("" for none).
    property string lastReadId: ""
    property bool phone: false
    // The hover bar, menus and sheet; false draws the messages alone.
    property bool withActions: true
    // Opens the forward dialog for a message id; null leaves "Forward" out.
    property var forwardAction: null
    // Opens the thread of a message id (thread chips, "Reply in thread"); null: neither.
    property var openThreadAction: null
    // Gives the host's composer the keyboard; null: the keyboard stays where it is.
    property var composerFocusAction: null

    readonly property real bubbleMaxWidth: MessageTexts.bubbleMaxWidth(root.width, 2 * root.sideInset)
    readonly property MessageThreadModel thread: threadModel

    // Scrolls, in 250 ms, to the entry of `row` so that its bottom stands 0.3 of the free
    // height above the viewport's bottom.
    function scrollToRow(row) {
        const from = root.contentY;
        root.positionViewAtIndex(row, ListView.Center);
        const entry = root.itemAtIndex(row);
        const minY = root.originY - root.topMargin;
        const maxY = root.originY + root.contentHeight + root.bottomMargin - root.height;
        if (entry === null || maxY <= minY)
            return;
        const to = MessageTexts.goToContentY(entry.y, entry.height, root.height, minY, maxY);
        root.contentY = from;
        scroll.to = to;
        scroll.restart();
    }

    objectName: "chat-message-list"
    Accessible.role: Accessible.List
    Accessible.name: "Messages"
    clip: true
    verticalLayoutDirection: ListView.BottomToTop
    model: MessageThreadModel {
        id: threadModel

        rows: root.cubit !== null ? root.cubit.messages : null
        lastReadId: root.lastReadId
    }
    activeFocusOnTab: true
    keyNavigationEnabled: false
    currentIndex: -1
    displayMarginBeginning: Math.round(root.height / 2)
    displayMarginEnd: Math.round(root.height / 2)
    boundsBehavior: Flickable.StopAtBounds
    topMargin: root.verticalInset
    bottomMargin: root.verticalInset
    Basic.ScrollBar.vertical: FluentScrollBar {}

    // Bottom to top: Up goes to older messages, at higher rows.
    Keys.onUpPressed: root.currentIndex = Math.min(root.count - 1, root.currentIndex + 1)
    Keys.onDownPressed: root.currentIndex = Math.max(0, root.currentIndex - 1)
    onActiveFocusChanged: {
        if (root.activeFocus && root.currentIndex < 0 && root.count > 0)
            root.currentIndex = 0;
    }
    onCurrentIndexChanged: root.positionViewAtIndex(root.currentIndex, ListView.Contain)

    // A view showing the newest end stays there when it gets shorter (a banner above it, a
    // smaller window): the list would otherwise keep its top edge and push the newest lines out
    // of sight. The newest end itself stays put as messages grow: the list is laid out from it.
    // Only a scroll moves the view off that end; the list moves its content itself while its
    // height changes, and those moves tell nothing until the new height has settled.
    property bool showsNewest: true
    property real settledHeight: 0
    function newestEndY() {
        return root.originY + root.contentHeight + root.bottomMargin - root.height;
    }
    onContentYChanged: {
        if (root.height === root.settledHeight)
            root.showsNewest = root.count === 0 || root.contentY >= root.newestEndY() - 1;
    }
    onHeightChanged: {
        root.settledHeight = root.height;
        if (root.showsNewest && !root.moving && !scroll.running && root.contentHeight > root.height)
            root.contentY = root.newestEndY();
    }

    // Shows the newest message whatever the list was scrolled to (the member sent something).
    function showNewest() {
        scroll.stop();
        root.positionViewAtBeginning();
        root.showsNewest = true;
    }

    // The open conversation's first messages on their way: a spinner where they will be.
    FluentSpinner {
        objectName: "chat-messages-loading"
        parent: root
        anchors.centerIn: parent
        visible: root.count === 0 && root.cubit !== null && root.cubit.state.selectedLoading
    }

    NumberAnimation {
        id: scroll

        target: root
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

    ChatThreadHost {
        id: ownHost

        cubit: root.cubit
        thread: threadModel
    }

    Connections {
        target: root.host

        function onScrollRequested(row) {
            root.scrollToRow(row);
        }
    }

    MessageActions {
        id: messageActions

        cubit: root.cubit
        host: root.host
        phone: root.phone
        forwardAction: root.forwardAction
        replyInThreadAction: root.phone ? null : root.openThreadAction
        composerAction: root.composerFocusAction
    }

    delegate: Item {
        id: entry

        required property int index
        // The row's roles ("id" cannot be a property's name).
        required property var model
        required property bool showHeader
        required property bool newMessagesBefore
        required property string systemType

        readonly property string messageId: entry.model.id
        readonly property bool system: entry.systemType !== ""
        readonly property bool first: entry.index === root.count - 1
        readonly property real spaceAbove: entry.system || entry.first ? 0 : entry.showHeader ? 12 : 2

        objectName: "entry-" + entry.messageId
        width: ListView.view.width
        implicitHeight: column.implicitHeight

        Column {
            id: column

            x: root.sideInset
            width: entry.width - 2 * root.sideInset

            Item {
                objectName: "new-messages-divider"
                visible: entry.newMessagesBefore
                width: parent.width
                height: visible ? 12 + dividerLabel.implicitHeight + 4 : 0

                Rectangle {
                    y: 12 + Math.round(dividerLabel.implicitHeight / 2)
                    width: parent.width
                    height: 1
                    color: FluentTheme.colors.unreadAccent
                }

                FluentText {
                    id: dividerLabel

                    y: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    leftPadding: 8
                    rightPadding: 8
                    text: L10n.french ? "Nouveaux messages" : "New messages"
                    textStyle: FluentTypography.caption2Strong
                    color: FluentTheme.colors.unreadAccent

                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        color: FluentTheme.colors.background1
                    }
                }
            }

            Item {
                width: 1
                height: entry.spaceAbove
            }

            // One of the two, built for the entry's kind (a repeater of none or one: a loader
            // cannot build a bound component in Qt 6.4).
            Repeater {
                model: entry.system ? 1 : 0

                SystemEventLine {
                    objectName: "system-" + entry.messageId
                    width: column.width
                    actorName: entry.model.authorName
                    systemType: entry.systemType
                    systemTarget: entry.model.systemTarget
                }
            }

            Repeater {
                model: entry.system ? 0 : 1

                MessageBubble {
                    id: bubble

                    objectName: "message-" + entry.messageId
                    width: column.width
                    message: entry.model
                    showHeader: entry.showHeader
                    maxWidth: root.bubbleMaxWidth
                    // Read from the bubble itself: a bubble whose entry is being taken down
                    // still hears of a new highlight, with its entry already gone.
                    highlighted: root.host !== null && root.host.highlightedId === bubble.messageId
                    actions: root.withActions ? messageActions : null
                    openQuoteAction: quote => root.host.goToMessage(quote.messageId)
                    retryAction: () => root.cubit.resendMessage(entry.messageId)
                    openThreadAction: root.openThreadAction
                    page: root.page
                    emojis: root.emojis
                    // Its hover bar may stand over the entry above: drawn over it meanwhile.
                    onHoveredChanged: entry.z = bubble.hovered ? 1 : 0
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            visible: root.activeFocus && entry.ListView.isCurrentItem
            color: "transparent"
            border.width: 2
            border.color: FluentTheme.colors.brandStroke1
            radius: 6
        }
    }
}

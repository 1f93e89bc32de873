pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation's messages, oldest at the top and the newest at the bottom: runs of one
// author drawn close together with one header, system lines, the "New messages" divider after
// the last message read, and going to a message with a short highlight. A conversation opens on
// its first unread message, else on its newest, however late its messages come
// (MessageListOpening). Up and Down move through the messages. The list follows the pointer over
// its entries and shows the hover bar of one message at a time.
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
    // The message whose hover bar shows ("" for none), and that bar once made (null when gone).
    property string hoveredId: ""
    property MessageHoverActions hoverBar: null

    // Scrolls, in 250 ms, to the entry of `row` so that its bottom stands 0.3 of the free
    // height above the viewport's bottom.
    function scrollToRow(row) {
        opening.release();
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
    T.ScrollBar.vertical: FluentScrollBar {
        onPressedChanged: if (pressed) opening.release()
    }

    // Bottom to top: Up goes to older messages, at higher rows.
    Keys.onUpPressed: {
        opening.release();
        root.currentIndex = Math.min(root.count - 1, root.currentIndex + 1);
    }
    Keys.onDownPressed: {
        opening.release();
        root.currentIndex = Math.max(0, root.currentIndex - 1);
    }
    onMovementStarted: opening.release()
    // The current message hears the other keys: its actions open from the keyboard.
    Keys.forwardTo: root.currentItem !== null ? [root.currentItem] : []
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
    onContentHeightChanged: opening.placeAgain()
    onHeightChanged: {
        root.settledHeight = root.height;
        if (root.showsNewest && !root.moving && !scroll.running && root.contentHeight > root.height)
            root.contentY = root.newestEndY();
        // A conversation opened on its first unread stays on it when a banner comes late.
        opening.viewResized();
    }

    // Gives the list the keyboard with message `id` current (a search result gone to).
    function takeKeyboardAt(id) {
        const row = threadModel.rowOf(id);
        if (row < 0)
            return;
        root.currentIndex = row;
        root.forceActiveFocus();
    }

    // Shows the newest message whatever the list was scrolled to (the member sent something).
    function showNewest() {
        opening.release();
        scroll.stop();
        root.positionViewAtBeginning();
        root.showsNewest = true;
    }

    // Where a conversation opens: the newest end, then the first unread message (`row`, -1 for
    // none) wholly in view when the newest end does not show it.
    function showOpening(row) {
        scroll.stop();
        root.positionViewAtBeginning();
        let entry = row > 0 ? root.itemAtIndex(row) : null;
        if (row > 0 && (entry === null || entry.y < root.contentY)) {
            // Its top at the view's top: the newer messages below it, as many as fit.
            root.positionViewAtIndex(row, ListView.Contain);
            entry = root.itemAtIndex(row);
            if (entry !== null)
                root.contentY = Math.max(root.originY - root.topMargin, entry.y);
        }
    }

    // Tab walks the entries top to bottom, and what takes the keyboard in an entry comes into
    // view, so the walk goes on into entries that were out of sight.
    ListKeyboardWalk {
        view: root
        onRevealed: opening.release()
    }

    MessageListOpening {
        id: opening

        thread: threadModel
        conversationId: root.cubit !== null ? root.cubit.state.selectedId : ""
        loading: root.cubit !== null && root.cubit.state.selectedLoading
        onPositionWanted: row => root.showOpening(row)
    }

    // The entry the pointer is over ("" for none), as the entries tell.
    property string pointerEntry: ""

    function pointerOverEntry(messageId, over) {
        if (over)
            root.pointerEntry = messageId;
        else if (root.pointerEntry === messageId)
            root.pointerEntry = "";
        settleSoon.restart();
    }

    // The entries and the bar tell of one move one after the other: decided once they all have.
    Timer {
        id: settleSoon

        interval: 0
        onTriggered: root.settleHoverBar()
    }

    // Once the entries and the bar have told where the pointer went: the message whose bar is
    // under the pointer keeps it (the bar may stand over a neighbour); otherwise the entry under
    // the pointer has the bar, none for a system line.
    function settleHoverBar() {
        if (root.hoveredId !== "" && root.hoverBar !== null && root.hoverBar.hovered)
            return;
        root.hoveredId = !root.withActions || root.pointerEntry === "" ? ""
            : threadModel.actionableIdAt(threadModel.rowOf(root.pointerEntry));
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
        // A screen reader reads the conversation row by row: who, when and what, or the system
        // line's sentence; the current row is where the keyboard is while the list has it.
        Accessible.role: Accessible.ListItem
        // Made only while an assistive technology listens: a long text's line is as long as it.
        Accessible.name: !FluentAccessibility.active ? ""
            : entry.system
            ? MessageTexts.systemLine(L10n.french, entry.model.authorName, entry.systemType, entry.model.systemTarget)
            : MessageTexts.spokenLine(L10n.french, entry.model.authorName, entry.model.timeLabel, entry.model.text,
                entry.model.deleted, entry.model.attachments)
        Accessible.focusable: true
        Accessible.focused: root.activeFocus && entry.ListView.isCurrentItem
        // What the pointer finds on the hover bar, the keyboard finds here: Enter, the menu key
        // or Shift+F10 opens the message's actions (reactions, reply and the menu's entries).
        Keys.onPressed: event => {
            const opens = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Menu
                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier));
            if (opens && !entry.system && root.withActions) {
                event.accepted = true;
                messageActions.openSheet({id: entry.messageId, text: entry.model.text, mine: entry.model.mine,
                    pinned: entry.model.pinned, saved: entry.model.saved, system: false}, true);
            }
        }

        // The entry spans the list's width: the space beside a bubble is the message's too.
        HoverHandler {
            id: entryHover

            enabled: root.withActions
            onHoveredChanged: root.pointerOverEntry(entry.messageId, entryHover.hovered)
        }
        // A message sent from here takes the service's id in place.
        onMessageIdChanged: if (entryHover.hovered) root.pointerOverEntry(entry.messageId, true)

        Column {
            id: column

            x: root.sideInset
            width: entry.width - 2 * root.sideInset

            // Made only for the entry it stands above.
            FluentLoader {
                width: column.width
                fill: true
                active: entry.newMessagesBefore
                source: "NewMessagesDivider.qml"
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
                    pointerOver: root.hoveredId === bubble.messageId
                    // A bubble whose entry is being taken down has no entry any more.
                    viewTop: bubble.hovered && entry !== null ? root.contentY - entry.y - bubble.y : -100000
                    viewBottom: bubble.hovered && entry !== null ? root.contentY + root.height - entry.y - bubble.y
                        : 100000
                    onShownHoverBarChanged: if (bubble.shownHoverBar !== null) root.hoverBar = bubble.shownHoverBar
                    onBarHoveredChanged: settleSoon.restart()
                    // Its hover bar may stand over a neighbour: drawn over it meanwhile.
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

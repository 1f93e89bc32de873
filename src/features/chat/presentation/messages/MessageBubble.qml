pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One chat message that is not a system line: the run's header, the forwarded label, the
// bubble (priority, reply quote and text, or the deleted placeholder), the link preview, the
// attachments, the thread chip, the edited and delivery labels and the reactions. Mine stand
// at the right edge; other people's at the left behind their avatar; reactions and files read
// in the message's order in both. With actions, the hover bar shows while the pointer is over
// the entry or the bar (the list tells, `pointerOver`) and a long press opens the actions sheet. The
// parts most messages do not have are built only for those that do (a repeater of none or
// one: a loader cannot build a bound component in Qt 6.4).
Item {
    id: root

    // The message's roles (id, authorName, text, reactions, ...).
    property var message: null
    property bool showHeader: true
    property real maxWidth: 560
    property bool highlighted: false
    property MessageActions actions: null
    // Called with the reply's quote when it is tapped; null: the quote is not tappable.
    property var openQuoteAction: null
    // Opens the message's thread; null: no thread chip.
    property var openThreadAction: null
    // Resends a failed message; null: no Retry button.
    property var retryAction: null
    // Passed on to the message text: where it shows notices, and the custom emojis it draws.
    property var page: null
    property CustomEmojiLookup emojis: null
    // The pointer is over the message's entry, or over its hover bar: told by the list, which
    // follows the pointer over all its entries so that one bar shows at a time.
    property bool pointerOver: false
    // The part of the list's view the bubble stands in, in its own coordinates: the hover bar
    // stays inside it.
    property real viewTop: -100000
    property real viewBottom: 100000
    // The hover bar while it shows, else null; and whether the pointer is on it.
    readonly property MessageHoverActions shownHoverBar: hoverBar.item as MessageHoverActions
    readonly property bool barHovered: root.shownHoverBar !== null && root.shownHoverBar.hovered

    readonly property bool mine: root.message !== null && root.message.mine
    readonly property string messageId: root.message !== null ? root.message.id : ""
    readonly property string text: root.message !== null ? root.message.text : ""
    // Asked of C++: trimming in JavaScript would copy a very long text whole.
    readonly property bool hasText: MessageTexts.hasText(root.text)
    readonly property bool deleted: root.message !== null && root.message.deleted
    readonly property var quote: root.message !== null && root.message.replyTo !== undefined
        && root.message.replyTo.messageId !== undefined ? root.message.replyTo : null
    readonly property bool hasBody: root.deleted || root.hasText || root.quote !== null
    readonly property int priority: root.message !== null ? root.message.priority : 0
    readonly property int delivery: root.message !== null ? root.message.delivery : 1
    readonly property string senderName: root.message === null ? ""
        : root.message.authorName !== "" ? root.message.authorName
        : (L10n.french ? "Utilisateur inconnu" : "Unknown user")
    readonly property bool hovered: root.actions !== null && root.pointerOver
    // Where the message's content stands across the entry and from where down, for the hover bar
    // to keep clear of it.
    readonly property real contentWidth: root.hasBody ? body.width : Math.min(column.width, root.maxWidth)
    readonly property real contentLeft: root.mine ? root.width - root.contentWidth : root.sideWidth
    readonly property real contentTop: root.hasBody ? body.y : 0
    // The lines above the content (the header with its time, the forwarded label): the bar keeps
    // off them too. Mine stand at the right end, where the bar has its corner.
    readonly property real headerWidth: Math.max(header.visible ? header.width : 0,
        forwarded.item !== null ? forwarded.item.width : 0)
    readonly property real headerLeft: root.mine ? root.width - root.headerWidth : root.sideWidth
    readonly property string link: root.deleted || !root.hasText || !AppScope.available ? ""
        : MessageTexts.linkIn(root.text)
    readonly property color fill: root.highlighted || root.mine ? FluentTheme.colors.brandBackground2
        : FluentTheme.colors.background3
    readonly property real sideWidth: root.mine ? 0 : 38
    // Who reacted with what; only with the service's repository and a message it knows.
    readonly property var reactionDetails: root.actions !== null && root.actions.media.available
        && root.messageId !== "" ? () => root.actions.media.openReactions(root.messageId) : null
    readonly property real innerMaxWidth: Math.max(0, root.maxWidth - 24)
    // What stands under the bubble, each read on its own: a message being taken down has roles
    // no more, and only what changed is read again.
    readonly property bool hasFiles: root.message !== null && root.message.attachments.length > 0
    readonly property bool hasReactions: root.message !== null && root.message.reactions.length > 0
    readonly property bool hasThreadChip: root.openThreadAction !== null && root.message !== null
        && root.message.replyCount >= 1
    readonly property bool edited: root.message !== null && root.message.edited
    readonly property bool hasFooter: root.link !== "" || root.hasFiles || root.hasThreadChip || root.edited
        || root.delivery !== 1 || root.hasReactions
    // The widths the parts take: the message's column, and the inside of its bubble.
    readonly property real columnWidth: column.width
    readonly property real innerWidth: bodyColumn.width

    // How wide `flow`'s items stand on one line: mine end at the right edge in reading order,
    // in a flow no wider than they are.
    function lineWidth(flow) {
        let width = 0;
        let shown = 0;
        for (let i = 0; i < flow.children.length; ++i) {
            const child = flow.children[i];
            if (child.visible && child.width > 0) {
                width += child.width;
                ++shown;
            }
        }
        return Math.ceil(width + Math.max(0, shown - 1) * flow.spacing);
    }

    // What the menus need of the message, as it is when they open.
    function snapshot() {
        const m = root.message;
        return {id: m.id, text: m.text, mine: m.mine, pinned: m.pinned, saved: m.saved, system: m.systemType !== ""};
    }

    implicitHeight: Math.max(column.implicitHeight, root.mine || !root.showHeader ? 0 : 32)

    // The bubble's fill and border fade to a new colour (a highlight) through one shared fade,
    // not an animation held by every bubble; the first ones are taken as they are.
    onFillChanged: FluentColorFade.fade(body, "color", root.fill, body, 150)

    TapHandler {
        enabled: root.actions !== null
        acceptedButtons: Qt.LeftButton
        onLongPressed: root.actions.openSheet(root.snapshot())
    }

    FluentLoader {
        active: !root.mine && root.showHeader
        source: "MessageAuthorAvatar.qml"
        initialProperties: ({bubble: root})
    }

    Column {
        id: column

        x: root.sideWidth
        width: root.width - root.sideWidth
        spacing: 0

        Row {
            id: header

            objectName: "message-header"
            visible: root.showHeader
            anchors.right: root.mine ? column.right : undefined
            spacing: 8
            bottomPadding: 2

            FluentText {
                objectName: "message-author"
                visible: !root.mine
                text: root.senderName
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
            }

            FluentText {
                objectName: "message-time"
                text: root.message !== null ? root.message.timeLabel : ""
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
            }
        }

        FluentLoader {
            id: forwarded

            anchors.right: root.mine ? column.right : undefined
            active: root.message !== null && root.message.forwardedFrom !== ""
            source: "MessageForwardedLine.qml"
            initialProperties: ({bubble: root})
        }

        Rectangle {
            id: body

            // A reply takes the full width: its quote card wraps to whatever it is given.
            readonly property real contentWidth: root.quote !== null && !root.deleted ? root.innerMaxWidth
                : Math.min(root.innerMaxWidth, Math.max(bodyText.visible ? bodyText.implicitWidth : 0,
                    priorityLabel.item !== null ? priorityLabel.item.implicitWidth : 0,
                    deletedText.item !== null ? deletedText.item.implicitWidth : 0))
            readonly property color borderTint: root.highlighted ? FluentTheme.colors.brandStroke1 : "transparent"

            objectName: "message-body"
            visible: root.hasBody
            anchors.right: root.mine ? column.right : undefined
            width: Math.min(root.maxWidth, body.contentWidth + 24)
            height: bodyColumn.implicitHeight + 16
            radius: 10
            // Written by the fades, never bound.
            color: "transparent"
            border.width: 1
            border.color: "transparent"
            onBorderTintChanged: FluentColorFade.fade(body.border, "color", body.borderTint, body, 150)
            Component.onCompleted: {
                body.color = root.fill;
                body.border.color = body.borderTint;
            }

            // Square left corners inside a run of someone else's messages.
            FluentLoader {
                height: parent.height
                active: !root.mine && !root.showHeader
                source: "MessageSquareCorners.qml"
                initialProperties: ({body: body})
            }

            Column {
                id: bodyColumn

                x: 12
                y: 8
                width: body.width - 24
                spacing: 0

                FluentLoader {
                    id: deletedText

                    active: root.deleted
                    source: "MessageDeletedText.qml"
                    initialProperties: ({bubble: root})
                }

                FluentLoader {
                    id: priorityLabel

                    active: !root.deleted && root.priority !== 0
                    source: "MessagePriorityLabel.qml"
                    initialProperties: ({bubble: root})
                }

                FluentLoader {
                    active: !root.deleted && root.quote !== null
                    source: "MessageQuoteBlock.qml"
                    initialProperties: ({bubble: root})
                }

                MessageText {
                    id: bodyText

                    objectName: "message-text"
                    visible: !root.deleted && root.hasText
                    width: parent.width
                    messageText: root.text
                    page: root.page
                    emojis: root.emojis
                }
            }
        }

        // What stands under the bubble (link preview, files, thread, edited, delivery,
        // reactions): one idle loader for a message that has none of them.
        FluentLoader {
            width: column.width
            fill: true
            active: root.hasFooter
            source: "MessageFooter.qml"
            initialProperties: ({bubble: root})
        }
    }

    // Made while the pointer is over the entry or the bar. The bar keeps to the top right of the
    // message without covering it: beside the bubble where there is room (after someone else's,
    // before mine), else just above the text and the header, always inside the list's view, so
    // that each of its buttons takes its click.
    FluentLoader {
        id: hoverBar

        readonly property point place: MessageTexts.hoverBarPlacement({
            mine: root.mine,
            contentLeft: root.contentLeft,
            contentRight: root.contentLeft + root.contentWidth,
            contentTop: root.contentTop,
            headerLeft: root.headerLeft,
            headerRight: root.headerLeft + root.headerWidth,
            headerTop: 0,
            entryWidth: root.width,
            entryHeight: root.height,
            viewTop: root.viewTop,
            viewBottom: root.viewBottom
        }, hoverBar.implicitWidth, hoverBar.implicitHeight)

        x: hoverBar.place.x
        y: hoverBar.place.y
        z: 1
        active: root.hovered
        source: "MessageBubbleHoverBar.qml"
        initialProperties: ({bubble: root})
    }
}

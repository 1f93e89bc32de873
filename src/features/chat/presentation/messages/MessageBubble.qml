pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Chat
import Vesk.Core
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
    property MessageHoverActions shownHoverBar: null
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
        forwarded.count > 0 ? forwarded.itemAt(0).width : 0)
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

    TapHandler {
        enabled: root.actions !== null
        acceptedButtons: Qt.LeftButton
        onLongPressed: root.actions.openSheet(root.snapshot())
    }

    Repeater {
        model: !root.mine && root.showHeader ? 1 : 0

        FluentAvatar {
            objectName: "message-avatar"
            size: 32
            name: root.senderName
            userId: root.message !== null ? root.message.authorId : ""
            presence: Records.Offline
        }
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

        Repeater {
            id: forwarded

            model: root.message !== null && root.message.forwardedFrom !== "" ? 1 : 0

            Row {
                objectName: "message-forwarded"
                anchors.right: root.mine ? column.right : undefined
                spacing: 4
                bottomPadding: 2

                FluentIcon {
                    glyph: 0xF156
                    size: 12
                    color: FluentTheme.colors.foreground3
                    anchors.verticalCenter: parent.verticalCenter
                }

                FluentText {
                    text: (L10n.french ? "Transféré de " : "Forwarded from ")
                        + (root.message !== null ? root.message.forwardedFrom : "")
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground3
                }
            }
        }

        Rectangle {
            id: body

            // A reply takes the full width: its quote card wraps to whatever it is given.
            readonly property real contentWidth: root.quote !== null && !root.deleted ? root.innerMaxWidth
                : Math.min(root.innerMaxWidth, Math.max(bodyText.visible ? bodyText.implicitWidth : 0,
                    priorityLabel.count > 0 ? priorityLabel.itemAt(0).implicitWidth : 0,
                    deletedText.count > 0 ? deletedText.itemAt(0).implicitWidth : 0))

            objectName: "message-body"
            visible: root.hasBody
            anchors.right: root.mine ? column.right : undefined
            width: Math.min(root.maxWidth, body.contentWidth + 24)
            height: bodyColumn.implicitHeight + 16
            radius: 10
            color: root.fill
            border.width: 1
            border.color: root.highlighted ? FluentTheme.colors.brandStroke1 : "transparent"

            Behavior on color { ColorAnimation { duration: 150 } }
            Behavior on border.color { ColorAnimation { duration: 150 } }

            // Square left corners inside a run of someone else's messages.
            Item {
                visible: !root.mine && !root.showHeader
                width: 10
                height: parent.height
                clip: true

                Rectangle {
                    width: 20
                    height: parent.height
                    color: body.color
                    border.width: body.border.width
                    border.color: body.border.color
                }
            }

            Column {
                id: bodyColumn

                x: 12
                y: 8
                width: body.width - 24
                spacing: 0

                Repeater {
                    id: deletedText

                    model: root.deleted ? 1 : 0

                    FluentText {
                        objectName: "message-deleted"
                        width: bodyColumn.width
                        text: L10n.french ? "Message supprimé" : "Deleted message"
                        textStyle: FluentTypography.body1
                        font.italic: true
                        color: FluentTheme.colors.foreground3
                        wrapMode: Text.Wrap
                    }
                }

                Repeater {
                    id: priorityLabel

                    model: !root.deleted && root.priority !== 0 ? 1 : 0

                    Row {
                        objectName: "message-priority"
                        spacing: 4
                        bottomPadding: 4

                        FluentIcon {
                            glyph: root.priority === 2 ? 0xE01D : 0xF49E
                            size: 14
                            color: FluentTheme.colors.dangerForeground
                            anchors.verticalCenter: parent.verticalCenter
                        }

                        FluentText {
                            text: root.priority === 2 ? "Urgent" : "Important"
                            textStyle: FluentTypography.caption1Strong
                            color: FluentTheme.colors.dangerForeground
                        }
                    }
                }

                Repeater {
                    model: !root.deleted && root.quote !== null ? 1 : 0

                    Column {
                        width: bodyColumn.width

                        ReplyQuoteCard {
                            objectName: "message-quote"
                            width: parent.width
                            quote: root.quote
                            maxLines: 2
                            tappable: root.openQuoteAction !== null
                            onTapped: root.openQuoteAction.call(null, root.quote)
                        }

                        Item {
                            visible: root.hasText
                            width: 1
                            height: 6
                        }
                    }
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

        Repeater {
            model: root.link !== "" ? 1 : 0

            Item {
                anchors.right: root.mine ? column.right : undefined
                implicitWidth: card.implicitWidth
                implicitHeight: card.visible && card.implicitHeight > 0 ? card.implicitHeight + 4 : 0

                LinkPreviewCard {
                    id: card

                    objectName: "link-preview-card-" + root.messageId
                    y: 4
                    url: root.link
                    maxWidth: Math.min(root.maxWidth, 380)
                    messageId: root.messageId
                }
            }
        }

        Repeater {
            model: root.message !== null && root.message.attachments.length > 0 ? 1 : 0

            Flow {
                id: files

                // Told after each layout, not bound: a binding on the items' sizes runs while
                // the repeater makes them.
                property real lineWidth: 0

                objectName: "message-attachments"
                width: root.mine ? Math.min(column.width, root.maxWidth, files.lineWidth)
                    : Math.min(column.width, root.maxWidth)
                onPositioningComplete: files.lineWidth = root.lineWidth(files)
                anchors.right: root.mine ? column.right : undefined
                topPadding: 4
                spacing: 6

                Repeater {
                    model: root.message !== null ? root.message.attachments : []

                    MessageAttachmentView {
                        required property var modelData

                        objectName: "attachment-" + root.messageId + "-" + modelData.fileRef
                        attachment: modelData
                        maxWidth: Math.min(root.maxWidth, 380)
                        messageId: root.messageId
                        media: root.actions !== null ? root.actions.media : null
                    }
                }
            }
        }

        Repeater {
            model: root.openThreadAction !== null && root.message !== null && root.message.replyCount >= 1 ? 1 : 0

            FluentPressable {
                id: threadChip

                readonly property string countText: ThreadTexts.repliesCount(L10n.current,
                    root.message !== null ? root.message.replyCount : 0)

                objectName: "thread-chip-" + root.messageId
                anchors.right: root.mine ? column.right : undefined
                topPadding: 4
                borderRadius: 4
                tooltip: threadChip.countText
                semanticLabel: threadChip.countText
                tapAction: () => root.openThreadAction.call(null, root.messageId)

                contentItem: Row {
                    spacing: 4

                    FluentIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: 0xF306
                        size: 16
                        color: FluentTheme.colors.linkForeground
                    }

                    FluentText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: threadChip.countText
                        textStyle: FluentTypography.caption1Strong
                        color: FluentTheme.colors.linkForeground
                    }
                }
            }
        }

        FluentText {
            objectName: "message-edited"
            visible: root.message !== null && root.message.edited
            anchors.right: root.mine ? column.right : undefined
            topPadding: 2
            text: L10n.french ? "Modifié" : "Edited"
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
        }

        Repeater {
            model: root.delivery !== 1 ? 1 : 0

            Row {
                objectName: "message-delivery"
                anchors.right: root.mine ? column.right : undefined
                topPadding: 2
                spacing: 8

                FluentText {
                    objectName: "message-delivery-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.delivery === 0 ? (L10n.french ? "Envoi…" : "Sending…")
                        : (L10n.french ? "Non envoyé" : "Not sent")
                    textStyle: FluentTypography.caption1
                    color: root.delivery === 2 ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground3
                }

                FluentButton {
                    objectName: "message-retry"
                    visible: root.delivery === 2 && root.retryAction !== null
                    label: L10n.french ? "Réessayer" : "Retry"
                    appearance: FluentButtonAppearance.Transparent
                    pressAction: () => root.retryAction.call(null)
                }
            }
        }

        Repeater {
            model: root.message !== null && root.message.reactions.length > 0 ? 1 : 0

            Flow {
                id: reactionRow

                // Told after each layout, as the files' width.
                property real lineWidth: 0

                objectName: "message-reactions"
                width: root.mine ? Math.min(column.width, root.maxWidth, reactionRow.lineWidth)
                    : Math.min(column.width, root.maxWidth)
                onPositioningComplete: reactionRow.lineWidth = root.lineWidth(reactionRow)
                anchors.right: root.mine ? column.right : undefined
                topPadding: 2
                spacing: 2

                Repeater {
                    model: root.message !== null ? root.message.reactions : []

                    ReactionChip {
                        required property var modelData

                        objectName: "reaction-" + modelData.emoji
                        emoji: modelData.emoji
                        count: modelData.count
                        tapAction: root.actions !== null ? () => root.actions.react(root.messageId, modelData.emoji)
                            : null
                        longPressAction: root.reactionDetails
                        secondaryTapAction: root.reactionDetails
                    }
                }

                AddReactionChip {
                    id: addReaction

                    objectName: "add-reaction-chip"
                    visible: root.actions !== null
                    tooltip: L10n.french ? "Ajouter une réaction" : "Add reaction"
                    pressAction: () => root.actions.openReactionPicker(addReaction, root.messageId)
                }
            }
        }
    }

    // Built while the pointer is over the entry or the bar. The bar keeps to the top right of the
    // message without covering it: beside the bubble where there is room (after someone else's,
    // before mine), else just above the text and the header, always inside the list's view, so
    // that each of its buttons takes its click.
    Repeater {
        model: root.hovered ? 1 : 0
        onItemAdded: (index, item) => root.shownHoverBar = item as MessageHoverActions
        onItemRemoved: root.shownHoverBar = null

        MessageHoverActions {
            id: bar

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
            }, bar.implicitWidth, bar.implicitHeight)

            objectName: "message-hover-actions"
            x: bar.place.x
            y: bar.place.y
            z: 1
            actions: root.actions
            messageId: root.messageId
            snapshot: () => root.snapshot()
        }
    }
}

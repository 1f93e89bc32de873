pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The Posts tab: the selected channel's messages as cards, oldest first, made as they scroll
// into view, and "Start a post" under them. The list starts at its top and never scrolls by
// itself.
Item {
    id: root

    property var page: null

    readonly property TeamsCubit cubit: root.page.cubit

    objectName: "channel-posts"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list

            objectName: "channel-posts-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.cubit.posts
            spacing: 12
            topMargin: 16
            bottomMargin: 8
            // Only the cards in view are made.
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            Basic.ScrollBar.vertical: FluentScrollBar {}

            delegate: Item {
                id: entry

                required property var model

                objectName: "post-entry"
                width: ListView.view.width
                implicitHeight: card.implicitHeight

                PostCard {
                    id: card

                    // At most 800 pixels wide, centred, 20 pixels from the sides.
                    width: Math.min(entry.width - 40, 800)
                    x: (entry.width - card.width) / 2
                    page: root.page
                    messageId: entry.model.id
                    authorId: entry.model.authorId
                    authorName: entry.model.authorName
                    text: entry.model.text
                    timeLabel: entry.model.timeLabel
                    reactions: entry.model.reactions
                    replyTo: entry.model.replyTo
                    reactAction: (messageId, emoji) => root.cubit.react(messageId, emoji)
                    pickAction: (anchor, messageId) => reactionMenu.openFor(anchor, messageId)
                    replyAction: () => root.page.replyTo({messageId: entry.model.id,
                        authorName: entry.model.authorName, text: entry.model.text})
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: startPost.implicitHeight + 24

            FluentButton {
                id: startPost

                objectName: "start-post"
                x: (parent.width - Math.min(parent.width - 40, 800)) / 2
                y: 8
                appearance: FluentButtonAppearance.Secondary
                icon: 0xF314
                label: L10n.french ? "Démarrer une publication" : "Start a post"
                pressAction: () => root.page.startPost()
            }
        }
    }

    QuickReactionMenu {
        id: reactionMenu

        reactAction: (messageId, emoji) => root.cubit.react(messageId, emoji)
    }
}

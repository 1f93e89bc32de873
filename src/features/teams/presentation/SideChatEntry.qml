pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Core
import Vesk.Design

// One message of the side chat with the gap above it, its bubble and its reactions. Mine stands
// on the right under its time; someone else's on the left, with their avatar, name and time
// when it starts a run.
Item {
    id: root

    required property int index
    required property var model
    property var page: null
    // Called with the message id and an emoji.
    property var reactAction: null
    // Called with the add chip and the message id.
    property var pickAction: null

    readonly property bool mine: root.model.mine
    readonly property bool grouped: root.model.grouped
    readonly property bool showHeader: !root.mine && !root.grouped
    readonly property real gap: root.index === 0 ? 0 : root.grouped ? 2 : 12
    // The widest a bubble gets.
    readonly property real bubbleWidth: 219

    objectName: "side-chat-message-" + root.model.id
    implicitHeight: root.gap + column.implicitHeight

    Column {
        id: column

        y: root.gap
        width: parent.width
        spacing: 0

        FluentText {
            objectName: "side-chat-my-time"
            visible: root.mine
            anchors.right: parent.right
            text: root.model.timeLabel
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
        }

        Item {
            visible: root.mine
            width: 1
            height: 2
        }

        // Mine: always the whole bubble width.
        Rectangle {
            objectName: "side-chat-my-bubble"
            visible: root.mine
            anchors.right: parent.right
            width: root.bubbleWidth
            height: myText.implicitHeight + 16
            radius: 10
            color: FluentTheme.colors.brandBackground2

            MessageText {
                id: myText

                x: 16
                y: 8
                width: parent.width - 32
                messageText: root.mine ? root.model.text : ""
                page: root.page
            }
        }

        Row {
            objectName: "side-chat-other"
            visible: !root.mine
            width: parent.width
            spacing: 0

            Item {
                width: 40
                height: 1

                FluentAvatar {
                    objectName: "side-chat-avatar"
                    visible: root.showHeader
                    y: 20
                    size: 32
                    name: root.model.authorName
                    userId: root.model.authorId
                    presence: Records.Offline
                }
            }

            Column {
                width: parent.width - 40
                spacing: 0

                RowLayout {
                    objectName: "side-chat-header-line"
                    visible: root.showHeader
                    width: parent.width
                    spacing: 8

                    FluentText {
                        Layout.preferredWidth: implicitWidth
                        Layout.minimumWidth: 0
                        text: root.model.authorName
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground3
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentText {
                        text: root.model.timeLabel
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground3
                    }

                    Item {
                        Layout.fillWidth: true
                    }
                }

                Item {
                    visible: root.showHeader
                    width: 1
                    height: 2
                }

                Rectangle {
                    objectName: "side-chat-other-bubble"
                    width: Math.min(root.bubbleWidth, otherText.implicitWidth + 32)
                    height: otherText.implicitHeight + 16
                    radius: 10
                    color: FluentTheme.colors.background3

                    MessageText {
                        id: otherText

                        x: 16
                        y: 8
                        width: parent.width - 32
                        messageText: root.mine ? "" : root.model.text
                        page: root.page
                    }
                }
            }
        }

        MessageReactions {
            id: reactions

            objectName: "side-chat-reactions"
            // Mine end 16 pixels from the right; someone else's start under their bubble.
            x: root.mine ? parent.width - 16 - reactions.usedWidth : 56
            width: parent.width - 72
            topPadding: 2
            spacing: 2
            messageId: root.model.id
            reactions: root.model.reactions
            reactAction: root.reactAction
            pickAction: root.pickAction
        }
    }
}

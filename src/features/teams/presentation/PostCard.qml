pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One post of a channel: the author's avatar, name and time, the message it quotes, its text,
// its reactions and the Reply control. It shows nothing of delivery, edits or attachments.
Rectangle {
    id: root

    property string messageId: ""
    property string authorId: ""
    property string authorName: ""
    property string text: ""
    property string timeLabel: ""
    property var reactions: []
    property var replyTo: null
    property var page: null
    // Called with the message id and an emoji.
    property var reactAction: null
    // Called with the add chip and the message id.
    property var pickAction: null
    property var replyAction: null

    readonly property bool quotes: root.replyTo !== null && root.replyTo !== undefined
        && root.replyTo.messageId !== undefined

    objectName: "post-card-" + root.messageId
    implicitHeight: content.implicitHeight + 32
    radius: 14
    color: FluentTheme.colors.background1
    border.width: 1
    border.color: FluentTheme.colors.stroke2

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            FluentAvatar {
                Layout.alignment: Qt.AlignTop
                name: root.authorName
                userId: root.authorId
                size: 32
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    FluentText {
                        objectName: "post-author"
                        Layout.preferredWidth: implicitWidth
                        Layout.minimumWidth: 0
                        text: root.authorName
                        textStyle: FluentTypography.body1Strong
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentText {
                        Layout.alignment: Qt.AlignBottom
                        text: root.timeLabel
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground3
                    }

                    Item {
                        Layout.fillWidth: true
                    }
                }

                Item {
                    implicitHeight: 4
                }

                Repeater {
                    model: root.quotes ? 1 : 0

                    ReplyQuoteCard {
                        objectName: "post-quote"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 6
                        quote: root.replyTo
                        tappable: false
                    }
                }

                MessageText {
                    objectName: "post-text"
                    Layout.fillWidth: true
                    messageText: root.text
                    page: root.page
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                }

                Item {
                    implicitHeight: 8
                }

                MessageReactions {
                    Layout.fillWidth: true
                    messageId: root.messageId
                    reactions: root.reactions
                    spacing: 4
                    reactAction: root.reactAction
                    pickAction: root.pickAction
                }
            }
        }

        Item {
            implicitHeight: 12
        }

        FluentPressable {
            objectName: "post-reply"
            borderRadius: 4
            leftPadding: 4
            topPadding: 4
            bottomPadding: 4
            rightPadding: 8
            semanticLabel: L10n.french ? "Répondre" : "Reply"
            tapAction: root.replyAction

            contentItem: Row {
                spacing: 4

                FluentIcon {
                    glyph: 0xF177
                    size: 20
                    color: FluentTheme.colors.foreground2
                }

                FluentText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.french ? "Répondre" : "Reply"
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.foreground2
                    Accessible.ignored: true
                }
            }
        }
    }
}

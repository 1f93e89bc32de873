pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One thread beside the conversation's messages: the root message, its replies and a reply
// box, with the thread's name and notification level in the header.
ThreadPanelFrame {
    id: root

    property ChatCubit cubit: null
    property string channelId: ""
    // The side panels that opened this thread (its root message).
    property ChatSidePanels panels: null
    // Called after the service stored a reply.
    property var repliedAction: null
    property var page: null
    property CustomEmojiLookup emojis: null

    readonly property ThreadPanelState threadState: ThreadPanelState {
        id: panelState

        cubit: root.cubit
        channelId: root.channelId
        panels: root.panels
        onReplied: {
            if (root.repliedAction !== null)
                root.repliedAction.call(null);
        }
    }

    objectName: "thread-panel"
    title: panelState.threadName !== "" ? panelState.threadName : (L10n.french ? "Fil de discussion" : "Thread")
    headerButtons: [
        FluentIconButton {
            id: notifyButton

            objectName: "thread-notify"
            icon: 0xF114
            tooltip: L10n.french ? "Notifications du fil" : "Thread notifications"
            pressAction: () => levelMenu.openFor(notifyButton)
        },
        FluentIconButton {
            objectName: "thread-rename"
            icon: 0xF669
            tooltip: L10n.french ? "Renommer le fil" : "Rename thread"
            pressAction: () => renameDialog.ask(panelState.threadName)
        }
    ]

    Component.onCompleted: panelState.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The replies as a list; the root, the count and the replies' state stand above the
        // first reply, in the list's top margin (a list header cannot be built from a bound
        // component in Qt 6.4).
        ListView {
            id: replyList

            objectName: "thread-replies"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            topMargin: head.height + 16 + (replyList.count > 0 ? 12 : 0)
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            Basic.ScrollBar.vertical: FluentScrollBar {}
            model: panelState.loading || panelState.loadFailed ? null : panelState.replies

            delegate: MessageBubble {
                required property var model

                objectName: "thread-reply-" + model.id
                x: 16
                width: replyList.width - 32
                message: model
                maxWidth: Math.min(320, replyList.width - 32 - 38)
                page: root.page
                emojis: root.emojis
            }

            Column {
                id: head

                parent: replyList.contentItem
                x: 16
                y: replyList.originY - replyList.topMargin + 16
                width: replyList.width - 32
                spacing: 12

                Repeater {
                    model: panelState.rootModel

                    MessageBubble {
                        required property var model

                        objectName: "thread-root-" + model.id
                        width: head.width
                        message: model
                        maxWidth: Math.min(320, head.width - 38)
                        page: root.page
                        emojis: root.emojis
                    }
                }

                RowLayout {
                    width: head.width
                    spacing: 8

                    FluentText {
                        objectName: "thread-replies-count"
                        text: ThreadTexts.repliesCount(L10n.current, panelState.repliesCount)
                        textStyle: FluentTypography.caption1Strong
                        color: FluentTheme.colors.foreground3
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: FluentTheme.colors.stroke2
                    }
                }

                Column {
                    visible: panelState.loadFailed
                    width: head.width
                    spacing: 8

                    FluentText {
                        objectName: "thread-load-failed"
                        width: parent.width
                        text: L10n.french ? "Impossible de charger le fil." : "Couldn't load the thread."
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.dangerForeground
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }

                    FluentButton {
                        objectName: "thread-load-retry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: L10n.french ? "Réessayer" : "Retry"
                        appearance: FluentButtonAppearance.Secondary
                        pressAction: () => panelState.load()
                    }
                }

                FluentSpinner {
                    objectName: "thread-loading"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: panelState.loading
                }

                FluentText {
                    objectName: "thread-no-replies"
                    visible: !panelState.loading && !panelState.loadFailed && panelState.repliesCount === 0
                    width: head.width
                    text: L10n.french ? "Aucune réponse pour l'instant." : "No replies yet."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground3
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        FluentText {
            objectName: "thread-error"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            text: ThreadTexts.failureText(L10n.french, panelState.failure)
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.dangerForeground
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8

            // The panel clears the box after a reply; typing replaces the field's own binding.
            Binding {
                target: replyField
                property: "text"
                value: panelState.replyText
            }

            FluentTextInput {
                id: replyField

                objectName: "thread-reply-field"
                Layout.fillWidth: true
                // An opened thread is answered at once: the keyboard goes to its reply.
                autofocus: true
                hint: L10n.french ? "Répondre dans le fil" : "Reply in thread"
                text: panelState.replyText
                changeAction: text => panelState.replyText = text
                submitAction: () => panelState.reply()
            }

            FluentIconButton {
                objectName: "thread-reply-send"
                icon: 0xF699
                tooltip: L10n.french ? "Envoyer" : "Send"
                pressAction: panelState.sending ? null : () => panelState.reply()
            }
        }
    }

    FluentMenu {
        id: levelMenu

        objectName: "thread-notify-menu"
        alignRight: true
        minWidth: 240

        Repeater {
            model: 4

            FluentMenuItem {
                required property int index

                objectName: "thread-notify-" + ThreadTexts.levelKey(index)
                label: ThreadTexts.levelLabel(L10n.french, index)
                checked: panelState.level === index
                pressAction: () => panelState.chooseLevel(index)
            }
        }
    }

    ThreadRenameDialog {
        id: renameDialog

        onFinished: answer => panelState.rename(answer)
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Core
import Vesk.Design
import Vesk.L10n

// The conversation page of the phone layout: back, avatar, title and status, the call
// buttons, then the messages, the write-block notice when there is one, and the composer (Enter
// starts a new line; the button sends).
Rectangle {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    property var conversation: null

    // The reply being written and going to a message, shared by the list and the composer.
    readonly property ChatThreadHost threadHost: messageList.host
    readonly property string conversationId: root.conversation !== null ? root.conversation.id : ""
    readonly property int writeBlock: root.cubit !== null ? root.cubit.state.selectedWriteBlock : -1
    readonly property string title: root.conversation === null ? ""
        : ChatTexts.conversationTitle(L10n.french, root.conversation)
    readonly property string status: {
        if (root.conversation === null)
            return "";
        const kind = root.conversation.kind;
        const people = root.conversation.participants;
        if (kind === Records.OneToOne || kind === Records.Bot)
            return people.length > 0 ? Presence.label(L10n.current, people[0].presence) : "";
        return people.length + (L10n.french ? " membres" : " members");
    }

    // The message being answered (a `QuotedMessage`), held by the list's thread host.
    readonly property var replyQuote: support.replyQuote

    // The conversation search stands in place of the messages and the composer while set.
    property bool searching: false
    // The message to go to once the list shows again (after the search closed).
    property string pendingGoTo: ""

    objectName: "mobile-chat-detail"
    // Another conversation: no search, and no reply to a message of the one before.
    onConversationIdChanged: {
        root.searching = false;
        root.cancelReply();
    }

    // A result closes the search first; the list is back by the next frame, then goes to it.
    function openSearchResult(messageId) {
        root.searching = false;
        root.pendingGoTo = messageId;
    }

    Connections {
        target: root.Window.window
        enabled: root.pendingGoTo !== ""

        function onFrameSwapped() {
            const id = root.pendingGoTo;
            root.pendingGoTo = "";
            if (root.threadHost !== null && root.visible)
                root.threadHost.goToMessage(id);
        }
    }

    function cancelReply() {
        support.cancelReply();
    }

    ConversationSupport {
        id: support

        page: root.page
        cubit: root.cubit
        conversationId: root.conversationId
        composer: composer
        threadHost: root.threadHost
    }

    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8

            FluentIconButton {
                objectName: "mobile-chat-back"
                icon: 0xF15B
                tooltip: L10n.french ? "Précédent" : "Back"
                pressAction: () => root.page.back()
            }

            ConversationAvatar {
                conversation: root.conversation
                size: 32
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                FluentText {
                    objectName: "mobile-chat-title"
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentText {
                    objectName: "mobile-chat-status"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: root.status
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            FluentIconButton {
                objectName: "mobile-chat-search"
                icon: 0xF68F
                tooltip: L10n.french ? "Rechercher dans cette conversation" : "Search in this conversation"
                selected: root.searching
                pressAction: () => root.searching = !root.searching
            }

            FluentIconButton {
                objectName: "mobile-chat-video"
                icon: 0xF84C
                tooltip: L10n.french ? "Appel vidéo" : "Video call"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, true)
            }

            FluentIconButton {
                objectName: "mobile-chat-audio"
                icon: 0xE270
                tooltip: L10n.french ? "Appel audio" : "Audio call"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, false)
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        // Search takes the banner's place too.
        Repeater {
            model: root.searching ? 0 : 1

            PinnedMessagesBanner {
                Layout.fillWidth: true
                cubit: root.cubit
                openAction: messageId => root.threadHost.goToMessage(messageId)
            }
        }

        Repeater {
            model: root.searching ? 1 : 0

            ConversationSearchPanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                cubit: root.cubit
                participants: root.conversation !== null ? root.conversation.participants : []
                phone: true
                closeAction: () => root.searching = false
                openAction: messageId => root.openSearchResult(messageId)
            }
        }

        ChatMessageList {
            id: messageList

            visible: !root.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
            cubit: root.cubit
            page: root.page
            emojis: support.emojis
            sideInset: 12
            verticalInset: 12
            phone: true
            lastReadId: root.conversation !== null ? root.conversation.lastReadMessageId : ""
            forwardAction: messageId => support.openForward(messageId)
            composerFocusAction: () => composer.focusEditor()
        }

        WriteBlockedNotice {
            visible: root.writeBlock >= 0 && !root.searching
            block: Math.max(root.writeBlock, 0)
            leftInset: 12
            rightInset: 12
            bottomInset: 8
        }

        SlashCommandSuggestions {
            host: root.writeBlock < 0 && !root.searching ? support.composerHost : null
            sideInset: 12
            chooseAction: name => {
                composer.setText("/" + name + " ");
                composer.focusEditor();
            }
        }

        ComposeBar {
            id: composer

            visible: root.writeBlock < 0 && !root.searching
            connected: support.composerHost.connected
            sendOnEnter: false
            leftInset: 12
            rightInset: 12
            bottomInset: 8
            mentionCandidates: root.conversation !== null ? root.conversation.participants : []
            conversationId: root.conversationId
            submitAction: submission => {
                messageList.showNewest();
                support.composerHost.submit(submission, root.replyQuote, 0);
            }
            sendLaterAction: root.cubit !== null && root.cubit.remindersDisponibles
                ? text => root.actions.scheduleLater(text) : null
            openPollsAction: root.cubit !== null && root.cubit.remindersDisponibles ? () => support.openPolls() : null
            replyQuote: root.replyQuote
            cancelReplyAction: () => root.cancelReply()
            actions: root.actions
            host: support.composerHost
            emojiLookup: support.emojis
            page: root.page
            changeAction: text => support.composerHost.edited(text)
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation on wide windows: the header with its tabs, then the chat (lobby
// banner, messages, typing line, and the composer or the write-block notice, with the thread
// and search panels beside them) or the content of another tab.
Rectangle {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    property var conversation: null
    property bool inMeeting: false

    property int selectedTab: 0
    // The priority of the next message (0 standard, 1 important, 2 urgent).
    property int priority: 0
    // The message being answered (a `QuotedMessage`), held by the list's thread host.
    readonly property var replyQuote: support.replyQuote

    // The reply being written and going to a message, shared by the list and the composer.
    readonly property ChatThreadHost threadHost: messageList.host
    readonly property string conversationId: root.conversation !== null ? root.conversation.id : ""
    readonly property var tabs: ChatTexts.headerTabs(L10n.french,
        root.conversation !== null ? root.conversation.kind : 0, [])
    readonly property int shownTab: root.selectedTab < root.tabs.length ? root.selectedTab : 0
    readonly property int writeBlock: root.cubit !== null ? root.cubit.state.selectedWriteBlock : -1
    readonly property string title: root.conversation === null ? ""
        : ChatTexts.conversationTitle(L10n.french, root.conversation)

    objectName: "chat-canvas"
    color: FluentTheme.colors.background1

    // Another conversation: first tab, no reply (the composer host empties the field).
    onConversationIdChanged: {
        root.selectedTab = 0;
        root.cancelReply();
        root.takeKeyboardIfAsked();
    }
    Component.onCompleted: root.takeKeyboardIfAsked()

    // A conversation opened from the rail: typing goes on in its composer. Also when it was
    // already open, so the request comes after the conversation.
    function takeKeyboardIfAsked() {
        if (root.page === null || root.conversationId === "" || root.page.composerTakesKeyboardFor !== root.conversationId)
            return;
        root.page.composerTakesKeyboardFor = "";
        if (composer.visible)
            composer.focusEditor();
    }

    Connections {
        target: root.page

        function onComposerTakesKeyboardForChanged() {
            root.takeKeyboardIfAsked();
        }
    }

    function cancelReply() {
        support.cancelReply();
    }

    // A submission runs as a command or goes as a message, shown at the list's newest end; the
    // priority then returns to standard.
    function submit(submission) {
        messageList.showNewest();
        if (support.composerHost.submit(submission, root.replyQuote, root.priority))
            return;
        root.priority = 0;
    }

    ConversationSupport {
        id: support

        page: root.page
        cubit: root.cubit
        conversationId: root.conversationId
        composer: composer
        threadHost: root.threadHost
    }

    // The thread panels and the search panel beside the messages.
    ChatSidePanels {
        id: sidePanels

        cubit: root.cubit
        conversationId: root.conversationId
    }


    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatHeader {
            conversation: root.conversation
            actions: root.actions
            page: root.page
            tabs: root.tabs
            selectedTab: root.shownTab
            tabAction: index => root.selectedTab = index
            callAction: () => AppScope.openMeeting(root.conversationId, root.title, false)
            showCallActions: !root.inMeeting
            searchOpen: sidePanels.searchOpen
            searchAction: () => sidePanels.toggleSearch()
            threadsOpen: sidePanels.threadsOpen
            threadsAction: sidePanels.threadsAvailable ? () => sidePanels.toggleThreads() : null
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        ColumnLayout {
            id: chatTab

            objectName: "chat-tab"
            visible: root.shownTab === 0
            Layout.fillWidth: true
            Layout.rightMargin: sidePanelRow.width
            Layout.fillHeight: true
            spacing: 0

            LobbyBanner {
                cubit: root.cubit
                actions: root.actions
            }

            PinnedMessagesBanner {
                Layout.fillWidth: true
                cubit: root.cubit
                offerHideForMe: true
                openAction: messageId => root.threadHost.goToMessage(messageId)
            }

            ChatMessageList {
                id: messageList

                Layout.fillWidth: true
                Layout.fillHeight: true
                cubit: root.cubit
                page: root.page
                emojis: support.emojis
                lastReadId: root.conversation !== null ? root.conversation.lastReadMessageId : ""
                forwardAction: messageId => support.openForward(messageId)
                composerFocusAction: () => composer.focusEditor()
                openThreadAction: sidePanels.threadsAvailable ? messageId => sidePanels.openThread(messageId) : null
            }

            FluentText {
                objectName: "typing-indicator"
                readonly property string line: root.cubit !== null && root.conversation !== null
                    ? ChatTexts.typingLine(L10n.french, root.cubit.state.typing, root.conversation) : ""
                visible: line !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: line
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground2
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            WriteBlockedNotice {
                visible: root.writeBlock >= 0
                block: Math.max(root.writeBlock, 0)
            }

            SlashCommandSuggestions {
                host: root.writeBlock < 0 ? support.composerHost : null
                chooseAction: name => {
                    composer.setText("/" + name + " ");
                    composer.focusEditor();
                }
            }

            ComposeBar {
                id: composer

                visible: root.writeBlock < 0
                connected: support.composerHost.connected
                sendOnEnter: true
                priority: root.priority
                priorityAction: value => root.priority = value
                mentionCandidates: root.conversation !== null ? root.conversation.participants : []
                conversationId: root.conversationId
                submitAction: submission => root.submit(submission)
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

        Item {
            visible: root.shownTab !== 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The Files tab lists what was shared; it is built anew (and loads again) each time it shows.
            Repeater {
                id: filesTab

                readonly property bool shown: root.shownTab !== 0
                    && root.tabs[root.shownTab] === (L10n.french ? "Fichiers" : "Files")

                model: filesTab.shown ? 1 : 0

                SharedItemsTab {
                    anchors.fill: parent
                    cubit: root.cubit
                    conversationId: root.conversationId
                }
            }

            // Photos, Shared and custom tabs have no content of their own: the tab's name over
            // its icon, as an empty list shows.
            FluentEmptyState {
                objectName: "chat-tab-placeholder"
                visible: !filesTab.shown
                anchors.fill: parent
                anchors.margins: 20
                icon: root.shownTab !== 2 ? 0xF133 : root.tabs[2] === "Photos" ? 0xE725 : 0xF6AF
                title: root.tabs[root.shownTab] !== undefined ? root.tabs[root.shownTab] : ""
            }
        }
    }

    // The side panels, beside the chat tab's column: at most one thread panel, then search.
    Row {
        id: sidePanelRow

        objectName: "chat-side-panels"
        visible: chatTab.visible
        x: root.width - sidePanelRow.width
        y: chatTab.y
        height: chatTab.height

        // A panel per root: another thread starts with fresh state.
        Repeater {
            model: sidePanels.threadRootId !== "" ? [sidePanels.threadRootId] : []

            ThreadPanel {
                required property string modelData

                objectName: "thread-panel-" + modelData
                height: sidePanelRow.height
                cubit: root.cubit
                channelId: root.conversationId
                panels: sidePanels
                closeAction: () => sidePanels.closeThread()
                repliedAction: () => root.cubit.reload()
                page: root.page
                emojis: support.emojis
            }
        }

        Repeater {
            model: sidePanels.threadRootId === "" && sidePanels.recentThreadsOpen ? 1 : 0

            RecentThreadsPanel {
                height: sidePanelRow.height
                cubit: root.cubit
                channelId: root.conversationId
                openAction: messageId => sidePanels.openThread(messageId)
                closeAction: () => sidePanels.closeRecentThreads()
            }
        }

        Repeater {
            model: sidePanels.searchOpen ? 1 : 0

            ConversationSearchPanel {
                height: sidePanelRow.height
                cubit: root.cubit
                participants: root.conversation !== null ? root.conversation.participants : []
                closeAction: () => {
                    sidePanels.closeSearch();
                    composer.focusEditor();
                }
                // The keyboard goes with the member to the message, for its actions.
                openAction: messageId => {
                    messageList.takeKeyboardAt(messageId);
                    root.threadHost.goToMessage(messageId);
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation on wide windows: the header with its tabs, then the chat (lobby
// banner, messages, typing line, and the composer or the write-block notice) or the content of
// another tab.
Rectangle {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    property var conversation: null
    property bool inMeeting: false

    property int selectedTab: 0
    // The server draft last put into the composer (at most once per distinct text).
    property string lastDraft: ""

    // The reply being written and going to a message, shared by the list and the composer.
    readonly property ChatThreadHost threadHost: messageList.host
    readonly property string conversationId: root.conversation !== null ? root.conversation.id : ""
    readonly property var tabs: ChatTexts.headerTabs(L10n.french,
        root.conversation !== null ? root.conversation.kind : 0, [])
    readonly property int shownTab: root.selectedTab < root.tabs.length ? root.selectedTab : 0
    readonly property int writeBlock: root.cubit !== null ? root.cubit.state.selectedWriteBlock : -1
    readonly property string serverDraft: root.cubit !== null ? root.cubit.state.selectedDraft : ""
    readonly property string title: root.conversation === null ? ""
        : ChatTexts.conversationTitle(L10n.french, root.conversation)

    objectName: "chat-canvas"
    color: FluentTheme.colors.background1

    // Another conversation: first tab, empty composer, draft forgotten.
    onConversationIdChanged: {
        root.selectedTab = 0;
        root.lastDraft = "";
        if (composerLoader.item !== null)
            composerLoader.item.text = "";
        root.applyDraft();
    }
    onServerDraftChanged: root.applyDraft()

    function applyDraft() {
        const draft = root.serverDraft;
        if (draft === "" || draft === root.lastDraft)
            return;
        root.lastDraft = draft;
        Qt.callLater(() => {
            const composer = composerLoader.item;
            if (composer !== null && composer.text === "")
                composer.text = draft;
        });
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
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "chat-tab"
            visible: root.shownTab === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            LobbyBanner {
                cubit: root.cubit
                actions: root.actions
            }

            ChatMessageList {
                id: messageList

                Layout.fillWidth: true
                Layout.fillHeight: true
                cubit: root.cubit
                lastReadId: root.conversation !== null ? root.conversation.lastReadMessageId : ""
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

            FluentLoader {
                id: composerLoader

                visible: root.writeBlock < 0
                Layout.fillWidth: true
                fill: true
                active: true
                component: ChatComposerField {
                    sendOnEnter: true
                    canSendLater: root.cubit !== null && root.cubit.remindersDisponibles
                    submitAction: text => root.cubit.send(text)
                    actions: root.actions
                    page: root.page
                    changeAction: text => {
                        root.cubit.noterBrouillon(root.conversationId, text);
                        root.cubit.signalerSaisie(root.conversationId);
                    }
                }
            }
        }

        Item {
            visible: root.shownTab !== 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            FluentPlaceholderCanvas {
                objectName: "chat-tab-placeholder"
                anchors.fill: parent
                anchors.margins: 20
                title: root.tabs[root.shownTab] !== undefined ? root.tabs[root.shownTab] : ""
            }
        }
    }
}

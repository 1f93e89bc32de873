pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Common
import Vesk.Design
import Vesk.L10n

// The chat destination ("/chat" and "/chat/<id>"): one chat state holder for as long as the
// page is shown, the conversation of the route kept selected, and the rail and the open
// conversation laid out by the window's width: side by side from 1008 pixels, one of the two
// below, the list page or the conversation page on phones.
Rectangle {
    id: root

    readonly property var params: AppScope.router !== null ? AppScope.router.params : ({})
    readonly property string routeId: root.params.conversationId !== undefined ? root.params.conversationId : ""
    // The page spans the window's width in both shells.
    readonly property real windowWidth: root.width
    readonly property bool phone: Breakpoints.isPhone(root.windowWidth)
    readonly property bool desktop: Breakpoints.isDesktop(root.windowWidth)
    property ChatCubit cubit: null
    readonly property bool hasSelection: screenActions.hasSelected
    readonly property bool hasService: screenActions.hasService

    // The conversation the member opened from the rail, by click or keyboard, or from its
    // header's new chat, notes and drafts: its composer takes the keyboard once shown, so typing
    // straight away goes into it.
    property string composerTakesKeyboardFor: ""

    function open(conversationId) {
        AppScope.go("/chat/" + encodeURIComponent(conversationId));
    }

    function openFromRail(conversationId) {
        root.composerTakesKeyboardFor = conversationId;
        root.open(conversationId);
    }

    function back() {
        AppScope.go("/chat");
    }

    function openNoteToSelf() {
        screenActions.openNoteToSelf();
    }

    function newChat() {
        newChatHost.active = true;
        newChatHost.dialog.show();
    }

    function showScheduledMessages() {
        scheduledHost.active = true;
        scheduledHost.dialog.show();
    }

    function conversationMenu(anchor, conversationId) {
        menuHost.openFor(anchor, conversationId);
    }

    // The snack bar of the page's transient outcomes.
    function toast(text, milliseconds) {
        toastBar.show(text, milliseconds);
    }

    objectName: "ChatPage"
    color: FluentTheme.colors.background1

    Component.onCompleted: {
        root.cubit = AppScope.createChatCubit(root, root.routeId);
        AppScope.setOpenConversation(root.routeId);
        // The list is where the keyboard starts when no conversation is open.
        if (!root.phone && root.routeId === "")
            Qt.callLater(rail.focusList);
        // Ctrl+N from another page led here.
        if (ShellRequests.takeNewChat())
            Qt.callLater(root.newChat);
    }
    Component.onDestruction: AppScope.setOpenConversation("")

    // Follows the route while the page stays (the holder made its first selection itself).
    onRouteIdChanged: {
        if (root.cubit === null)
            return;
        if (root.routeId === "")
            root.cubit.clearSelection();
        else
            root.cubit.select(root.routeId);
        AppScope.setOpenConversation(root.routeId);
    }

    Connections {
        target: ShellRequests

        function onNewChatRequested() {
            if (ShellRequests.takeNewChat())
                root.newChat();
        }
    }

    ChatScreenActions {
        id: screenActions

        cubit: root.cubit
        onConversationCreated: conversationId => root.openFromRail(conversationId)
        onNoteToSelfOpened: conversationId => root.openFromRail(conversationId)
        onLeft: (conversationId, wasSelected) => {
            if (wasSelected)
                root.back();
        }
    }

    // Held by a property rather than as a child: the QML tools see its base (a C++ template) as
    // no object type, so they refuse it among the page's children.
    readonly property RailSectionModel railModel: RailSectionModel {
        rows: root.cubit !== null ? root.cubit.conversations : null
        pinnedExpanded: root.cubit !== null && root.cubit.state.pinnedExpanded
        recentExpanded: root.cubit !== null && root.cubit.state.recentExpanded
        hiddenExpanded: root.cubit !== null && root.cubit.state.hiddenExpanded
    }

    // The conversation menu and the page's dialogs are made from their files the first time
    // they open, then kept: named only by address, none is compiled before the member needs it.
    FluentLoader {
        id: menuHost

        readonly property var menu: menuHost.object

        function openFor(anchor, conversationId) {
            menuHost.active = true;
            menuHost.menu.openFor(anchor, conversationId);
        }

        objectName: "conversationMenuHost"
        active: false
        source: "ConversationMenu.qml"
        initialProperties: ({page: root, cubit: root.cubit, actions: screenActions})
    }

    FluentLoader {
        id: scheduledHost

        readonly property var dialog: scheduledHost.object

        active: false
        source: "ScheduledMessagesDialog.qml"
        initialProperties: ({cubit: root.cubit})
    }

    FluentLoader {
        id: newChatHost

        readonly property var dialog: newChatHost.object

        active: false
        source: "NewChatDialog.qml"
        initialProperties: ({
            actions: screenActions,
            myId: AppScope.sessionCubit !== null ? AppScope.sessionCubit.state.userId : ""
        })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "chatBody"
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Phone: the list page, or the conversation page.
            FluentLoader {
                objectName: "phoneLayout"
                anchors.fill: parent
                fill: true
                active: root.phone && root.cubit !== null
                component: root.hasSelection ? phoneDetail : phoneList
            }

            // Desktop and medium: the rail (on medium only while nothing is open), then the canvas.
            RowLayout {
                objectName: "wideLayout"
                anchors.fill: parent
                visible: !root.phone && root.cubit !== null
                spacing: 0

                ChatRail {
                    id: rail

                    objectName: "chatRail"
                    visible: root.desktop || !root.hasSelection
                    Layout.preferredWidth: root.desktop ? 320 : -1
                    Layout.fillWidth: !root.desktop
                    Layout.fillHeight: true
                    page: root
                    cubit: root.cubit
                    sections: root.railModel
                    showHeader: true
                }

                Rectangle {
                    visible: root.desktop || root.hasSelection
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: FluentTheme.colors.background1

                    FluentLoader {
                        anchors.fill: parent
                        fill: true
                        active: !root.phone && root.cubit !== null && (root.desktop || root.hasSelection)
                        component: root.hasSelection ? canvas : emptyCanvas
                    }

                    FluentEdgeShadow {
                        visible: root.desktop
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                    }
                }
            }
        }
    }

    // Laid over the top of the page rather than above it: what is under the pointer stays where
    // it is when a failure shows or goes. Made only while there is a failure: its glyph and its
    // button's text are of sizes nothing else on the page's first frame shows, and each new size
    // costs a font engine.
    FluentLoader {
        objectName: "chat-failure-banner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 1
        fill: true
        active: root.cubit !== null && root.cubit.state.status === ChatEnums.Failed
        visible: active
        component: FailureBanner {
            message: root.cubit !== null ? root.cubit.state.failureTextIn(L10n.french) : ""
            actionLabel: L10n.french ? "Réessayer" : "Retry"
            action: () => root.cubit.reload()
        }
    }

    ChatToast {
        id: toastBar

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    // The open conversation is loaded by address, not named here: a start on the list alone then
    // neither compiles the conversation, its composer and its dialogs nor loads the controls
    // style they use. Both follow the selection through `ConversationLoader`.
    Component {
        id: canvas

        ConversationLoader {
            view: "ChatCanvas.qml"
            page: root
            cubit: root.cubit
            actions: screenActions
            conversation: screenActions.selected
        }
    }

    Component {
        id: emptyCanvas

        FluentEmptyState {
            objectName: "chat-empty-canvas"
            icon: 0xE2E6
            title: L10n.french ? "Aucune conversation sélectionnée" : "No conversation selected"
            message: L10n.french ? "Choisissez une conversation dans la liste pour commencer."
                                 : "Pick a conversation from the list to get started."
        }
    }

    Component {
        id: phoneList

        ColumnLayout {
            objectName: "mobileChatList"
            spacing: 0

            MobileTopBar {
                Layout.fillWidth: true
                title: L10n.french ? "Conversation" : "Chat"
                showDivider: true

                FluentIconButton {
                    objectName: "mobile-chat-search"
                    icon: 0xF68F
                    tooltip: L10n.french ? "Rechercher" : "Search"
                    pressAction: () => AppScope.go("/search")
                }
                FluentIconButton {
                    objectName: "mobile-chat-filter"
                    icon: 0xF406
                    tooltip: L10n.french ? "Filtrer" : "Filter"
                    selected: root.cubit.state.unreadOnly
                    pressAction: () => root.cubit.toggleUnreadOnly()
                }
                FluentIconButton {
                    objectName: "mobile-chat-new"
                    icon: 0xF314
                    tooltip: L10n.french ? "Nouvelle conversation" : "New chat"
                    pressAction: () => root.newChat()
                }
            }

            ChatRail {
                Layout.fillWidth: true
                Layout.fillHeight: true
                page: root
                cubit: root.cubit
                sections: root.railModel
                showHeader: false
                color: FluentTheme.colors.background1
            }
        }
    }

    Component {
        id: phoneDetail

        ConversationLoader {
            view: "MobileChatDetail.qml"
            page: root
            cubit: root.cubit
            actions: screenActions
            conversation: screenActions.selected
        }
    }
}

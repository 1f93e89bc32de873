pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Common
import Vesk.Design
import Vesk.L10n

// The list of conversations: an optional header with the chat tools, the filters, then the
// pinned, recent and hidden sections. Every filter and section flag belongs to the chat state,
// so the rail of another layout shows the same view. Up and Down move through the list, Enter
// opens, the menu key or Shift+F10 opens the conversation's menu.
Rectangle {
    id: root

    // The chat page (open, menus, dialogs).
    property var page: null
    property ChatCubit cubit: null
    property RailSectionModel sections: null
    property bool showHeader: true

    readonly property bool loadingFirst: root.cubit !== null && root.cubit.state.status === ChatEnums.Loading
        && list.count === 0
    readonly property bool nothingMatches: root.cubit !== null && root.cubit.state.railIsEmpty
        && root.sections !== null && root.sections.hiddenCount === 0 && !root.loadingFirst

    color: FluentTheme.colors.background3

    function scopeLabel(scope) {
        switch (scope) {
        case ChatEnums.Direct: return L10n.french ? "Conversations directes" : "Direct chats";
        case ChatEnums.Groups: return L10n.french ? "Groupes" : "Groups";
        case ChatEnums.Meetings: return L10n.french ? "Réunions" : "Meetings";
        default: return L10n.french ? "Conversations" : "Chats";
        }
    }

    // The next row from `from` in direction `step` that is not a folded section's stand-in.
    // Gives the list the keyboard; Down then moves to the first conversation.
    function focusList() {
        list.forceActiveFocus();
    }

    function nextRow(from, step) {
        for (let row = from + step; row >= 0 && row < list.count; row += step) {
            const item = list.itemAtIndex(row) as ConversationTile;
            if (item === null || !item.folded)
                return row;
        }
        return from;
    }

    // The drafts dialog, made from its file the first time it opens.
    FluentLoader {
        id: railMedia

        readonly property var dialogs: railMedia.object

        function openDrafts() {
            railMedia.active = true;
            railMedia.dialogs.openDrafts();
        }

        active: false
        source: "ChatMediaDialogs.qml"
        initialProperties: ({cubit: root.cubit, page: root.page})
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RailHeader {
            objectName: "chatRailHeader"
            visible: root.showHeader
            title: L10n.french ? "Conversation" : "Chat"

            actions: [
                FluentIconButton {
                    objectName: "chat-rail-drafts"
                    // Drafts are read from the service, as are the page's other service views.
                    visible: root.page !== null && root.page.hasService
                    icon: 0xF3BF
                    tooltip: L10n.french ? "Brouillons" : "Drafts"
                    pressAction: () => railMedia.openDrafts()
                },
                FluentIconButton {
                    objectName: "chat-rail-scheduled"
                    visible: root.page !== null && root.page.cubit !== null && root.page.cubit.remindersDisponibles
                    icon: 0xF69C
                    tooltip: L10n.french ? "Messages programmés" : "Scheduled messages"
                    pressAction: () => root.page.showScheduledMessages()
                },
                FluentIconButton {
                    objectName: "chat-rail-note-to-self"
                    visible: root.page !== null && root.page.hasService
                    icon: 0xF56B
                    tooltip: L10n.french ? "Notes pour moi" : "Notes to self"
                    pressAction: () => root.page.openNoteToSelf()
                },
                FluentIconButton {
                    objectName: "chat-rail-new-chat"
                    icon: 0xF314
                    tooltip: L10n.french ? "Nouvelle conversation" : "New chat"
                    pressAction: () => root.page.newChat()
                }
            ]
        }

        ColumnLayout {
            objectName: "chatRailFilters"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 8

            FluentSearchField {
                objectName: "chat-rail-filter"
                Layout.fillWidth: true
                hint: L10n.french ? "Filtrer par personne ou nom de conversation" : "Filter by person or chat name"
                // Taken from the state once; afterwards the field drives the state.
                Component.onCompleted: text = root.cubit !== null ? root.cubit.state.query : ""
                changeAction: text => root.cubit.search(text)
                Keys.onDownPressed: {
                    list.forceActiveFocus();
                    list.currentIndex = root.nextRow(-1, 1);
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 6

                FluentFilterPill {
                    objectName: "chat-filter-unread"
                    label: L10n.french ? "Non lu(e)s" : "Unread"
                    selected: root.cubit !== null && root.cubit.state.unreadOnly
                    tapAction: () => root.cubit.toggleUnreadOnly()
                }

                FluentFilterPill {
                    id: scopePill

                    objectName: "chat-filter-scope"
                    label: root.scopeLabel(root.cubit !== null ? root.cubit.state.scope : ChatEnums.All)
                    selected: root.cubit !== null && root.cubit.state.scope !== ChatEnums.All
                    menuTooltip: L10n.french ? "Filtrer" : "Filter"
                    menuAction: anchor => scopeMenu.openFor(anchor)
                    menuOpen: scopeMenu.menu !== null && scopeMenu.menu.visible
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            FluentSpinner {
                objectName: "chat-rail-loading"
                anchors.centerIn: parent
                visible: root.loadingFirst
            }

            FluentText {
                objectName: "chat-rail-no-match"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                visible: root.nothingMatches
                text: L10n.french ? "Aucune conversation ne correspond" : "No chat matches"
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground2
            }

            ListView {
                id: list

                objectName: "chat-conversation-list"
                Accessible.role: Accessible.List
                Accessible.name: L10n.french ? "Conversations" : "Chats"
                anchors.fill: parent
                visible: !root.loadingFirst && !root.nothingMatches
                clip: true
                model: root.sections
                activeFocusOnTab: true
                keyNavigationEnabled: false
                highlightFollowsCurrentItem: false
                currentIndex: -1
                reuseItems: true
                // Only the rows in view are made (about thirty objects each); scrolling takes rows
                // from the reuse pool.
                cacheBuffer: 0
                boundsBehavior: Flickable.StopAtBounds
                // The list itself (or its current row, which the view gives the focus to), not a
                // section header in it, has the keyboard: its cursor shows.
                readonly property bool holdsKeyboard: list.activeFocus && (list.Window.activeFocusItem === list
                    || (list.currentItem !== null && list.Window.activeFocusItem === list.currentItem))
                T.ScrollBar.vertical: FluentScrollBar {}

                Keys.onUpPressed: list.currentIndex = root.nextRow(Math.max(list.currentIndex, 0), -1)
                Keys.onDownPressed: list.currentIndex = root.nextRow(list.currentIndex, 1)
                Keys.onReturnPressed: list.openCurrent()
                Keys.onEnterPressed: list.openCurrent()
                Keys.onMenuPressed: list.menuForCurrent()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                        list.menuForCurrent();
                        event.accepted = true;
                    }
                }
                // With the keyboard here, a row is current (also when the rows come after it).
                function pickFirstRow() {
                    if (list.activeFocus && list.currentIndex < 0 && list.count > 0)
                        list.currentIndex = root.nextRow(-1, 1);
                }

                onActiveFocusChanged: list.pickFirstRow()
                onCountChanged: list.pickFirstRow()
                onCurrentIndexChanged: list.positionViewAtIndex(list.currentIndex, ListView.Contain)

                function openCurrent() {
                    const item = list.itemAtIndex(list.currentIndex) as ConversationTile;
                    if (item !== null && !item.folded)
                        root.page.openFromRail(item.conversationId);
                }

                function menuForCurrent() {
                    const item = list.itemAtIndex(list.currentIndex) as ConversationTile;
                    if (item !== null && !item.folded)
                        root.page.conversationMenu(item, item.conversationId);
                }

                section.property: "section"
                section.criteria: ViewSection.FullString

                delegate: ConversationTile {
                    id: tileDelegate

                    width: ListView.view.width
                    // The first row of a section carries the section's header.
                    firstOfSection: ListView.previousSection !== ListView.section
                    sectionTitle: tileDelegate.section === "pinned" ? (L10n.french ? "Épinglées" : "Pinned")
                        : tileDelegate.section === "recent" ? (L10n.french ? "Récentes" : "Recent")
                        : (L10n.french ? "Masquées (" : "Hidden (") + root.sections.hiddenCount + ")"
                    sectionExpanded: tileDelegate.section === "pinned" ? root.sections.pinnedExpanded
                        : tileDelegate.section === "recent" ? root.sections.recentExpanded : root.sections.hiddenExpanded
                    toggleSection: () => tileDelegate.section === "pinned" ? root.cubit.togglePinnedSection()
                        : tileDelegate.section === "recent" ? root.cubit.toggleRecentSection()
                        : root.cubit.toggleHiddenSection()
                    page: root.page
                    selectedId: root.cubit !== null ? root.cubit.state.selectedId : ""
                    current: list.holdsKeyboard && ListView.isCurrentItem
                }
            }
        }
    }

    FluentMenuHost {
        id: scopeMenu

        component: FluentMenu {
            objectName: "chat-scope-menu"
            minWidth: 240

            FluentMenuItem {
                objectName: "scope-all"
                label: L10n.french ? "Toutes les conversations" : "All chats"
                checked: root.cubit !== null && root.cubit.state.scope === ChatEnums.All
                pressAction: () => root.cubit.setScope(ChatEnums.All)
            }
            FluentMenuItem {
                objectName: "scope-direct"
                label: L10n.french ? "Conversations directes" : "Direct chats"
                checked: root.cubit !== null && root.cubit.state.scope === ChatEnums.Direct
                pressAction: () => root.cubit.setScope(ChatEnums.Direct)
            }
            FluentMenuItem {
                objectName: "scope-groups"
                label: L10n.french ? "Groupes" : "Groups"
                checked: root.cubit !== null && root.cubit.state.scope === ChatEnums.Groups
                pressAction: () => root.cubit.setScope(ChatEnums.Groups)
            }
            FluentMenuItem {
                objectName: "scope-meetings"
                label: L10n.french ? "Réunions" : "Meetings"
                checked: root.cubit !== null && root.cubit.state.scope === ChatEnums.Meetings
                pressAction: () => root.cubit.setScope(ChatEnums.Meetings)
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The selected channel on desktop and medium windows: its header with the tabs, the selected
// tab's content and, while it is open, the side chat on the right.
Rectangle {
    id: root

    property var page: null
    // Null on desktop windows; on medium ones it leads back to the rail.
    property var backAction: null

    readonly property TeamsCubit cubit: root.page.cubit
    readonly property TeamsScreenActions actions: root.page.actions
    readonly property var tabs: root.actions.channelTabs(L10n.french, false, root.cubit.state.selectedChannelTabs)
    readonly property int tab: root.actions.shownTab(root.cubit.state.selectedTabIndex, root.tabs.length)

    objectName: "channel-canvas"
    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChannelHeader {
            Layout.fillWidth: true
            page: root.page
            teamName: root.actions.teamName
            channelId: root.actions.channelId
            channelName: root.actions.channelName
            channelPrivate: root.actions.channelPrivate
            tabs: root.tabs
            selectedTab: root.tab
            tabAction: index => root.cubit.selectTab(index)
            sideChatOpen: root.cubit.state.sideChatOpen
            sideChatAction: () => root.cubit.toggleSideChat()
            backAction: root.backAction
            // Without a teams service the header offers to add a tab; nothing follows yet.
            addTabAction: root.cubit.isRemote ? null : () => root.page.addTab()
            meetingAction: () => AppScope.openMeeting(root.actions.channelId, root.actions.channelName, false)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ChannelTabContent {
                Layout.fillWidth: true
                Layout.fillHeight: true
                page: root.page
                tab: root.tab
                tabs: root.tabs
            }

            SideChatPanel {
                visible: root.cubit.state.sideChatOpen
                Layout.preferredWidth: 320
                Layout.fillHeight: true
                page: root.page
                showHeader: true
                leftBorder: true
                closeAction: () => root.cubit.setSideChatOpen(false)
            }
        }
    }
}

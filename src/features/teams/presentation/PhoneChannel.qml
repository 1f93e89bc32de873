pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// A channel on the phone: its bar, its tab strip (with Chat after Notes) and the selected tab,
// the side chat for Chat.
Rectangle {
    id: root

    property var page: null

    readonly property TeamsCubit cubit: root.page.cubit
    readonly property TeamsScreenActions actions: root.page.actions
    readonly property var tabs: root.actions.channelTabs(L10n.french, true, root.cubit.state.selectedChannelTabs)
    readonly property int tab: root.cubit.state.selectedTabIndex

    objectName: "phone-channel"
    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChannelMobileBar {
            Layout.fillWidth: true
            teamName: root.actions.teamName
            channelId: root.actions.channelId
            channelName: root.actions.channelName
            backAction: () => AppScope.go("/teams")
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 53
            color: FluentTheme.colors.background1

            Flickable {
                objectName: "phone-channel-tabs"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 8
                height: 52
                contentWidth: phoneTabs.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                FluentHorizontalTabs {
                    id: phoneTabs

                    labels: root.tabs
                    selectedIndex: root.tab
                    selectAction: index => root.cubit.selectTab(index)
                }
            }

            FluentDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }

        FluentLoader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            fill: true
            component: root.tab === 3 ? chat : content
        }
    }

    Component {
        id: chat

        SideChatPanel {
            page: root.page
            showHeader: false
            leftBorder: false
        }
    }

    Component {
        id: content

        ChannelTabContent {
            page: root.page
            tab: root.tab
            tabs: root.tabs
        }
    }
}
